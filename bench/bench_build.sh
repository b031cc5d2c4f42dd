# shellcheck shell=bash disable=SC2034,SC2154
# Sourced by the bench scripts: sets `build` to the build directory that BUILD
# names, or builds the bench preset (build-bench/, Release, JOBS jobs) and
# takes that. `root` is the clone's top directory, and the current one.
if [[ -z ${BUILD:-} ]]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench -j "${JOBS:-4}" >/dev/null
  build=$root/build-bench
else
  build=$(cd "$BUILD" && pwd)
fi
