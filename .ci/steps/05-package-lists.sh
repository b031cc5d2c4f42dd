#!/usr/bin/env bash
# The package lists of tools/packages.sh must hold what the build and the
# tests use: every program, library or header that the default build's
# configure step found, and every file that the tests name by its path (and
# the locale data that they make a Shift_JIS locale from), must come from a
# package of the lists, from one that those depend on, or from one that
# every Debian system has (priority required). A fresh machine with the
# README's two commands then has them all.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset default >/dev/null
fi

# Found by the configure step; pkg-config and xmllint are looked for by
# CMake's FindLibXml2 but not needed.
mapfile -t found < <(sed -n 's/^[A-Za-z0-9_]*:\(FILEPATH\|PATH\)=\(\/.*\)$/\2/p' build/CMakeCache.txt |
  grep -v -e '/pkg-config$' -e '/xmllint$' -e '^/usr/local' -e "^$PWD" | sort -u)
# Named by the tests, and the data of the locales they make.
mapfile -t named < <(grep -rhoE '"/(usr|bin)/[A-Za-z0-9_./+-]+' tests | tr -d '"' | sort -u)
files=("${found[@]}" "${named[@]}" /usr/share/i18n/locales/ja_JP /usr/share/i18n/charmaps/SHIFT_JIS.gz)

# The lists with everything they pull in, and what every system has.
mapfile -t listed < <(tools/packages.sh list tests packaging)
allowed=$(
  {
    printf '%s\n' "${listed[@]}"
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
      --no-replaces --no-enhances "${listed[@]}" 2>/dev/null | sed -n 's/^  *\(Pre\)\{0,1\}Depends: //p'
    dpkg-query -W -f='${Package} ${Priority}\n' | awk '$2 == "required" { print $1 }'
  } | sed 's/:.*//; s/[<>]//g' | sort -u
)

missing=0
checked=0
# The package that holds a file, under its own name, the name it leads to,
# or its name before /usr was merged (/usr/bin/gzip is dpkg's /bin/gzip).
owner_of() {
  local name candidates=("$1" "$(readlink -f "$1")")
  for name in "$1" "$(readlink -f "$1")"; do
    case "$name" in
      /usr/bin/* | /usr/sbin/* | /usr/lib/*) candidates+=("${name#/usr}") ;;
    esac
  done
  for name in "${candidates[@]}"; do
    dpkg-query -S "$name" 2>/dev/null | grep -v '^diversion by' | head -n 1 | sed 's/[:,].*//' |
      grep . && return 0
  done
  return 1
}

for file in "${files[@]}"; do
  [ -d "$file" ] && continue
  checked=$((checked + 1))
  if [ ! -e "$file" ]; then
    echo "FAIL: $file is not on this machine" >&2
    missing=1
  elif ! owner=$(owner_of "$file"); then
    echo "FAIL: no package holds $file" >&2
    missing=1
  elif ! grep -qx "$owner" <<<"$allowed"; then
    echo "FAIL: $file comes from $owner, which the lists in tools/packages.sh do not bring" >&2
    missing=1
  fi
done
((missing == 0)) || exit 1
echo "ok: the $checked files that the build and the tests use all come from the package lists"
