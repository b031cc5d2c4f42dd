#!/usr/bin/env bash
# Builds the fuzzers, the conversion's and the language server's input's,
# and runs each for a bounded time over its seed corpus; a crash, a
# sanitizer report or a broken property fails the step. The input that
# caused it is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages cmake make clang libclang-rt-14-dev

cmake --preset fuzz
cmake --build --preset fuzz

findings=build-fuzz/findings
mkdir -p "$findings"
# New inputs go to scratch directories; the checked-in corpora stay as they are.
scratch=$(mktemp -d)
lsp_scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$lsp_scratch"' EXIT

build-fuzz/fuzz/vodiv_fuzz_conversion \
  -dict=fuzz/mml.dict \
  -max_total_time="${VODIV_FUZZ_SECONDS:-45}" \
  -runs="${VODIV_FUZZ_RUNS:-1000000}" \
  -timeout=10 \
  -rss_limit_mb=4096 \
  -print_final_stats=1 \
  -artifact_prefix="$findings/" \
  "$scratch" fuzz/corpus

build-fuzz/fuzz/vodiv_fuzz_lsp_stream \
  -dict=fuzz/lsp.dict \
  -max_total_time="${VODIV_FUZZ_LSP_SECONDS:-30}" \
  -runs="${VODIV_FUZZ_RUNS:-1000000}" \
  -timeout=10 \
  -rss_limit_mb=4096 \
  -print_final_stats=1 \
  -artifact_prefix="$findings/" \
  "$lsp_scratch" fuzz/lsp_corpus
