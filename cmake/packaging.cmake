# Installation and the Debian package: the program in bin/, the sample
# phone list in share/netmeridian/, the manual page in share/man/man1/ and
# the browser page with what serves it.
# The program reads fonelist.txt from the folder it is started in; the
# installed copy is a sample to start from or to copy.
include(GNUInstallDirs)

# Debian keeps manual pages compressed, with no time stamp in the gzip
# header so that two builds give the same package.
find_program(NETMERIDIAN_GZIP gzip REQUIRED)
set(NETMERIDIAN_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/doc/netmeridian.1)
set(NETMERIDIAN_MANUAL ${PROJECT_BINARY_DIR}/netmeridian.1.gz)
add_custom_command(
  OUTPUT ${NETMERIDIAN_MANUAL}
  COMMAND ${NETMERIDIAN_GZIP} -9 -n -c ${NETMERIDIAN_MANUAL_SOURCE} > ${NETMERIDIAN_MANUAL}
  DEPENDS ${NETMERIDIAN_MANUAL_SOURCE}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(netmeridian_manual ALL DEPENDS ${NETMERIDIAN_MANUAL})

install(TARGETS netmeridian RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/fonelist.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/netmeridian)
install(FILES ${NETMERIDIAN_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The browser page (doc/browsers.md): the page and the npm files that pin
# its xterm.js in share/netmeridian/web/, the command websocketd starts for
# each connection in lib/netmeridian/, and a systemd unit for websocketd.
# page/xterm is a link into the node_modules that npm ci makes beside it.
install(FILES ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/netmeridian/web)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/page DESTINATION ${CMAKE_INSTALL_DATADIR}/netmeridian/web)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/web/netmeridian-websocket DESTINATION lib/netmeridian)
# The unit names the program and the command by their installed paths, so
# it is written when installing, for the prefix of that install (/usr for
# the package, /usr/local for a plain cmake --install).
set(NETMERIDIAN_UNIT ${PROJECT_BINARY_DIR}/netmeridian-websocketd.service)
install(CODE "
  set(NETMERIDIAN_BIN \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(NETMERIDIAN_LIBEXEC \"\${CMAKE_INSTALL_PREFIX}/lib/netmeridian\")
  configure_file(\"${PROJECT_SOURCE_DIR}/web/netmeridian-websocketd.service.in\"
                 \"${NETMERIDIAN_UNIT}\" @ONLY)")
install(FILES ${NETMERIDIAN_UNIT} DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME netmeridian)
set(CPACK_PACKAGE_VENDOR "Netmeridian Communications Incorporated")
set(CPACK_PACKAGE_CONTACT "Netmeridian maintainers <maintainers@netmeridian.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen signup console of the Netmeridian network")
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "An 80x25 colour text-mode program for a person considering an account
with the Netmeridian dial-up network: it presents the service, lists the
outdial numbers of a phone list for an area code, and signs the caller up,
printing the membership application, its service agreement and a
keep-this-form sheet to a printer device, a print command or a PDF file.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The linked libraries' dependencies come from dpkg-shlibdeps. Cairo is
# loaded at run time (cmake/printing.cmake), out of shlibdeps' sight, so
# it is named here: 1.16 is the first stable cairo with PDF metadata. The
# PDF printer also needs the monospace font that it asks fontconfig for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NETMERIDIAN_PDF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcairo2 (>= 1.16), fonts-dejavu-core")
endif()
# lrzsz: sz, for a printout sent to the caller by ZMODEM; websocketd and
# socat serve the browser page.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, lrzsz, websocketd, socat")
# The terminfo entries of many callers' terminals (ansi, pc3, PuTTY, st)
# come with ncurses-term; ncurses-base has only the common ones.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ncurses-term")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(NETMERIDIAN_TESTS)
  add_test(NAME install_and_debian_package
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check_package.sh
            ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  # Its package depends on the PDF option (cairo or not): the build without
  # PDF runs it too.
  set_tests_properties(install_and_debian_package PROPERTIES TIMEOUT 120 LABELS install-pdf)
  # A fresh clone of the committed sources, built by scripts/run and then
  # installed by the lines of the operators' guide (doc/operators.md).
  add_test(NAME readme_install_after_scripts_run
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_after_run.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(readme_install_after_scripts_run PROPERTIES TIMEOUT 600 LABELS install)
endif()
