# Install rules and the packages built from them with CPack.
include(GNUInstallDirs)

install(TARGETS vodiv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Windows has no man reader, so its package holds the program alone.
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/vodiv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME vodiv)
set(CPACK_PACKAGE_VENDOR "the VODIV authors")
set(CPACK_PACKAGE_CONTACT "the VODIV authors <vodiv@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "pitch-bend and continuous-note preprocessor for the MML compiler zrk")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "vodiv reads an MML source file (Shift_JIS text), rewrites pitch-bend braces such as\n"
  "{ce}4,10,5 and continuous-note braces such as {ceg}4 into plain MML commands, writes\n"
  "the result to an intermediate file beside the source and runs the compiler zrk on it.")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends is worked out from the libraries the binary links against.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
