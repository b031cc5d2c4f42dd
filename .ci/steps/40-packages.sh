#!/usr/bin/env bash
# Builds the .deb and the .tar.gz from the default build, unpacks each into a
# scratch root (and does a plain cmake --install), runs the vodiv found there
# on the demo song and checks the man page and the licence that came with it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages $(tools/packages.sh list packaging) vim neovim emacs-nox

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

# A new version needs its entry in the changelog that the .deb carries.
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(dpkg-parsechangelog -l cmake/debian/changelog -S Version)
if [ "$version" != "$changelog_version" ]; then
  echo "FAIL: the .deb is version $version, cmake/debian/changelog's top entry $changelog_version" >&2
  exit 1
fi

scratch=$(mktemp -d "$PWD/build/package-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Runs the vodiv under the given root on a copy of the demo song and checks
# the intermediate file, the man page and the licence that came with it.
check_root() {
  local label=$1 root=$2
  local work="$scratch/work-$label"
  local doc="$root/share/doc/vodiv"
  if [ ! -x "$root/bin/vodiv" ]; then
    echo "FAIL ($label): no executable bin/vodiv" >&2
    return 1
  fi
  if ! gzip -t "$root/share/man/man1/vodiv.1.gz" ||
    ! gzip -dc "$root/share/man/man1/vodiv.1.gz" | cmp -s doc/vodiv.1 -; then
    echo "FAIL ($label): share/man/man1/vodiv.1.gz missing or not the one in doc/" >&2
    return 1
  fi
  if [ "$label" = deb ]; then
    # Debian's form: the terms of LICENSE as the last paragraph of the copyright
    # file, indented, with " ." for an empty line; and a changelog.
    if ! head -n 1 "$doc/copyright" | grep '^Format: .*copyright-format/1.0/$' >/dev/null ||
      ! awk '/^License: Expat$/ { terms = ""; next } { terms = terms $0 "\n" }
        END { printf "%s", terms }' "$doc/copyright" | sed 's/^ //; s/^\.$//' |
      cmp -s <(sed -n '/^Permission is hereby granted/,$p' LICENSE) -; then
      echo "FAIL ($label): share/doc/vodiv/copyright missing or not in Debian's format" >&2
      return 1
    fi
    if ! gzip -dc "$doc/changelog.gz" | cmp -s cmake/debian/changelog -; then
      echo "FAIL ($label): share/doc/vodiv/changelog.gz missing or not cmake/debian/changelog" >&2
      return 1
    fi
  elif ! cmp -s LICENSE "$doc/LICENSE"; then
    echo "FAIL ($label): share/doc/vodiv/LICENSE missing or not the one at the top" >&2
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
  # vodiv-check beside it, with its man page and the editor files: the Vim
  # files for Vim and for Neovim, the Emacs mode.
  if [ ! -x "$root/bin/vodiv-check" ] ||
    ! gzip -dc "$root/share/man/man1/vodiv-check.1.gz" | cmp -s doc/vodiv-check.1 - ||
    ! diff -r editors/vim "$root/share/vim/vimfiles" >/dev/null ||
    ! diff -r editors/vim "$root/share/nvim/site" >/dev/null ||
    ! cmp -s editors/emacs/vodiv-mode.el "$root/share/emacs/site-lisp/vodiv-mode.el"; then
    echo "FAIL ($label): bin/vodiv-check, its man page or the editor files missing or not as in the tree" >&2
    return 1
  fi
  if ! (cd "$work" && LC_ALL=C "$root/bin/vodiv-check" --explain demo.upi >check.txt) ||
    [ "$(grep -c ': note: ' "$work/check.txt")" -ne 10 ]; then
    echo "FAIL ($label): vodiv-check --explain demo.upi does not note the demo's ten constructs" >&2
    return 1
  fi
  # vodiv-lsp beside them, with its man page.
  if [ ! -x "$root/bin/vodiv-lsp" ] ||
    ! gzip -dc "$root/share/man/man1/vodiv-lsp.1.gz" | cmp -s doc/vodiv-lsp.1 - ||
    ! "$root/bin/vodiv-lsp" --version | grep -q '^vodiv-lsp (VODIV) '; then
    echo "FAIL ($label): bin/vodiv-lsp or its man page missing or not as in the tree" >&2
    return 1
  fi
  echo "ok ($label): $root/bin/vodiv converts examples/demo.upi, vodiv-check explains it, vodiv-lsp runs; man pages, editor files and licence installed"
}

dpkg -x "$deb" "$scratch/deb-root"
check_root deb "$scratch/deb-root/usr"
# Vim, Neovim and Emacs find the package's files where it puts them.
tools/check-installed-editors.sh system "$scratch/deb-root"

mkdir -p "$scratch/tgz-root"
tar -xzf "$tgz" -C "$scratch/tgz-root"
check_root tgz "$(echo "$scratch"/tgz-root/vodiv-*)"

cmake --install build --prefix "$scratch/install-root" >/dev/null
check_root install "$scratch/install-root"

# The README's install for one user, and the editors with its lines.
mkdir -p "$scratch/home"
cmake --install build --prefix "$scratch/home/.local" >/dev/null
tools/check-installed-editors.sh home "$scratch/home"
