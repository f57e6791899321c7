# Runs make-demo-set into OUT and compares each file with the committed one in COMMITTED.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${TOOL}" "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make-demo-set failed: ${status}")
endif()
foreach(name studio.syx studio.dat)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}"
                            "${COMMITTED}/${name}" RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${COMMITTED}/${name} is not what make-demo-set writes: "
                            "run make-demo-set ${COMMITTED}")
    endif()
endforeach()
