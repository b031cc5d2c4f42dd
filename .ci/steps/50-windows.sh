#!/usr/bin/env bash
# Cross-builds vodiv.exe with mingw-w64 and its ZIP package, then runs the
# end-to-end suite (the Linux test binary of the default build) against it
# under wine, with a fake compiler zrk.exe built the same way. Without a working wine the cross build
# is still checked and the wine run is skipped, saying so.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages cmake make g++ libgtest-dev g++-mingw-w64-x86-64-posix locales

cmake --preset mingw
cmake --build --preset mingw
exe=$PWD/build-mingw/vodiv.exe
if [ ! -f "$exe" ]; then
  echo "FAIL: the cross build made no $exe" >&2
  exit 1
fi

# The ZIP holds the three programs, the licence and the editor files.
rm -rf build-mingw/packages build-mingw/zip-check
cmake --build --preset mingw --target package
zip=$(echo build-mingw/packages/vodiv-*.zip)
if [ ! -f "$zip" ]; then
  echo "FAIL: no package $zip" >&2
  exit 1
fi
mkdir -p build-mingw/zip-check
(cd build-mingw/zip-check && cmake -E tar xf "../../$zip")
top=$(echo build-mingw/zip-check/vodiv-*)
for program in vodiv vodiv-check vodiv-lsp; do
  if [ ! -f "$top/bin/$program.exe" ]; then
    echo "FAIL: $zip lacks bin/$program.exe" >&2
    exit 1
  fi
done
if ! cmp -s LICENSE "$top/LICENSE"; then
  echo "FAIL: $zip lacks LICENSE" >&2
  exit 1
fi
# The editor files as in the tree, less what only builds or tests them.
if ! diff -r -x node_modules -x test -x .gitignore -x .vscodeignore -x '*.vsix' -x LICENSE \
  editors "$top/editors"; then
  echo "FAIL: $zip's editors/ is not the tree's" >&2
  exit 1
fi
echo "ok: $zip holds bin/vodiv.exe, vodiv-check.exe, vodiv-lsp.exe, LICENSE and editors/"

# The fake compiler, built with the compiler that the toolchain file chose.
cross_cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-mingw/CMakeCache.txt)
fake_dir=$PWD/build-mingw/fake-zrk
mkdir -p "$fake_dir"
"$cross_cxx" -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -static \
  -o "$fake_dir/zrk.exe" tests/e2e/fake_zrk.cpp

skip() {
  echo "SKIP: $1; the end-to-end tests are NOT run against vodiv.exe (cross build only)"
  exit 0
}

if ! ensure_packages wine wine64; then
  echo "wine could not be installed"
fi
wine=$(command -v wine || true)
if [ -z "$wine" ]; then
  skip "wine is not available"
fi

e2e=$PWD/build/tests/e2e/vodiv_e2e_tests
if [ ! -x "$e2e" ]; then
  if [ ! -f build/CMakeCache.txt ]; then
    cmake --preset default
  fi
  cmake --build --preset default --target vodiv_e2e_tests
fi

export WINEPREFIX=$PWD/build-mingw/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and the prefix is ready sooner.
export WINEDLLOVERRIDES="mscoree,mshtml="

# One server for the whole run, with the prefix's services started here, away
# from the tests' pipes: a service started inside a test would hold its
# output pipe open until the server ends. Without it each test's wine starts
# a server of its own, which ends with that test; the next test's wine may
# reach it while it ends, and then fails with "wine client error:0: recvmsg:
# Connection reset by peer", running nothing. The server needs the prefix's
# directory, which a fresh clone does not have yet; a server left over from
# an earlier run, persistent or not, goes first.
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
echo "Preparing the wine prefix in $WINEPREFIX"
mkdir -p "$WINEPREFIX"
stop_wine
if ! wineserver -p </dev/null >/dev/null; then
  echo "FAIL: wineserver -p could not start a server for $WINEPREFIX" >&2
  exit 1
fi
if ! timeout 300 "$wine" wineboot -i </dev/null >/dev/null 2>&1; then
  skip "wine cannot set up a prefix here"
fi
status=0
FAKE_ZRK_STATUS=7 timeout 60 "$wine" "$fake_dir/zrk.exe" </dev/null >/dev/null 2>&1 || status=$?
if [ "$status" -ne 7 ]; then
  skip "wine cannot run a Windows program here (the fake compiler gave $status, not 7)"
fi

# Wine takes its PATH from the prefix and WINEPATH, never from the Unix PATH,
# so the runner hands the PATH that each test sets over as WINEPATH, each
# absolute directory on wine's drive Z:. The tests may set PATH to nothing
# useful, so wine itself runs with the PATH of this script.
runner=$PWD/build-mingw/wine-runner
cat >"$runner" <<EOF
#!/bin/bash
winepath=
IFS=: read -r -a entries <<<"\$PATH"
for entry in "\${entries[@]}"; do
  [ -n "\$entry" ] || continue
  [ "\${entry:0:1}" = / ] && entry="Z:\$entry"
  winepath+="\${winepath:+;}\$entry"
done
export WINEPATH="\$winepath"
export PATH=$(printf '%q' "$PATH")
export WINEPREFIX=$(printf '%q' "$WINEPREFIX") WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec $(printf '%q' "$wine") "\$@"
EOF
chmod +x "$runner"
case "$runner" in
  *[[:space:]]*)
    echo "FAIL: the runner's path '$runner' holds a space, which the suite would split" >&2
    exit 1
    ;;
esac

echo "Running the end-to-end suite against $exe under wine"
VODIV_E2E_BINARY=$exe VODIV_E2E_RUNNER=$runner VODIV_E2E_FAKE_DIR=$fake_dir \
  timeout 1800 "$e2e"
