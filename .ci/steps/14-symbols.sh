#!/usr/bin/env bash
# No symbol is defined twice among the libraries that the three tools link:
# a second definition links only while nothing pulls its object in, and then
# which one runs depends on the order of the objects. Every library is
# linked whole into one program (--whole-archive), which fails on a symbol
# defined twice, and the strong symbols of every object are listed, so
# that each one found twice is named with the objects that define it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages cmake make g++ binutils nlohmann-json3-dev

build=build-symbols
cmake -S . -B "$build" -DVODIV_BUILD_TESTS=OFF -DVODIV_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vodiv_core vodiv_check_lib vodiv_lsp_lib >/dev/null
libraries=()
while IFS= read -r -d '' library; do
  libraries+=("$library")
done < <(find "$build" -maxdepth 1 -name 'lib*.a' -print0 | sort -z)
if ((${#libraries[@]} < 3)); then
  echo "FAIL: expected the three libraries in $build, found: ${libraries[*]}" >&2
  exit 1
fi

# Each strong definition (text, data, read-only data, zeroed data), with the
# object that holds it; weak and unique symbols (inline functions, templates)
# may be defined in many.
listing=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$listing" "$work"' EXIT
for library in "${libraries[@]}"; do
  nm -A --defined-only --extern-only "$library" |
    awk '$(NF-1) ~ /^[TDBRGS]$/ { sub(/:[0-9a-f]+$/, "", $1); print $NF, $1 }' >>"$listing"
done
twice=$(awk '{ count[$1]++; where[$1] = where[$1] " " $2 } END {
  for (name in count) if (count[name] > 1) print name ":" where[name] }' "$listing" | sort)
status=0
if [[ -n $twice ]]; then
  echo "FAIL: symbols defined more than once:" >&2
  while IFS= read -r line; do
    echo "  $(c++filt "${line%%:*}"):${line#*:}" >&2
  done <<<"$twice"
  status=1
fi

echo 'int main() { return 0; }' >"$work/main.cpp"
if ! c++ -o "$work/whole" "$work/main.cpp" -Wl,--whole-archive "${libraries[@]}" \
  -Wl,--no-whole-archive -pthread 2>"$work/link.txt"; then
  echo "FAIL: the libraries linked whole do not link:" >&2
  grep -E 'multiple definition|undefined reference' "$work/link.txt" | head -n 20 >&2 ||
    head -n 20 "$work/link.txt" >&2
  status=1
fi
if ((status == 0)); then
  echo "symbols: $(wc -l <"$listing") strong definitions in ${#libraries[@]} libraries, each once"
fi
exit "$status"
