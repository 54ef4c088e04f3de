#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build/fuzz, apart from every other build) and runs
# each for a while. Inputs may be up to 1 MB, so deep nesting and huge files are reached.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#
# Targets: settings_loader backup_loader registry_loader json_document cli_arguments
# tool_output (all by default). Findings land in build/fuzz/findings/, the corpus grows in
# build/fuzz/corpus/. KELDO_JOBS limits the build jobs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-180}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(settings_loader backup_loader registry_loader json_document cli_arguments tool_output)
fi
jobs=${KELDO_JOBS:-$(nproc 2>/dev/null || echo 2)}
build="$root/build/fuzz"

"$root/scripts/install-dependencies.sh" fuzz

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELDO_BUILD_FUZZERS=ON -DKELDO_BUILD_UI=OFF -DKELDO_BUILD_TESTS=OFF
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Seeds that reach the limits at once: nesting far beyond them and a file of many keys.
generated="$build/generated-seeds"
mkdir -p "$generated" "$build/findings"
python3 - "$generated" <<'PY'
import sys, os
out = sys.argv[1]
open(os.path.join(out, "deep"), "w").write("[" * 20000 + "]" * 20000)
open(os.path.join(out, "deep_object"), "w").write('{"a":' * 5000 + "1" + "}" * 5000)
open(os.path.join(out, "many_keys"), "w").write(
    "{" + ", ".join('"k%d": %d' % (i, i) for i in range(5000)) + "}")
PY

status=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    seeds=("$root/fuzz/seeds/$target")
    # The settings files of the tests are the settings loader's seeds.
    [ "$target" = settings_loader ] && seeds=("$root/tests/data")
    echo "== fuzz_$target for ${seconds}s"
    if ! "$build/fuzz/fuzz_$target" -max_len=1048576 -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$corpus" "${seeds[@]}" "$generated"; then
        echo "fuzz_$target found a fault: see $build/findings/" >&2
        status=1
    fi
done
exit "$status"
