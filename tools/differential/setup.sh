# Shared by the differential scripts: reads the two binaries named on the
# command line (old, new), makes the work directory (work; kept and printed
# with KEEP=1) and builds generate_song in it (generate). Sourced with the
# script's usage line as $1, then its arguments.
usage=$1
shift
if [[ $# -ne 2 ]]; then
  echo "usage: $usage" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
for binary in "$old" "$new"; do
  if [[ ! -x $binary ]]; then
    echo "not an executable: $binary" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vodiv-differential.XXXXXX")
if [[ -n ${KEEP:-} ]]; then
  echo "work directory: $work"
else
  trap 'rm -rf "$work"' EXIT
fi
"${CXX:-c++}" -std=c++20 -O2 -o "$work/generate_song" "$root/bench/generate_song.cpp" \
  "$root/bench/song_generator.cpp"
generate=$work/generate_song
