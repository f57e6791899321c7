# The Debian package. `cpack -G DEB` in the build folder makes
# quelm-editor_<version>-<release>_<arch>.deb from the install rules: the program, its desktop
# entry, the file type of its dumps, its icons, its AppStream file and its manual page. The
# package adds what Debian asks of every package (DebianPackageFiles.cmake): the copyright
# file, the Debian changelog, compressed manual pages and the lintian overrides.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelm-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(QUELM_PACKAGE_MAINTAINER
    "Quelm Patch Bay Editor team <maintainers@users.noreply.c-seed-9c563126.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${QUELM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the stored patches of the Quelm MIDI patch bay")
# The long description, in lines a terminal shows whole.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A desktop editor for the patch memory of the Quelm MIDI patch bay: nine\n"
    "inputs, ten outputs, two built-in MIDI processors and 50 stored patches.\n"
    "It names the patches, routes inputs to outputs, sets the processors and\n"
    "the patch-chain entries, keeps the patch set in the device's SysEx dump\n"
    "files, and sends and receives those dumps over ALSA or JACK MIDI.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the program's libraries, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The history's database driver is a Qt plugin, loaded at run time, which dpkg-shlibdeps
# cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_STRIP_FILES ON)
# Staged with DESTDIR under /usr, so the install does not refresh desktop caches in the
# staging folder: dpkg's triggers do that on the installing machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_QUELM_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianPackageFiles.cmake)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
