# Install layout and the Debian package. The version comes from project() in
# the top-level CMakeLists.txt and reaches the manual page and the package.

include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/doc/tarnvel.1.in ${PROJECT_BINARY_DIR}/doc/tarnvel.1 @ONLY)

install(TARGETS tarnvel DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/doc/tarnvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN ROUTES.LST EXCLUDE)

set(CPACK_PACKAGE_NAME tarnvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "route list generator for FidoNet-style nodelists")
set(CPACK_PACKAGE_DESCRIPTION "\
tarnvel reads the nodelist of a FidoNet-style mail network and writes a route
list file with one route line for every net, showing its progress on a colour
text screen. It keeps the DOS view of files and the exact behaviour of the
DOS-era tool it replaces, so existing configurations run unchanged.")
set(CPACK_PACKAGE_CONTACT "tarnvel developers <dev@tarnvel.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build tree; the package carries a stripped binary.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends (libc6; the C++ runtime is linked in) as dpkg-shlibdeps finds them in the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
