#!/usr/bin/env bash
# Builds the .deb and the .tar.gz from the default build, unpacks each into a
# scratch root (and does a plain cmake --install), and runs the vodiv found
# there on the demo song.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

# dpkg-shlibdeps works out the .deb's Depends; CPack needs file(1) for it.
ensure_packages cmake make g++ dpkg-dev file

if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset default
fi
rm -rf build/packages
cmake --build --preset default --target package

deb=$(echo build/packages/vodiv_*.deb)
tgz=$(echo build/packages/vodiv-*.tar.gz)
for package in "$deb" "$tgz"; do
  if [ ! -f "$package" ]; then
    echo "FAIL: no package $package" >&2
    exit 1
  fi
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "$deb: Depends: $depends"
case "$depends" in
  *libc6*) ;;
  *)
    echo "FAIL: the .deb names no libc6 dependency" >&2
    exit 1
    ;;
esac

scratch=$(mktemp -d "$PWD/build/package-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs the vodiv under the given root on a copy of the demo song and checks
# the intermediate file and the man page that came with it.
check_root() {
  local label=$1 root=$2
  local work="$scratch/work-$label"
  if [ ! -x "$root/bin/vodiv" ]; then
    echo "FAIL ($label): no executable bin/vodiv" >&2
    return 1
  fi
  if ! cmp -s doc/vodiv.1 "$root/share/man/man1/vodiv.1"; then
    echo "FAIL ($label): share/man/man1/vodiv.1 missing or not the one in doc/" >&2
    return 1
  fi
  mkdir -p "$work"
  cp examples/demo.upi "$work/"
  local status=0
  (cd "$work" && LC_ALL=C "$root/bin/vodiv" -S demo.upi >stdout.txt 2>stderr.txt) || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$work/DEMO.MPI" ]; then
    echo "FAIL ($label): vodiv -S demo.upi exited with $status" >&2
    cat "$work/stderr.txt" >&2
    return 1
  fi
  if [ -f examples/DEMO.MPI.expected ] && ! cmp -s examples/DEMO.MPI.expected "$work/DEMO.MPI"; then
    echo "FAIL ($label): DEMO.MPI differs from examples/DEMO.MPI.expected" >&2
    return 1
  fi
  echo "ok ($label): $root/bin/vodiv converts examples/demo.upi; man page installed"
}

dpkg -x "$deb" "$scratch/deb-root"
check_root deb "$scratch/deb-root/usr"

mkdir -p "$scratch/tgz-root"
tar -xzf "$tgz" -C "$scratch/tgz-root"
check_root tgz "$(echo "$scratch"/tgz-root/vodiv-*)"

cmake --install build --prefix "$scratch/install-root" >/dev/null
check_root install "$scratch/install-root"
