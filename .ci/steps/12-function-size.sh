#!/usr/bin/env bash
# No routine in src/ runs over 60 lines or takes more than 5 parameters
# (.clang-tidy): clang-tidy checks every source, the Windows ones through the
# cross build's compile database.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages cmake make g++ clang-tidy nlohmann-json3-dev g++-mingw-w64-x86-64-posix

clang-tidy --version | head -n 2
jobs=$(nproc)
cmake -S . -B build-tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVODIV_BUILD_TESTS=OFF >/dev/null
cmake --preset mingw -B build-tidy-mingw -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

# clang reads the cross build's files with mingw's own headers.
gcc_dir=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | head -n 1)
windows_args=(--extra-arg=--target=x86_64-w64-mingw32
  "--extra-arg=-isystem$gcc_dir/include/c++"
  "--extra-arg=-isystem$gcc_dir/include/c++/x86_64-w64-mingw32"
  --extra-arg=-isystem/usr/x86_64-w64-mingw32/include)

report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
find src -name '*.cpp' ! -name '*_windows.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 clang-tidy -p build-tidy --quiet >>"$report" 2>/dev/null || status=1
find src -name '*_windows.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 clang-tidy -p build-tidy-mingw --quiet "${windows_args[@]}" \
    >>"$report" 2>/dev/null || status=1
findings=$(grep -E '(warning|error): ' "$report" | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  [ -z "$findings" ] || echo "$findings"
  [ -n "$findings" ] || cat "$report"
  echo "FAIL: routines over 60 lines or 5 parameters (or clang-tidy could not read a file)" >&2
  exit 1
fi
echo "ok: $(find src -name '*.cpp' | wc -l) sources, no routine over 60 lines or 5 parameters"
