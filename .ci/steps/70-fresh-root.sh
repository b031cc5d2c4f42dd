#!/usr/bin/env bash
# The README's commands in a fresh minimal Debian 12 root (debootstrap), as
# a new user runs them: the package lists of tools/packages.sh must be all
# that such a machine needs. A root that cannot be fetched (no mirror
# reached) is said and passed over; the lists are still checked against the
# files the build and the tests use by 05-package-lists.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages debootstrap git
root=$PWD/build-fresh-root
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rm -rf "$root"
if ! debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$log" 2>&1; then
  tail -n 5 "$log"
  echo "SKIP: debootstrap could not make a Debian 12 root here; the README's commands are NOT run in one"
  exit 0
fi
VODIV_FRESH_ROOT_MADE=1 tools/fresh-root.sh "$root"
rm -rf "$root"
