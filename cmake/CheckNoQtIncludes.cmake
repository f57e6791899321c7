# Fails when a file named in FILE_LIST (one path a line) includes a Qt header: <QString>,
# <QtCore/qglobal.h>, <qstring.h> and the like. Run with cmake -P.
if(NOT DEFINED FILE_LIST)
    message(FATAL_ERROR "usage: cmake -DFILE_LIST=FILE -P CheckNoQtIncludes.cmake")
endif()
file(STRINGS ${FILE_LIST} files)
set(found "")
foreach(source ${files})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*(<(Q[A-Za-z]|q[a-z0-9_]+\\.h)|\"Q[A-Za-z])")
    foreach(line ${lines})
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${source}: ${line}")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "quelm_core must not include Qt headers; move this code into quelm_ui "
                        "or write it without Qt:${found}")
endif()
