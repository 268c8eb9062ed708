#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan, assertions on) and runs one
# of them for a given time on its checked-in corpus.
#
#   tests/fuzz/run.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET is fen, move_text or command; tests/fuzz/TARGET.dict, when there is
# one, is the target's dictionary. New inputs go to build/fuzz/corpus/
# TARGET (the checked-in corpus is only read); a finding is written to
# build/fuzz/findings/ and ends the run with a non-zero status. Extra options
# (for example -jobs=2 -workers=2) are passed on to libFuzzer.
#
# Environment: FUZZ_BUILD_DIR (default build/fuzz).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."

if [[ $# -lt 2 ]]; then
    echo "usage: $0 fen|move_text|command SECONDS [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=$2
shift 2
case $target in
    fen | move_text | command) ;;
    *) echo "unknown target: $target" >&2; exit 2 ;;
esac

build=${FUZZ_BUILD_DIR:-build/fuzz}
if [[ ! -f $build/CMakeCache.txt ]]; then
    CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
        -DQUORVEL_FUZZ=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_TOOLS=OFF
fi
cmake --build "$build" --target "quorvel_fuzz_$target"

work=$build/corpus/$target
findings=$build/findings
mkdir -p "$work" "$findings"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# A single input taking ten seconds is a hang: the command target gives each
# search at most 10 ms before its next line and stops what still runs when
# its input ends, and the move text target's search has a 5 ms deadline.
dict=()
[[ -f tests/fuzz/$target.dict ]] && dict=(-dict="tests/fuzz/$target.dict")
exec "$build/tests/fuzz/quorvel_fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 "$@" \
    "$work" "tests/fuzz/corpus/$target"
