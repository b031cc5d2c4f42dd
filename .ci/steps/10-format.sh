#!/usr/bin/env bash
# Every C++ source and header must be as clang-format (14, Debian's) lays it out
# with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages clang-format

clang-format --version
files=()
while IFS= read -r -d '' file; do
  files+=("$file")
done < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ((${#files[@]} == 0)); then
  echo "FAIL: no C++ files found to check" >&2
  exit 1
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "FAIL: not clang-format clean; run clang-format -i on the files above" >&2
  exit 1
fi
echo "ok: ${#files[@]} files are clang-format clean"
