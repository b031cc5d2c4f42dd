#!/usr/bin/env bash
# The build types with both compilers, and a build with Debian's own flags
# (build type None, CXXFLAGS and LDFLAGS from dpkg-buildflags), each with the
# whole suite. Warnings are errors here, so a warning that only one compiler,
# one optimisation level or one of Debian's flags brings out fails the step; a
# packager's build is the same line without VODIV_WARNINGS_AS_ERRORS.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages cmake make g++ clang libgtest-dev groff-base dpkg-dev

debian_cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
debian_ldflags=$(dpkg-buildflags --get LDFLAGS)

# g++ at every level, since its warnings move with the optimiser; clang's
# move less, and its Release and Debian builds stand for the rest, which
# keeps the step within reach of a machine with two cores.
for cxx in g++ clang++; do
  for type in Release RelWithDebInfo Debug debian; do
    # The default preset has built and tested this one already.
    [ "$cxx $type" = "g++ RelWithDebInfo" ] && continue
    [ "$cxx" = clang++ ] && { [ "$type" = RelWithDebInfo ] || [ "$type" = Debug ]; } && continue
    dir=build-matrix/$cxx-$type
    if [ "$type" = debian ]; then
      settings=(-DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=$debian_cxxflags"
        "-DCMAKE_EXE_LINKER_FLAGS=$debian_ldflags")
    else
      settings=(-DCMAKE_BUILD_TYPE="$type")
    fi
    echo "== $cxx, $type"
    cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DVODIV_WARNINGS_AS_ERRORS=ON "${settings[@]}"
    cmake --build "$dir" -j6
    ctest --test-dir "$dir" -j6 --output-on-failure --no-tests=error
  done
done
