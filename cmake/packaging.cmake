# Install rules and the packages built from them with CPack.
include(GNUInstallDirs)

# Writes a gzip-compressed copy of a file at build time: -9 for the smallest file, -n so that no
# name or time stamp goes in and the same source gives the same bytes.
find_program(VODIV_GZIP gzip)
function(vodiv_gzip source output)
  get_filename_component(name ${output} NAME)
  get_filename_component(dir ${output} DIRECTORY)
  string(REGEX REPLACE "\\.gz$" "" plain ${output})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${VODIV_GZIP} -9nf ${plain}
    DEPENDS ${source}
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# Installs a man page, compressed where gzip is at hand. The section comes from the file name:
# vodiv_man_page(doc/vodiv.1) goes to man1/vodiv.1.gz.
function(vodiv_man_page page)
  get_filename_component(source ${page} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])[^.]*$" "\\1" section ${name})
  if(VODIV_GZIP)
    vodiv_gzip(${source} ${PROJECT_BINARY_DIR}/man/${name}.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endfunction()

set(vodiv_programs vodiv vodiv-check)
if(VODIV_HAVE_LSP)
  list(APPEND vodiv_programs vodiv-lsp)
endif()
install(TARGETS ${vodiv_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Windows has no man reader, so its package holds the programs and the licence alone.
if(NOT WIN32)
  vodiv_man_page(doc/vodiv.1)
  vodiv_man_page(doc/vodiv-check.1)
  vodiv_man_page(doc/vodiv-lsp.1)
  # Where Debian's Vim looks for system-wide plugins, the same files where
  # Neovim looks (its site folder, also under ~/.local/share), and the Emacs
  # mode in a site-lisp folder on Emacs's default load-path.
  install(DIRECTORY editors/vim/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles)
  install(DIRECTORY editors/vim/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nvim/site)
  install(FILES editors/emacs/vodiv-mode.el DESTINATION ${CMAKE_INSTALL_DATADIR}/emacs/site-lisp)
endif()

set(CPACK_PACKAGE_NAME vodiv)
set(CPACK_PACKAGE_VENDOR "the VODIV authors")
set(CPACK_PACKAGE_CONTACT "the VODIV authors <vodiv@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "pitch-bend and continuous-note preprocessor for the MML compiler zrk")
# Debian shows these lines as they are: keep them within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "vodiv reads an MML source file (Shift_JIS text), rewrites pitch-bend braces\n"
  "such as {ce}4,10,5 and continuous-note braces such as {ceg}4 into plain MML\n"
  "commands, writes the result to an intermediate file beside the source and\n"
  "runs the compiler zrk on it.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

# The licence goes with every install. The .deb carries it in Debian's own form instead, as
# the copyright file, with a changelog; both are left out of a plain install.
if(WIN32)
  install(FILES LICENSE DESTINATION . COMPONENT license)
  # Windows has no folders where editors look by themselves: the editor
  # files go beside the programs, as in the source tree.
  install(DIRECTORY editors/ DESTINATION editors
          PATTERN node_modules EXCLUDE PATTERN test EXCLUDE PATTERN .gitignore EXCLUDE PATTERN .vscodeignore EXCLUDE
          PATTERN *.vsix EXCLUDE)
else()
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)

  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
  set(VODIV_COPYRIGHT ${CMAKE_MATCH_1})
  # The terms without the title and the copyright line, indented, an empty line as " .".
  string(FIND "${license}" "Permission is hereby granted" terms_start)
  string(SUBSTRING "${license}" ${terms_start} -1 terms)
  string(STRIP "${terms}" terms)
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " VODIV_LICENSE_TERMS " ${terms}")
  set(debian_dir ${PROJECT_BINARY_DIR}/debian)
  configure_file(cmake/debian/copyright.in ${debian_dir}/copyright @ONLY)
  vodiv_gzip(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${debian_dir}/changelog.gz)
  install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# Which components each package takes: read by cpack once per generator.
set(CPACK_VODIV_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_contents.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends is worked out from the libraries the binary links against.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
