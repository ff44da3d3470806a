# Install layout and the Debian package. The version comes from project() in
# the top-level CMakeLists.txt and reaches the manual page and the package.

include(GNUInstallDirs)

# The manual page names the installed examples, so its FILES section follows
# the install prefix. The build tree's copy (man -l build/doc/tarnvel.1) names
# the configured prefix; the installed copy is made again at install time for
# the prefix in force then: cmake --install's --prefix, or /usr for the
# package. The second pass keeps @TARNVEL_DOCDIR@ for the install to fill in.
set(TARNVEL_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(${PROJECT_SOURCE_DIR}/doc/tarnvel.1.in ${PROJECT_BINARY_DIR}/doc/tarnvel.1 @ONLY)
set(TARNVEL_DOCDIR @TARNVEL_DOCDIR@)
configure_file(${PROJECT_SOURCE_DIR}/doc/tarnvel.1.in ${PROJECT_BINARY_DIR}/doc/tarnvel.1.install
               @ONLY)

# gzip -n keeps name and time out of the compressed files, so that two builds
# of the same source give the same package.
set(TARNVEL_STAGE ${PROJECT_BINARY_DIR}/install-stage)
install(CODE "
  set(TARNVEL_DOCDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(${PROJECT_BINARY_DIR}/doc/tarnvel.1.install ${TARNVEL_STAGE}/tarnvel.1 @ONLY)
  file(COPY_FILE ${PROJECT_SOURCE_DIR}/doc/changelog.Debian ${TARNVEL_STAGE}/changelog.Debian)
  execute_process(COMMAND gzip -9nf tarnvel.1 changelog.Debian
                  WORKING_DIRECTORY ${TARNVEL_STAGE} COMMAND_ERROR_IS_FATAL ANY)
")

install(TARGETS tarnvel DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TARNVEL_STAGE}/tarnvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright
              ${TARNVEL_STAGE}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
# A Debian revision makes it a non-native package, whose history is
# changelog.Debian.gz (doc/changelog.Debian; its first entry names this version).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends (libc6; the C++ runtime is linked in) as dpkg-shlibdeps finds them in the binary.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
