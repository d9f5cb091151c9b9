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
include(CPack)
