#!/usr/bin/env bash
# The xboard match must fail when Quorvel crashes, lets its flag fall or
# plays an illegal move: one game with each fault injected.
#
#   tests/gui/xboard_faults_test.sh [OUTPUT_DIR]   (default build/xboard-faults)
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit

out=${1:-build/xboard-faults}
QUORVEL_REAL=$(realpath "${QUORVEL_BINARY:-build/release/quorvel}")
export QUORVEL_REAL
failures=0
for fault in crash stall illegal; do
    report=$(FAULT=$fault QUORVEL_BINARY=tests/gui/faulty_engine.sh GAMES=1 \
        tests/gui/xboard_match.sh "$out/$fault" 2>&1)
    rc=$?
    # A refusal for any other reason (xboard missing, no PGN) proves nothing.
    if [[ $rc -ne 0 ]] && grep -q '^Game 1: .* FAIL' <<<"$report"; then
        echo "$fault: caught: $(grep '^Game 1: ' <<<"$report")"
    else
        echo "$fault: NOT caught (exit $rc):"
        echo "$report"
        failures=$((failures + 1))
    fi
done
exit $((failures != 0))
