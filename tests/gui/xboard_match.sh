#!/usr/bin/env bash
# A short match in xboard, a real GUI with real clocks: Quorvel (a UCI
# engine, through xboard's -fUCI and polyglot) against Fairy-Max, on a
# virtual X display. xboard calls the flag of a side whose clock runs out.
# Fails when a game Quorvel did not win ended on time, by an illegal move, by
# a program that exited or with no result, or when fewer games were played
# than asked for.
#
#   tests/gui/xboard_match.sh [OUTPUT_DIR]     (default build/xboard-match)
#
# Environment: QUORVEL_BINARY (default build/release/quorvel), GAMES
# (default 4), TC (xboard -tc, default 0:02), INC (seconds, default 0.1).
# OUTPUT_DIR keeps the PGN, xboard's debug log and polyglot's log.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# Debian installs xboard, polyglot and fairymax in /usr/games.
export PATH=$PATH:/usr/games

out=${1:-build/xboard-match}
engine=$(realpath "${QUORVEL_BINARY:-build/release/quorvel}")
games=${GAMES:-4}
tc=${TC:-0:02}
inc=${INC:-0.1}

for tool in xboard polyglot fairymax xvfb-run; do
    command -v "$tool" >/dev/null || { echo "error: $tool is not installed" >&2; exit 1; }
done
[[ -x $engine ]] || { echo "error: no engine at $engine" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
pgn=$out/match.pgn

# Generous: a game at 2 s + 0.1 s per move rarely takes a minute. A hung
# xboard is killed and then shows as missing games.
limit=$((games * 90 + 30))

echo "xboard: $games games at $tc + ${inc}s, $engine against fairymax"
set +e
# The settings file keeps xboard away from ~/.xboardrc; without sounds it
# starts no player for every move.
timeout --kill-after=10 "$limit" \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    xboard \
        -fcp "$engine" -fUCI -fd "$out" \
        -adapterCommand "polyglot -noini -log true -lf $out/polyglot.log -ec \"%fcp\" -ed \"%fd\"" \
        -scp fairymax -sd "$out" \
        -matchGames "$games" -matchPause 500 \
        -tc "$tc" -inc "$inc" -autoCallFlag true -ponderNextMove false \
        -testClaims true -checkMates true -materialDraws true -trivialDraws true \
        -ruleMoves 51 -repeatsToDraw 3 \
        -saveGameFile "$pgn" -pgnExtendedInfo true \
        -popupExitMessage false -settingsFile "$out/xboardrc" -saveSettingsOnExit false \
        -soundProgram "" -soundMove "" \
        -debugMode true -nameOfDebugFile "$out/xboard.debug" \
        >"$out/xboard.out" 2>&1
rc=$?
set -e
cat "$out/xboard.out"
[[ $rc -eq 0 ]] || echo "xboard exited with status $rc (124: killed after ${limit}s)"
[[ -f $pgn ]] || { echo "FAIL: xboard wrote no PGN ($out/xboard.out)"; exit 1; }

# One line per game: the players, the result and the comment xboard gives
# as the reason, which stands just before the result at the end.
summary=$(awk '
    function flush() {
        if (result == "") return
        reason = ""
        if (match(text, /\{[^{}]*\}[ ]*(1-0|0-1|1\/2-1\/2|\*)[ ]*$/)) {
            reason = substr(text, RSTART + 1, RLENGTH)
            sub(/\}.*/, "", reason)
        }
        printf "%s\t%s\t%s\t%s\n", white, black, result, reason
        white = black = result = text = ""
    }
    /^\[White "/  { flush(); white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white); next }
    /^\[Black "/  { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black); next }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result); next }
    /^\[/ { next }
    { text = text " " $0 }
    END { flush() }
' "$pgn")

bad='on time|flag|illegal|invalid|forfeit|exit|unexpected|disconnect|crash|terminat|false'
played=0 failures=0
while IFS=$'\t' read -r white black result reason; do
    [[ -n $white ]] || continue
    played=$((played + 1))
    if [[ $white == Quorvel* ]]; then won=1-0
    elif [[ $black == Quorvel* ]]; then won=0-1
    else won=none
    fi
    verdict=ok
    if [[ $won == none ]]; then
        verdict="FAIL (Quorvel did not play)"
    elif [[ $result != "$won" ]] && { [[ $result == '*' ]] || grep -qiE "$bad" <<<"$reason"; }; then
        verdict="FAIL (Quorvel lost on time, by an illegal move, a crash or a disconnect)"
    fi
    [[ $verdict == ok ]] || failures=$((failures + 1))
    printf 'Game %d: %s - %s  %s  {%s}  %s\n' "$played" "$white" "$black" "$result" "$reason" "$verdict"
done <<<"$summary"

if [[ $played -lt $games ]]; then
    echo "FAIL: $played of $games games played (logs in $out)"
    exit 1
fi
if [[ $failures -ne 0 ]]; then
    echo "FAIL: $failures game(s) lost to a fault (logs in $out)"
    exit 1
fi
echo "All $played games ended regularly."
