# Read by cpack once per generator. Everything installed without a component goes into every
# package; the .deb adds Debian's copyright file and changelog, the archives the LICENSE.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(vodiv_extra_component debian)
else()
  set(vodiv_extra_component license)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_VODIV_BINARY_DIR};vodiv;Unspecified;/"
    "${CPACK_VODIV_BINARY_DIR};vodiv;${vodiv_extra_component};/")
