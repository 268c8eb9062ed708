#!/usr/bin/env bash
# The source tree's folders keep the two searches and the two evaluations
# apart: the plain search reads nothing of the strong one or of the learned
# evaluation, the strong search nothing of the plain one, and the plain
# evaluation nothing of the strong one's folders. A shared piece belongs in
# the folder above both.
#
#   layout_test.sh SOURCE_DIR
set -uo pipefail

src=$1/src
failures=0

# forbid FILES... -- PATTERN: no file given includes a header matching PATTERN.
forbid() {
    local pattern=$1 what=$2
    shift 2
    local found
    found=$(grep -HnE "^#include \"($pattern)" "$@" 2>/dev/null)
    if [[ -n $found ]]; then
        echo "FAIL: $what:"
        echo "$found"
        failures=$((failures + 1))
    fi
}

shopt -s nullglob
forbid 'search/strong/|eval/nnue/|eval/classic/|eval/strong_evaluator' \
    "the plain search includes the strong search's or the learned evaluation's files" "$src"/search/simple/*
forbid 'search/simple/' "the strong search includes the plain search's files" "$src"/search/strong/*
forbid 'eval/nnue/|eval/classic/|eval/strong_evaluator' \
    "the plain evaluation includes the strong evaluation's files" "$src"/eval/evaluator.*
forbid 'eval/classic/|eval/strong_evaluator' "the learned evaluation includes the hand-crafted one" "$src"/eval/nnue/*
forbid 'search/|uci/' "the evaluation includes the search or the interface" "$src"/eval/*.* "$src"/eval/*/*.*

[[ $failures -eq 0 ]] && echo "the folders keep their concerns apart"
exit $((failures > 0))
