#!/usr/bin/env bash
# Makes a minimal Debian 12 root with debootstrap (the packages that every
# Debian system has, and apt: nothing else) and runs the README's two
# commands and its packaging command, as they stand there, in a clone of
# this tree's HEAD inside it, as root and without a terminal: proof that
# tools/packages.sh's lists are all that a fresh machine needs. Then it
# installs the .deb as the README does and opens the demo song with the
# installed vodiv and in the installed editors. Run as root; it downloads
# some 280 packages and runs the whole suite.
#
#   tools/fresh-root.sh [ROOT]     ROOT defaults to build-fresh-root/; .ci/steps/70-fresh-root.sh
#                                  runs it in CI
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh

root=$(realpath -m "${1:-build-fresh-root}")
ensure_packages debootstrap git

mapfile -t commands < <(grep '^    tools/packages.sh install ' README.md)
# The two commands of a fresh machine, then the packaging one of Install.
if ((${#commands[@]} < 2)); then
  echo "FAIL: README.md shows ${#commands[@]} commands that start with tools/packages.sh, not 2 or more" >&2
  exit 1
fi

# .ci/steps/70-fresh-root.sh makes the root itself, to tell a mirror that
# cannot be reached from a fault of the lists.
if [ -z "${VODIV_FRESH_ROOT_MADE:-}" ]; then
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# In a folder that every user may read: the tests of permissions run vodiv
# as nobody, who cannot enter /root.
git clone --quiet "$PWD" "$root/srv/vodiv"

# Then the package as the README installs it, on PATH and in the editors.
install_command=$(grep -o 'apt-get install \./build-release/packages/[^`]*' README.md | head -n 1)
if [ -z "$install_command" ]; then
  echo "FAIL: README.md shows no apt-get install of the .deb" >&2
  exit 1
fi

script="cd /srv/vodiv"
for command in "${commands[@]}" "$install_command"; do
  script+=" && echo '== README: ${command#    }' && ${command#    }"
done
script+=" && cp examples/demo.upi /tmp && (cd /tmp && vodiv -S demo.upi)"
script+=" && cmp /tmp/DEMO.MPI examples/DEMO.MPI.expected && tools/check-installed-editors.sh installed"
# The mounts live in a namespace of their own and go with it.
unshare -m bash -c '
  root=$1
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --rbind /sys "$root/sys"
  exec chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "$2" </dev/null' _ "$root" "$script"
echo "ok: the README's commands pass in a fresh Debian 12 root ($root)"
