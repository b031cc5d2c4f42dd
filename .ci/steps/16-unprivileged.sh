#!/usr/bin/env bash
# The end-to-end, hostile, limits and unit suites of vodiv again, run by
# `nobody`: CI runs as root, and a user without root's rights must find the
# same results (tests that need a second user or a mount say so and skip).
# The tests of permissions drop to `nobody` on their own in the root run;
# this run covers every other path for an ordinary user. The tree is built
# in a folder that `nobody` may read.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages cmake make g++ libgtest-dev util-linux

if [ "$(id -u)" != 0 ]; then
  echo "not root: the suites already ran as an ordinary user; skipped"
  exit 0
fi
work=$(mktemp -d /tmp/vodiv-unprivileged-XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work"
cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVODIV_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$work/build" -j "$(nproc)" --target vodiv fake_zrk rss_probe vodiv_unit_tests \
  vodiv_e2e_tests vodiv_hostile_tests vodiv_limits_tests
chmod -R a+rX "$work"
status=0
for suite in vodiv_unit_tests e2e/vodiv_e2e_tests e2e/vodiv_hostile_tests e2e/vodiv_limits_tests; do
  echo "== $suite as nobody"
  (cd /tmp && HOME=/tmp setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$work/build/tests/$suite" --gtest_brief=1) || status=1
done
exit $status
