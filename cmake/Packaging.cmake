# The Debian package: `cpack -G DEB` in the build folder. Its dependencies come
# from dpkg-shlibdeps, so they follow the libraries the binaries were linked with.
set(CPACK_PACKAGE_NAME wib2)
set(CPACK_PACKAGE_VENDOR wib2)
set(CPACK_PACKAGE_CONTACT "wib2 maintainers <maintainers@wib2.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "finds named values in a file by following a definition file")
# One line each: the control file keeps them as they are.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "wib2 finds named values inside one file, usually a Windows executable or DLL,"
  "by following a definition file (.wib): byte patterns with wildcards, offsets"
  "and references computed by integer expressions, and a template that prints"
  "the values together with the file's size and MD5."
  "It has a command-line program, wib2-cli, and a Qt desktop application, wib2.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialog's Japanese font and Qt's own Japanese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

# The copyright file and the changelog, where Debian keeps them (a package whose
# version has no Debian revision has its changelog as changelog.gz).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(_wib2_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
# -n leaves the name and time stamp out, so the same changelog gives the same bytes.
add_custom_command(OUTPUT ${_wib2_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
          ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(wib2_changelog ALL DEPENDS ${_wib2_changelog})
install(FILES ${_wib2_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(CPack)
