#!/usr/bin/env bash
# quorvel-bench's command line: anything but one depth is refused with a
# usage text (a node count from a mistyped depth would pass for a signature),
# and a position without a legal move names no move.
#
#   bench_cli_test.sh PATH/TO/quorvel-bench
set -uo pipefail

bench=$1
failures=0
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Each case is one shell-quoted argument list.
refused=("x" "--help" "-h" "0" "-3" "41" "3x" "' 3'" "''" "3 4" "99999999999")
for args in "${refused[@]}"; do
    eval "argv=($args)"
    stdout=$(timeout 10 "$bench" "${argv[@]}" 2>"$errors")
    rc=$?
    stderr=$(cat "$errors")
    [[ $rc -eq 2 ]] || fail "quorvel-bench $args: exit $rc, expected 2"
    [[ -z $stdout ]] || fail "quorvel-bench $args: searched anyway"
    [[ $stderr == usage:* ]] || fail "quorvel-bench $args: no usage on stderr"
done

output=$(timeout 60 "$bench" 1)
rc=$?
[[ $rc -eq 0 ]] || fail "quorvel-bench 1: exit $rc"
grep -q 'bestmove (none)$' <<<"$output" || fail "quorvel-bench 1: the stalemate shows no \"(none)\""
if grep -q 'bestmove *$' <<<"$output"; then fail "quorvel-bench 1: a blank move"; fi

[[ $failures -eq 0 ]] && echo "quorvel-bench command line: ok"
exit $((failures != 0))
