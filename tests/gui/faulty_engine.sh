#!/usr/bin/env bash
# Quorvel with a fault from its FAULT_AFTER-th "go" on (default 4), so that
# the xboard match can be shown to catch it. FAULT is one of
#   crash    exit at once
#   stall    never answer (the clock runs out)
#   illegal  answer a move no piece can make
# QUORVEL_REAL is the engine that plays the moves before the fault.
set -uo pipefail

exec 3> >(exec "$QUORVEL_REAL")
goes=0
while IFS= read -r line; do
    if [[ $line == go* ]]; then
        goes=$((goes + 1))
        if ((goes >= ${FAULT_AFTER:-4})); then
            case $FAULT in
                crash) exit 1 ;;
                stall) continue ;;
                # a1 holds White's rook or an empty square this early.
                illegal) echo "bestmove a1h8"; continue ;;
            esac
        fi
    fi
    printf '%s\n' "$line" >&3
done
