#!/usr/bin/env bash
# Builds the .deb from the default build and runs lintian on it: any error
# (E:) or warning (W:) fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages $(tools/packages.sh list packaging) lintian

if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset default
fi
rm -rf build/packages
cmake --build --preset default --target package

deb=$(echo build/packages/vodiv_*.deb)
if [ ! -f "$deb" ]; then
  echo "FAIL: no package $deb" >&2
  exit 1
fi
lintian --version
# Lintian's own verdict counts, and so does any E: or W: line it printed.
status=0
report=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
[ -z "$report" ] || echo "$report"
if [ "$status" -ne 0 ] || grep -E '^[EW]: ' <<<"$report" >/dev/null; then
  echo "FAIL: lintian finds errors or warnings in $deb (exit status $status)" >&2
  exit 1
fi
echo "ok: lintian prints no error and no warning for $deb"
