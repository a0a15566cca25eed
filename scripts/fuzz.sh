#!/usr/bin/env bash
# Runs fuzz targets of the fuzz build (./scripts/build.sh fuzz) for a long time, one after the
# other, at low priority so that builds beside it keep going. Each run starts from the target's
# seed corpus in tests/fuzz/corpus/<target>/, keeps what it finds in build/fuzz/corpus/<target>/
# and its log in build/fuzz/logs/<target>.log; a finding is written to build/fuzz/findings/.
#
#   scripts/fuzz.sh [-t SECONDS] [-n RUNS] [TARGET...]
#     -t  time per target (default 1800)
#     -n  executions per target (default 10000000); a run ends at whichever comes first
#   Targets: dispatcher_fuzz value_texts_fuzz png_decoder_fuzz vsthost_options_fuzz (default all)
#
#   scripts/fuzz.sh -m TARGET
#     merges what the runs found into the seed corpus: only inputs that reach code the seeds do
#     not are copied, under the names libFuzzer gives them.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$ROOT/build/fuzz
SECONDS_PER_TARGET=1800
RUNS=10000000
MERGE=0

while getopts "t:n:m" option; do
    case $option in
    t) SECONDS_PER_TARGET=$OPTARG ;;
    n) RUNS=$OPTARG ;;
    m) MERGE=1 ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
targets=("$@")
((${#targets[@]})) || targets=(dispatcher_fuzz value_texts_fuzz png_decoder_fuzz vsthost_options_fuzz)

# Stack traces with every finding of UndefinedBehaviorSanitizer too.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
mkdir -p "$BUILD/logs" "$BUILD/findings"
for target in "${targets[@]}"; do
    binary=$BUILD/tests/fuzz/$target
    seeds=$ROOT/tests/fuzz/corpus/$target
    found=$BUILD/corpus/$target
    [[ -x $binary ]] || { echo "fuzz: $binary is not built (./scripts/build.sh fuzz)" >&2; exit 1; }
    mkdir -p "$found" "$seeds"
    if ((MERGE)); then
        # Edges only, not how often each runs: tens of inputs instead of hundreds.
        "$binary" -merge=1 -use_counters=0 "$seeds" "$found" 2>&1 | tail -n 3
        continue
    fi
    # libpng reports every damaged picture on stderr: the PNG target's own stderr is closed
    # (libFuzzer's lines and the sanitizers' reports still come through).
    extra=()
    [[ $target != png_decoder_fuzz ]] || extra=(-close_fd_mask=2)
    echo "fuzz: $target for ${SECONDS_PER_TARGET}s or $RUNS runs, log in $BUILD/logs/$target.log"
    nice -n 10 "$binary" -max_total_time="$SECONDS_PER_TARGET" -runs="$RUNS" "${extra[@]}" \
        -artifact_prefix="$BUILD/findings/$target-" -print_final_stats=1 \
        "$found" "$seeds" >"$BUILD/logs/$target.log" 2>&1 || {
        echo "fuzz: $target found something, see $BUILD/logs/$target.log" >&2
        exit 1
    }
    tail -n 12 "$BUILD/logs/$target.log" | grep -E "^(#|Done|stat::)" || true
done
