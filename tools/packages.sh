#!/usr/bin/env bash
# The Debian packages that each use of the source tree needs, in one place:
# the README's commands and .ci/run install through this script.
#
#   tools/packages.sh list GROUP...           the packages of the groups, one a line
#   tools/packages.sh install GROUP...        installs those that are missing
#   tools/packages.sh install-names NAME...   installs the named packages that are missing
#
# Groups: build (the three programs), tests (the whole suite), packaging (the
# .deb and .tar.gz with their Depends), ci (what .ci/run's steps add).
# Installing runs apt-get update first, then apt-get install without
# questions; as root, or through sudo for anyone else.
set -euo pipefail

group_packages() {
  case "$1" in
    build) echo cmake make g++ nlohmann-json3-dev ;;
    tests)
      group_packages build
      # Unit and end-to-end tests; man pages; the editors the tests drive;
      # the page of a song in a real browser; a Shift_JIS locale; counting
      # threads.
      echo libgtest-dev groff-base vim neovim emacs-nox elpa-eglot chromium tidy libxml2-dev \
        fonts-ipafont-gothic locales strace
      ;;
    packaging)
      group_packages build
      # CPack reads the binaries with file(1); dpkg-shlibdeps gives Depends.
      echo dpkg-dev file
      ;;
    ci)
      echo clang clang-format clang-tidy libclang-rt-14-dev g++-mingw-w64-x86-64-posix lintian
      ;;
    *)
      echo "tools/packages.sh: no group '$1' (build, tests, packaging, ci)" >&2
      return 2
      ;;
  esac
}

list_groups() {
  local group
  for group in "$@"; do
    group_packages "$group" || return
  done | tr ' ' '\n' | grep -v '^$' | awk '!seen[$0]++'
}

install_names() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  local run_as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "tools/packages.sh: installing ${missing[*]} needs root; run this as root" >&2
      return 1
    fi
    run_as_root=(sudo)
  fi
  if [ -z "${VODIV_APT_UPDATED:-}" ]; then
    "${run_as_root[@]}" apt-get update
    export VODIV_APT_UPDATED=1
  fi
  "${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

command=${1:-}
shift || true
case "$command" in
  list) list_groups "$@" ;;
  install)
    names=$(list_groups "$@")
    # shellcheck disable=SC2086 # one package name a word
    install_names $names
    ;;
  install-names) install_names "$@" ;;
  *)
    sed -n '2,12s/^# \{0,1\}//p' "$0" >&2
    exit 2
    ;;
esac
