# quelm_core must build without Qt: the fuzzers and the core tests link it alone, and the
# window code is kept out of it. Two checks keep it so:
#   - at configure time, quelm_core may not link a Qt library;
#   - at build time, before quelm_core compiles, every one of its files is read and the build
#     stops at the first line that includes a Qt header (cmake/CheckNoQtIncludes.cmake).
# Included from the top-level CMakeLists.txt after every folder has added its files.

get_target_property(core_links quelm_core LINK_LIBRARIES)
if(core_links)
    foreach(library ${core_links})
        if(library MATCHES "Qt")
            message(FATAL_ERROR "quelm_core links ${library}; the core must not use Qt. "
                                "Put window code into quelm_ui.")
        endif()
    endforeach()
endif()

get_target_property(core_files quelm_core SOURCES)
set(core_file_list ${CMAKE_CURRENT_BINARY_DIR}/quelm_core_files.txt)
file(GENERATE OUTPUT ${core_file_list} CONTENT "$<JOIN:$<TARGET_PROPERTY:quelm_core,SOURCES>,\n>\n")
set(core_check_stamp ${CMAKE_CURRENT_BINARY_DIR}/quelm_core_has_no_qt.stamp)
add_custom_command(OUTPUT ${core_check_stamp}
    COMMAND ${CMAKE_COMMAND} -DFILE_LIST=${core_file_list}
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckNoQtIncludes.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${core_check_stamp}
    DEPENDS ${core_files} ${core_file_list} ${CMAKE_CURRENT_LIST_DIR}/CheckNoQtIncludes.cmake
    COMMENT "Checking that quelm_core includes no Qt header"
    VERBATIM)
add_custom_target(quelm_core_has_no_qt DEPENDS ${core_check_stamp})
add_dependencies(quelm_core quelm_core_has_no_qt)
