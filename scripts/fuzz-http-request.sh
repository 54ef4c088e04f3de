#!/usr/bin/env bash
# Builds the libFuzzer target for the loopback listener's request reading (clang, with the
# address and undefined-behaviour sanitizers) and runs it for a while.
#   scripts/fuzz-http-request.sh [seconds]    (default 300)
# The growing corpus is kept in build/fuzz/corpus; crashing inputs land in build/fuzz.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
out="$root/build/fuzz"
mkdir -p "$out/corpus"
cp -n "$root"/tests/fuzz/corpus/http_request/* "$out/corpus/" 2>/dev/null || true

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$root/src" \
    "$root/tests/fuzz/http_request_fuzzer.cpp" "$root/src/auth/http_request.cpp" \
    -o "$out/http_request_fuzzer"

cd "$out"
# Inputs a little over the header limit reach the "too large" answer.
./http_request_fuzzer -max_total_time="$seconds" -max_len=9000 -print_final_stats=1 \
    -artifact_prefix="$out/" corpus
