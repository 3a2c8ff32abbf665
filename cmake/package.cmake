# The Debian package: `cpack -G DEB` (or `make package`) in a build configured with
# CMAKE_INSTALL_PREFIX=/usr gives kestriad_<version>_<arch>.deb.
set(KESTRIAD_MAINTAINER "Kestriad maintainers <maintainers@users.noreply.c-seed-19c9c3d9.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestriad)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen guide to dial-up bulletin board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestriad is a keyboard-driven 80 x 25 colour text-mode guide to the dial-up
bulletin board systems of one calling area. It shows prepared articles and
searches a list of boards by modem speed, access, cost, e-mail, internet,
games and RIP graphics, and prints or reports what it finds. It comes with
a sample article file and BBS list, and with kestriad-dat and kestriad-bbs
to build and check such files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTRIAD_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
