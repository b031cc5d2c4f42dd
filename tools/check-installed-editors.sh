#!/usr/bin/env bash
# Opens the demo song in real Vim, Neovim and Emacs with nothing but the
# editor files an install put in place, where each editor looks for them:
#
#   tools/check-installed-editors.sh system ROOT   a package unpacked in ROOT: its
#       usr/share is laid over /usr/share (in a mount namespace of its own, as
#       root), so the editors find the files where the package puts them
#   tools/check-installed-editors.sh installed     the package installed on this system
#   tools/check-installed-editors.sh home HOME     cmake --install --prefix HOME/.local:
#       a user with the README's lines for Vim and Emacs
#
# Each editor must give the song the file type vodiv, colour it with the
# installed syntax (from the installed file, not the source tree) and read
# it as Shift_JIS. Prints one line per editor; exits 1 on the first fault.
set -euo pipefail

mode=${1:-}
place=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$mode" = system ]; then
  root=$(cd "$place" && pwd)
  # The package's share over the system's, seen by this run alone.
  exec unshare -m bash -c \
    'mount -t overlay overlay -o "lowerdir=$1/usr/share:/usr/share" /usr/share && exec "$2" installed' \
    _ "$root" "$0"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$here/examples/demo.upi" "$scratch/"
song=$scratch/demo.upi
export LC_ALL=C.UTF-8
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DATA_DIRS VIM VIMRUNTIME EMACSLOADPATH

if [ "$mode" = installed ]; then
  home=$scratch/home
  share=/usr/share
  vim_dir=$share/vim/vimfiles
  mkdir -p "$home"
  # What Debian's defaults.vim does for a user with no vimrc.
  printf 'filetype plugin on\nsyntax on\n' >"$home/.vimrc"
  emacs_init=""
elif [ "$mode" = home ]; then
  home=$(cd "$place" && pwd)
  share=$home/.local/share
  vim_dir=$share/vim/vimfiles
  # The README's order: the runtime path first, then filetype plugin on.
  printf 'set runtimepath^=~/.local/share/vim/vimfiles\nfiletype plugin on\nsyntax on\n' \
    >"$home/.vimrc"
  emacs_init="(add-to-list 'load-path \"~/.local/share/emacs/site-lisp\")"
else
  sed -n '2,14s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
export HOME=$home

# One line from each editor: file type, syntax, encoding, the syntax group at
# the first brace of line 4, the file the syntax came from, and whether line
# 5's Japanese comment reads as Japanese.
expected_line() {
  echo "vodiv vodiv cp932 vodivBrace $1 yes"
}

check() {
  local editor=$1 got=$2 expected=$3
  if [ "$got" != "$expected" ]; then
    echo "FAIL ($mode, $editor): got '$got', expected '$expected'" >&2
    exit 1
  fi
  echo "ok ($mode, $editor): $got"
}

cat >"$scratch/report.vim" <<'EOF'
let s:where = filter(split(execute('scriptnames'), "\n"), 'v:val =~# "syntax/vodiv.vim"')
call writefile([join([&filetype, get(b:, 'current_syntax', '-'), &fileencoding,
      \ synIDattr(synID(4, stridx(getline(4), '{') + 1, 1), 'name'),
      \ fnamemodify(expand(matchstr(get(s:where, 0, '-'), '\S\+$')), ':p'),
      \ getline(5) =~# 'ファ' ? 'yes' : 'no'])], $VODIV_REPORT)
EOF
vim_report="source $scratch/report.vim"
export VODIV_REPORT=$scratch/report.txt

rm -f "$VODIV_REPORT"
timeout 120 vim -N -i NONE -u "$home/.vimrc" -es -c "$vim_report" -c 'qa!' "$song" </dev/null || true
check vim "$(cat "$VODIV_REPORT" 2>/dev/null)" "$(expected_line "$vim_dir/syntax/vodiv.vim")"

rm -f "$VODIV_REPORT"
if [ "$mode" = installed ]; then
  nvim_start=(--clean)
else
  nvim_start=(-i NONE)
fi
timeout 120 nvim "${nvim_start[@]}" --headless -c "$vim_report" -c 'qa!' "$song" </dev/null \
  >/dev/null 2>&1 || true
check neovim "$(cat "$VODIV_REPORT" 2>/dev/null)" \
  "$(expected_line "$share/nvim/site/syntax/vodiv.vim")"

emacs_report="(progn $emacs_init (require 'vodiv-mode) (find-file \"$song\")
  (goto-char (point-min)) (forward-line 4)
  (princ (format \"%s %s %s\n\" major-mode (coding-system-base buffer-file-coding-system)
    (locate-library \"vodiv-mode.el\")))
  (princ (if (search-forward \"ファ\" (line-end-position) t) \"yes\n\" \"no\n\")))"
got=$(timeout 120 emacs --batch --eval "$emacs_report" 2>/dev/null | tr '\n' ' ' || true)
check emacs "${got% }" "vodiv-mode japanese-cp932 $share/emacs/site-lisp/vodiv-mode.el yes"
