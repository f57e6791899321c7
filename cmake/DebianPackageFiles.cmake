# Run by CPack on the staged files before it builds the package: adds the copyright file, the
# Debian changelog and the lintian overrides, and compresses the manual pages as Debian
# keeps them (gzip -9n: smallest, without a time stamp, so the package is reproducible).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

function(gzip_into source target)
    execute_process(COMMAND gzip -9n -c "${source}" OUTPUT_FILE "${target}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${source}: ${status}")
    endif()
    file(CHMOD "${target}" PERMISSIONS ${file_mode})
endfunction()

file(MAKE_DIRECTORY "${doc}" "${root}/share/lintian/overrides")
file(COPY "${CPACK_QUELM_DEBIAN_DIR}/copyright" DESTINATION "${doc}" FILE_PERMISSIONS ${file_mode})
gzip_into("${CPACK_QUELM_DEBIAN_DIR}/changelog" "${doc}/changelog.Debian.gz")
file(COPY "${CPACK_QUELM_DEBIAN_DIR}/lintian-overrides" DESTINATION "${root}/share/lintian/overrides"
     FILE_PERMISSIONS ${file_mode})
file(RENAME "${root}/share/lintian/overrides/lintian-overrides"
     "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")

file(GLOB pages "${root}/share/man/man*/*")
foreach(page IN LISTS pages)
    if(NOT page MATCHES "\\.gz$")
        gzip_into("${page}" "${page}.gz")
        file(REMOVE "${page}")
    endif()
endforeach()
