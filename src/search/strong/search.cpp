#include "search/strong/search.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/clock.h"
#include "core/output.h"
#include "moves/legal_moves.h"
#include "moves/move_legality.h"
#include "moves/move_validity.h"
#include "search/draw_rules.h"
#include "search/strong/move_picker.h"
#include "search/score.h"
#include "search/strong/threads.h"
#include "search/strong/see.h"
#include "search/strong/tunables.h"
#include "search/pv_line.h"
#include "search/strong/tablebases.h"

namespace {

// Wider than every score, so that a mate at the root's children lies inside
// the full window.
constexpr std::int32_t WINDOW_BOUND = INFINITE_SCORE + 1;

// A side mated at `ply` (the root is ply 0): the scale of score.h, where the
// mate on the root's first move is worth INFINITE_SCORE.
constexpr std::int32_t matedAt(std::int32_t ply) { return ply - 1 - INFINITE_SCORE; }

// Waking the helper threads costs the main search its core for a moment on
// a busy machine, and a search of a few milliseconds gains nothing from
// them: they join once the search has run this long.
constexpr std::int64_t HELPERS_AFTER_MILLIS = 20;

// Stop tests between two readings of the clock.
constexpr std::uint32_t CLOCK_READ_INTERVAL = 1024;

// Step constants, each beside the step that uses it in the node search (the
// margins, reductions and bonuses that the tuner changes are in tunables.h). The
// Elo figures at the steps are removal tests: the build without the step
// against the build with it, 64 or 96 games at 8 s + 0.08 s.
constexpr std::int32_t ASPIRATION_MIN_DEPTH = 5;
constexpr std::int32_t ASPIRATION_OPEN_DELTA = 500;
// Interfaces show a bound line as the score of the moment; in the first
// second of a search the next exact line follows too soon to be worth one.
constexpr std::int64_t BOUND_LINES_AFTER_MILLIS = 1000;
constexpr std::int32_t REVERSE_FUTILITY_DEPTH = 8;
constexpr std::int32_t NULL_MOVE_DEPTH = 3;
constexpr std::int32_t IIR_DEPTH = 4;
constexpr std::int32_t LMP_DEPTH = 8;
constexpr std::int32_t SEE_PRUNE_DEPTH = 6;
constexpr std::int32_t HISTORY_PRUNE_DEPTH = 3;
constexpr std::int32_t LMR_DEPTH = 3;
constexpr std::int32_t LMR_HISTORY_MAX = 2;
constexpr std::int32_t SINGULAR_DEPTH = 8;
constexpr std::int32_t SINGULAR_TABLE_DEPTH_SLACK = 3;
constexpr std::int32_t MAX_DOUBLE_EXTENSIONS = 6;

bool isNoisy(const Board& board, const Move& move) { return isCapture(board, move) || move.promotion != EMPTY; }

bool hasNonPawnMaterial(const Board& board, Color side) {
    return (board.pieceBitboards[pieceOf[side][KNIGHT]] | board.pieceBitboards[pieceOf[side][BISHOP]] |
            board.pieceBitboards[pieceOf[side][ROOK]] | board.pieceBitboards[pieceOf[side][QUEEN]]) != 0;
}

// Whether a table bound alone answers a window.
bool settles(const StrongProbe& hit, std::int32_t alpha, std::int32_t beta) {
    return hit.bound == BOUND_EXACT || (hit.bound == BOUND_LOWER && hit.score >= beta) ||
           (hit.bound == BOUND_UPPER && hit.score <= alpha);
}

StrongBound boundFor(std::int32_t best, std::int32_t originalAlpha, std::int32_t beta) {
    return best >= beta ? BOUND_LOWER : best > originalAlpha ? BOUND_EXACT : BOUND_UPPER;
}

static_assert(MAX_STRONG_DEPTH < MAX_PLY, "the deepest iteration must fit the search's stacks");
static_assert(MAX_PLY < ACCUMULATOR_PLIES, "the deepest line must fit the evaluation's accumulators");

} // namespace

StrongSearch::StrongSearch(std::atomic<bool>& flag, StrongState& learned)
    : StrongSearch(flag, *learned.table, *learned.history, learned.evaluator) {
    report = &learned.report;
}

StrongSearch::StrongSearch(std::atomic<bool>& flag, StrongTable& shared, SearchHistory& learned,
                           StrongEvaluator& evaluation)
    : searching(flag), table(shared), history(learned), evaluator(evaluation) {}

StrongSearch::~StrongSearch() {
    if (runningHelpers) runningHelpers->stopAndWait();
}

std::uint64_t StrongSearch::totalNodes() const { return runningHelpers ? nodes + runningHelpers->nodes() : nodes; }

std::uint64_t StrongSearch::totalTableHits() const {
    return runningHelpers ? tableHits + runningHelpers->tableHits() : tableHits;
}

std::int32_t StrongSearch::shownScore(std::int32_t score) const {
    if (!rootTableScore) return score;
    const std::int32_t verdict = *rootTableScore;
    // A mate or table result on the verdict's side carries it out and says more.
    if ((verdict > 0 && score > TABLE_WIN_THRESHOLD) || (verdict < 0 && score < -TABLE_WIN_THRESHOLD)) return score;
    return verdict;
}

bool StrongSearch::shouldStop() {
    if (publishedNodes) publishedNodes->store(nodes, std::memory_order_relaxed);
    if (publishedTableHits) publishedTableHits->store(tableHits, std::memory_order_relaxed);
    if (stopped) return true;
    // Every line of a multi-line search's first iteration is searched, in a
    // few milliseconds even with every move shown: each later set of lines
    // is completed from them.
    if (lineCount > 1 && completedDepth == 0 && !isHelper) return false;
    if (!searching.load(std::memory_order_relaxed)) {
        stopped = true;
    } else if (plan.ponder && plan.ponder->waiting()) {
        // On the opponent's time no limit holds yet.
    } else if (nodeLimit != 0 && completedDepth >= 1 && totalNodes() >= nodeLimit) {
        // A node limit never ends the first iteration: its answer must be searched.
        stopped = true;
    } else if (plan.timed && --testsUntilClockRead == 0) {
        testsUntilClockRead = CLOCK_READ_INTERVAL;
        stopped = wallMicros() - plan.startedAt(startTime) >= plan.hardMillis * 1000;
    }
    return stopped;
}

bool StrongSearch::isRepetition(const Board& board, std::int32_t ply) const {
    const int counter = board.moveCounter;
    // Only the entries the history ring still holds can be compared, and
    // none before the last capture or pawn move can equal the current key.
    const int oldest = std::max({1, counter - (KEY_HISTORY_SIZE - 1), counter - board.pliesSinceIrreversible});
    // The first position after the pawn move counts as the game counts it:
    // after a double step that no pawn could take its key differs from the
    // same position's later ones by the en passant term alone.
    const int afterPawnMove = counter - board.pliesSinceIrreversible;
    int repeats = 0;
    for (int i = counter - 2; i >= oldest; i -= 2) {
        // The position i stands at this ply of the line; a null move between
        // it and here makes any equality a false one.
        const int at = ply - (counter - i);
        if (at + 1 >= 0 && frames[at + 1].movedPiece == EMPTY) break;
        if (at >= 0 && frames[at].movedPiece == EMPTY) break;
        if (board.historyAt(i) != board.key && !(i == afterPawnMove && isAfterAnIdleDoubleStep(board))) continue;
        // Inside the tree a side that can repeat can repeat again: the first
        // recurrence is the draw. The game's own positions need the third.
        if (at > 0) return true;
        if (++repeats >= 2) return true;
    }
    return false;
}

StrongSearch::Progress StrongSearch::progress() const {
    const std::int64_t millis = wallMillisSince(startTime);
    const std::uint64_t searched = totalNodes();
    return Progress{searched, searched * 1000 / static_cast<std::uint64_t>(std::max<std::int64_t>(millis, 1)),
                    table.hashfull(), millis, totalTableHits()};
}

void StrongSearch::appendLine(std::string& text, const Progress& now, const Line& shown, const char* bound,
                              int line) const {
    text += "info depth ";
    text += std::to_string(shown.depth);
    text += " seldepth ";
    text += std::to_string(std::max(shown.seldepth, shown.depth));
    if (numberedLines) {
        text += " multipv ";
        text += std::to_string(line);
    }
    text += " score ";
    text += scoreText(shownScore(shown.score));
    text += bound;
    text += " nodes ";
    text += std::to_string(now.nodes);
    text += " nps ";
    text += std::to_string(now.nps);
    text += " hashfull ";
    text += std::to_string(now.hashfull);
    if (tablePieces > 0) {
        text += " tbhits ";
        text += std::to_string(now.tableHits);
    }
    text += " time ";
    text += std::to_string(now.millis);
    text += " pv";
    appendPv(text, shownPv(shown.pv));
    text += '\n';
}

void StrongSearch::writeIterationLine(std::int32_t depth, std::int32_t score, const char* bound, const PvLine& pv,
                                      int line) const {
    std::string local;
    std::string& text = report ? *report : local;
    text.clear();
    appendLine(text, progress(), Line{score, depth, seldepth, pv}, bound, line);
    writeLines(text);
}

void StrongSearch::writeLineSet(const Line* pending, const char* bound) const {
    const auto isShown = [&](const Move& move) {
        for (int k = 0; k < linesDone; ++k)
            if (lines[k].pv.moves[0].sameMove(move)) return true;
        return pending && pending->pv.moves[0].sameMove(move);
    };
    std::string local;
    std::string& text = report ? *report : local;
    text.clear();
    const Progress now = progress();
    int shown = 0;
    for (int k = 0; k < linesDone; ++k) appendLine(text, now, lines[k], "", ++shown);
    if (pending) appendLine(text, now, *pending, bound, ++shown);
    for (int k = 0; k < previousCount && shown < lineCount; ++k)
        if (!isShown(previousLines[k].pv.moves[0])) appendLine(text, now, previousLines[k], "", ++shown);
    // One write: a client reading as the lines come sees the whole set.
    writeLines(text);
}


PvLine StrongSearch::shownPv(const PvLine& pv) const {
    // The game ends at a third occurrence or the fiftieth move, and an
    // interface checks a line against the game: nothing is shown past it.
    Board board = rootBoard;
    PvLine shown;
    shown.size = 0;
    for (std::int32_t i = 0; i < pv.size; ++i) {
        MoveBackup backup;
        board.doMove(pv.moves[i], backup);
        shown.moves[shown.size++] = pv.moves[i];
        if (isGameDrawn(board)) break;
    }
    return shown;
}

Move StrongSearch::ponderMove() const {
    const PvLine shown = shownPv(bestPv);
    if (shown.size >= 2) return shown.moves[1];
    // A line of one move: the table's best reply, when it is legal there and
    // the game goes on.
    if (shown.size == 0 || !shown.moves[0].sameMove(bestMove)) return EMPTY_MOVE;
    Board board = rootBoard;
    MoveBackup backup;
    board.doMove(bestMove, backup);
    if (isGameDrawn(board)) return EMPTY_MOVE;
    const StrongProbe hit = table.probe(board.getKey(), 1);
    if (!hit.found || hit.move.isEmpty()) return EMPTY_MOVE;
    MoveIterator legal;
    generateLegalMoves(board, legal);
    for (std::uint64_t i = 0; i < legal.size; ++i)
        if (legal.moves[i].sameMove(hit.move)) return legal.moves[i];
    return EMPTY_MOVE;
}

void StrongSearch::writeBoundLine(std::int32_t depth, std::int32_t score, const char* bound, const PvLine& pv,
                                  int line) {
    // Only the first line's bounds are shown: they tell where the answer is
    // heading, and with several lines each costs a whole set.
    if (!uciOutput || line > 1 || wallMillisSince(startTime) < BOUND_LINES_AFTER_MILLIS) return;
    if (lineCount > 1) {
        const Line pending{score, depth, seldepth, pv};
        writeLineSet(&pending, bound);
    } else {
        writeIterationLine(depth, score, bound, pv, line);
    }
    // The last line before the answer must be an exact one.
    bestLineWritten = false;
}

void StrongSearch::search(const Board& position, const SearchLimits& limits) {
    iterate(position, limits);
    if (limits.limitStrength && !isHelper) answerAtStrength(limits.strengthMargin);
    // A ponder search answers only after "ponderhit" or "stop", an infinite
    // one only when asked to stop; they sleep meanwhile.
    if (limits.ponder) limits.ponder->awaitEnd();
    if (limits.infinite) searching.wait(true);
    // The flag is cleared before "bestmove", so that a "go" sent the moment
    // the answer arrives is accepted.
    searching.store(false);
    if (!uciOutput) return;
    if (bestMove.isEmpty()) {
        writeLine("bestmove (none)");
        return;
    }
    // Every answer follows a score line that names it; several lines are
    // written as a whole set, the answer's first.
    if (!bestLineWritten) {
        // A move the level chose below the best is named alone, as line 1.
        if (lineCount > 1 && !strengthAnswer)
            writeLineSet(nullptr, "");
        else
            writeIterationLine(bestDepth, bestScore, "", bestPv, 1);
    }
    // The move to think about on the opponent's time, when there is one.
    const Move reply = ponderMove();
    writeLine("bestmove " + moveToString(bestMove) + (reply.isEmpty() ? "" : " ponder " + moveToString(reply)));
}

std::int32_t StrongSearch::iterate(const Board& position, const SearchLimits& limits) {
    // 1. Own copy of the position; limits and counters for this search.
    Board board = position;
    rootBoard = position;
    evaluator.startSearch(board);
    startTime = wallMicros();
    // A helper searches until the main search stops it.
    plan = isHelper ? StrongTimePlan{} : planStrongTime(limits);
    nodeLimit = isHelper ? 0 : limits.nodeLimit;
    nodes = 0;
    tablePieces = probePieces(limits.tables);
    tableDepth = limits.tables.probeDepth;
    tableFiftyMoveRule = limits.tables.fiftyMoveRule;
    // The root's verdict is the main search's to show; its probes count once.
    rootTableScore = isHelper ? std::nullopt : limits.tableRootScore;
    tableHits = isHelper ? 0 : limits.tableRootProbes;
    stopped = false;
    completedDepth = 0;
    testsUntilClockRead = 1;
    if (!isHelper) table.newSearch();
    for (Frame& f : frames) f = Frame{0, EMPTY_MOVE, EMPTY};
    for (auto& k : history.killers) k[0] = k[1] = EMPTY_MOVE;

    // 2. The legal root moves, only those "searchmoves" names when it names a
    //    legal one, in the order the picker would try them: the table's move
    //    first, so that even an answer before the first iteration ends is
    //    the best guess at hand.
    MoveIterator legal;
    generateLegalMoves(board, legal);
    rootMoveCount = 0;
    const StrongProbe rootHit = table.probe(board.getKey(), 0);
    MovePicker order(board, rootHit.found ? rootHit.move : EMPTY_MOVE, history, 0, EMPTY_MOVE, Continuations{});
    for (Move m = order.next(); !m.isEmpty(); m = order.next()) {
        for (std::uint64_t i = 0; i < legal.size; ++i) {
            if (!legal.moves[i].sameMove(m)) continue;
            bool wanted = limits.searchMoves.empty();
            for (const Move& w : limits.searchMoves) wanted = wanted || w.sameMove(m);
            if (wanted) rootMoves[rootMoveCount++] = RootMove{legal.moves[i], -WINDOW_BOUND, 0};
            break;
        }
    }
    bestPv.clear();
    bestLineWritten = true;
    bestMove = EMPTY_MOVE;
    strengthLines.count = 0;
    strengthAnswer = false;
    // More lines than there are moves to search shows them all.
    lineCount = std::clamp(limits.multiPv, 1, std::max(rootMoveCount, 1));
    numberedLines = limits.multiPv > 1;
    linesDone = 0;
    previousCount = 0;

    // 3. Without a legal move the game is over: say how, and search nothing.
    if (rootMoveCount == 0) {
        const bool mated = board.isAttacked(board.sideToMove, KING);
        if (uciOutput)
            writeLine(std::string("info depth 0") + (numberedLines ? " multipv 1" : "") +
                      (mated ? " score mate 0" : " score cp 0"));
        bestScore = mated ? -INFINITE_SCORE : 0;
        return bestScore;
    }
    // The root's static evaluation, for the "improving" test two plies down.
    const bool rootInCheck = board.isAttacked(board.sideToMove, KING);
    const std::int32_t rootEval = evaluator.evaluateInSearch(board);
    frames[0].staticEval = rootInCheck ? matedAt(0) : correctedEval(board, dampedEval(board, rootEval));
    // The answer of last resort: the first move in that order, scored by the evaluation.
    bestMove = rootMoves[0].move;
    bestScore = dampedEval(board, rootEval);
    bestDepth = 1;
    bestPv.size = 1;
    bestPv.moves[0] = bestMove;
    bestLineWritten = false;

    const std::int32_t depthBound = std::min(limits.strongMaxDepth, MAX_STRONG_DEPTH);
    double bestMoveChanges = 0;
    std::int32_t previousScore = 0;
    PvLine pv;
    if (runningHelpers) runningHelpers->stopAndWait();
    runningHelpers = nullptr;
    for (rootDepth = firstDepth; rootDepth <= depthBound; ++rootDepth) {
        if (helpers && !runningHelpers && wallMillisSince(startTime) >= HELPERS_AFTER_MILLIS) {
            helpers->start(table, position, limits);
            runningHelpers = helpers;
        }
        seldepth = 0;
        linesDone = 0;
        for (int lineIndex = 0; lineIndex < lineCount && !stopped; ++lineIndex) {
            // 4. Aspiration: from depth 5 a window around the line's last
            //    score, widened on the side that fails until the score falls
            //    inside. Removing it: -55 +- 50 Elo. A side widened past any
            //    positional score is opened all the way, so that a mate is
            //    found in one more search rather than in a cascade of ever
            //    larger bounds.
            const bool lineKnown = lineIndex == 0 || lineIndex < previousCount;
            const std::int32_t lastScore = lineIndex == 0 ? bestScore : lineKnown ? previousLines[lineIndex].score : 0;
            std::int32_t delta = ASPIRATION_WINDOW;
            std::int32_t alpha = -WINDOW_BOUND;
            std::int32_t beta = WINDOW_BOUND;
            if (rootDepth >= ASPIRATION_MIN_DEPTH && lineKnown && !isMateScore(lastScore)) {
                alpha = std::max(lastScore - delta, -WINDOW_BOUND);
                beta = std::min(lastScore + delta, WINDOW_BOUND);
            }
            iterationBest = EMPTY_MOVE;
            std::int32_t score = 0;
            while (true) {
                score = rootSearch(board, rootDepth, alpha, beta, pv, lineIndex);
                // The move searched first keeps its place: the others go by the
                // size of their trees, a cheap measure of how close they came.
                std::stable_sort(rootMoves + lineIndex + 1, rootMoves + rootMoveCount,
                                 [](const RootMove& a, const RootMove& b) { return a.subtreeNodes > b.subtreeNodes; });
                if (stopped) break;
                if (score <= alpha) {
                    writeBoundLine(rootDepth, score, " upperbound", bestPv, lineIndex + 1);
                    beta = (alpha + beta) / 2;
                    alpha = delta > ASPIRATION_OPEN_DELTA ? -WINDOW_BOUND : std::max(score - delta, -WINDOW_BOUND);
                } else if (score >= beta) {
                    writeBoundLine(rootDepth, score, " lowerbound", pv, lineIndex + 1);
                    beta = delta > ASPIRATION_OPEN_DELTA ? WINDOW_BOUND : std::min(score + delta, WINDOW_BOUND);
                } else {
                    break;
                }
                delta += delta / 2;
            }

            // 5. A move whose search finished counts even when the stop cut
            //    the iteration short: it beat every move searched before it.
            //    So does one that failed high and whose search again was cut
            //    short: it was just shown to be better than the move before
            //    it. Only the first line answers: the later ones leave out
            //    the moves of the lines before them.
            if (lineIndex == 0 && !iterationBest.isEmpty()) {
                if (!iterationBest.sameMove(bestMove)) bestMoveChanges += 1;
                bestMove = iterationBest;
                bestScore = iterationScore;
                bestPv = iterationPv;
                bestDepth = rootDepth;
                bestLineWritten = false;
            }
            if (stopped) break;
            lines[lineIndex] = Line{score, rootDepth, seldepth, pv};
            linesDone = lineIndex + 1;
            sortLines();
            // Once the search runs long, a new first line is shown as soon as
            // it is found, with the rest of its set.
            if (lineIndex == 0 && lineCount > 1 && uciOutput &&
                wallMillisSince(startTime) >= BOUND_LINES_AFTER_MILLIS) {
                writeLineSet(nullptr, "");
                bestLineWritten = true;
            }
        }
        if (stopped) {
            // Cut in the middle of an iteration, a multi-line search answers
            // the best of its lines searched to the end at this depth, else
            // the first line's move that counts (step 5), else the last
            // iteration's; the lines not reached keep the last iteration's.
            if (lineCount > 1 && linesDone == 0 && bestDepth == rootDepth) {
                lines[0] = Line{bestScore, rootDepth, seldepth, bestPv};
                linesDone = 1;
            } else if (lineCount > 1 && linesDone > 1) {
                bestMove = rootMoves[0].move;
                bestScore = lines[0].score;
                bestPv = lines[0].pv;
                bestLineWritten = false;
            }
            break;
        }
        if (lineCount > 1) {
            // A later line may have scored above the first: the best one answers.
            if (!rootMoves[0].move.sameMove(bestMove)) bestMoveChanges += 1;
            bestMove = rootMoves[0].move;
            bestScore = lines[0].score;
            bestPv = lines[0].pv;
        }
        completedDepth = rootDepth;
        for (int k = 0; k < lineCount; ++k) lines[k].seldepth = seldepth;
        std::copy(lines, lines + lineCount, previousLines);
        previousCount = lineCount;
        if (limits.limitStrength) keepStrengthLines();
        // The root's own entry: a later search of this position (the next
        // "go" of an analysis, a missed ponder) tries this move first. It
        // keeps the evaluation as every node's entry does, before the
        // damping and the correction that a probe applies.
        table.store(board.getKey(), bestScore, rootInCheck ? 0 : rootEval, bestMove, rootDepth, BOUND_EXACT, 0);
        if (uciOutput) {
            writeLineSet(nullptr, "");
            bestLineWritten = true;
        }

        // 6. The ends of a search besides its limits: a single legal move
        //    under the clock, a mate within the asked number of moves, the
        //    soft node limit, the soft bound of the time plan.
        if (limits.underClock && rootMoveCount == 1) break;
        if (limits.mateLimit > 0 && bestScore > MATE_THRESHOLD && mateInMoves(bestScore) <= limits.mateLimit) break;
        if (limits.softNodeLimit != 0 && totalNodes() >= limits.softNodeLimit) break;
        if (plan.timed && !plan.fixed && !(plan.ponder && plan.ponder->waiting())) {
            const std::int32_t drop = rootDepth > 1 ? previousScore - bestScore : 0;
            const double scale = softBoundScale(bestMoveChanges, drop);
            const std::int64_t spent = wallMillisSince(plan.startedAt(startTime));
            if (static_cast<double>(spent) >= static_cast<double>(plan.softMillis) * scale) break;
        }
        bestMoveChanges *= 0.5;
        previousScore = bestScore;
    }
    // The helpers are only told: their stop is awaited after the answer.
    if (runningHelpers) runningHelpers->stop();
    return bestScore;
}

void StrongSearch::sortLines() {
    // Called as each line is added, the lines before it in order: the newest
    // moves up past those it beats, stable and without a buffer.
    for (int j = linesDone - 1; j > 0 && lines[j].score > lines[j - 1].score; --j) {
        std::swap(lines[j], lines[j - 1]);
        std::swap(rootMoves[j], rootMoves[j - 1]);
    }
}

std::int32_t StrongSearch::rootSearch(Board& board, std::int32_t depth, std::int32_t alpha, std::int32_t beta,
                                      PvLine& pv, int first) {
    PvLine childLine;
    std::int32_t best = -WINDOW_BOUND;
    pv.size = 0;
    for (int i = first; i < rootMoveCount; ++i) {
        RootMove& root = rootMoves[i];
        const std::uint64_t before = nodes;
        MoveBackup backup;
        frames[0].move = root.move;
        frames[0].movedPiece = board.squares[root.move.from];
        board.doMove(root.move, backup);
        evaluator.afterMove(board);
        ++nodes;
        const bool givesCheck = board.isAttacked(board.sideToMove, KING);
        const std::int32_t newDepth = depth - 1 + (givesCheck ? 1 : 0);
        std::int32_t s;
        if (i == first) {
            s = -search(board, -beta, -alpha, newDepth, 1, false, childLine);
        } else {
            s = -search(board, -alpha - 1, -alpha, newDepth, 1, true, childLine);
            if (s > alpha && s < beta && !stopped) {
                // Better than the best move so far: if the stop cuts the
                // search of its score short, it is still the better answer.
                // A search that ends below alpha refutes it.
                const Move previousBest = iterationBest;
                const std::int32_t previousScore = iterationScore;
                const PvLine previousPv = iterationPv;
                iterationBest = root.move;
                iterationScore = s;
                iterationPv.size = 1;
                iterationPv.moves[0] = root.move;
                s = -search(board, -beta, -alpha, newDepth, 1, false, childLine);
                if (!stopped && s <= alpha) {
                    iterationBest = previousBest;
                    iterationScore = previousScore;
                    iterationPv = previousPv;
                }
            }
        }
        board.undoMove(backup);
        evaluator.afterUndo();
        root.subtreeNodes = nodes - before;
        // A result that arrives after the stop is never accepted.
        if (stopped) break;
        if (s > best) {
            best = s;
            if (s > alpha) {
                updatePv(pv, root.move, childLine);
                iterationBest = root.move;
                iterationScore = s;
                iterationPv = pv;
                root.score = s;
                // The new best move is searched first next time.
                std::rotate(rootMoves + first, rootMoves + i, rootMoves + i + 1);
                alpha = s;
                if (s >= beta) break;
            }
        }
    }
    return best;
}

std::int32_t StrongSearch::dampedEval(const Board& board, std::int32_t raw) const {
    return fiftyMoveDamping ? evaluator.withFiftyMoveDamping(board, raw) : raw;
}

std::int32_t StrongSearch::correctedEval(const Board& board, std::int32_t raw) const {
    // A corrected evaluation is still no mate.
    // Nor a table win.
    return std::clamp(raw + history.correction.correction(board), -TABLE_WIN_THRESHOLD + 1, TABLE_WIN_THRESHOLD - 1);
}

Continuations StrongSearch::continuationsAt(std::int32_t ply) {
    const Frame& oneBack = frames[ply - 1];
    const Frame* twoBack = ply >= 2 ? &frames[ply - 2] : nullptr;
    return history.continuationsAfter(oneBack.movedPiece, oneBack.move.to, twoBack ? twoBack->movedPiece : EMPTY,
                                      twoBack ? twoBack->move.to : NO_SQUARE);
}

void StrongSearch::updateQuietHistory(const Board& board, int ply, const Move& best, const Move* tried,
                                      int triedCount, int depth, const Continuations& continuations) {
    const Color side = board.sideToMove;
    const std::int32_t bonus = historyBonus(depth);
    history.updateQuiet(side, board.squares[best.from], best, continuations, bonus);
    for (int i = 0; i < triedCount; ++i)
        if (!tried[i].sameMove(best))
            history.updateQuiet(side, board.squares[tried[i].from], tried[i], continuations, -bonus);
    history.addKiller(ply, best);
    const Frame& previous = frames[ply - 1];
    if (previous.movedPiece != EMPTY) history.counters[previous.movedPiece][previous.move.to] = best;
}

std::int32_t StrongSearch::search(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t depth,
                                  std::int32_t ply, bool cutNode, PvLine& pv) {
    const bool pvNode = beta - alpha > 1;
    pv.size = 0;

    // 1. Depth exhausted: the capture search answers.
    if (depth <= 0) return quiescence(board, alpha, beta, ply, pv);
    ++nodes;
    seldepth = std::max(seldepth, ply);

    // 2. Asked to stop: the answer is thrown away, any number will do.
    if (shouldStop()) return 0;

    // 3. Repetition and fifty-move draws; the deepest ply gives the evaluation.
    if (board.halfMoveClock > 99 || isRepetition(board, ply)) return ruleDrawScore(board, ply - 1);
    if (ply >= MAX_PLY) return dampedEval(board, evaluator.evaluateInSearch(board));

    // 4. Mate distance pruning: no line from here can beat a mate already
    //    found nearer the root.
    alpha = std::max(alpha, matedAt(ply));
    beta = std::min(beta, -matedAt(ply + 1));
    if (alpha >= beta) return alpha;

    // 5. The table: its move for ordering; its bound ends a node off the
    //    principal variation when it is deep enough.
    //    A singular test searches the node again without the table move:
    //    the entry speaks for the node with it, so it cuts nothing here.
    const Move excluded = frames[ply].excluded;
    const bool singularTest = !excluded.isEmpty();
    const Key key = board.getKey();
    const StrongProbe hit = table.probe(key, ply);
    const Move tableMove = hit.found ? hit.move : EMPTY_MOVE;
    if (hit.found && !singularTest && !pvNode && hit.depth >= depth && settles(hit, alpha, beta))
        return hit.score;

    // 5a. The endgame tables: right after a capture or a pawn move, without
    //     castling rights, their result ends the node. It is not stored:
    //     the table keeps the static evaluation, which a probe has not.
    if (tablePieces > 0 && !singularTest && depth >= tableDepth && board.halfMoveClock == 0 &&
        popCount(board.occupancy()) <= tablePieces) {
        TableResult result;
        if (probeResult(board, result)) {
            ++tableHits;
            return tableScore(result, ply, tableFiftyMoveRule);
        }
    }

    MoveLegality legality(board);
    const bool inCheck = legality.inCheck();
    const Color side = board.sideToMove;

    // 6. The static evaluation, damped by the fifty-move counter, corrected
    //    by what searches of this pawn structure found, and whether it
    //    improved on the side's last one. The table keeps the evaluation as
    //    it was, which the counter has no part in.
    std::int32_t rawEval = 0;
    std::int32_t dampedRaw = 0;
    std::int32_t eval;
    if (inCheck) {
        eval = matedAt(ply);
    } else {
        rawEval = hit.found ? hit.staticEval : evaluator.evaluateInSearch(board);
        dampedRaw = dampedEval(board, rawEval);
        eval = correctedEval(board, dampedRaw);
    }
    frames[ply].staticEval = eval;
    const std::int32_t lineDoubleExtensions = frames[ply - 1].doubleExtensions;
    frames[ply].doubleExtensions = lineDoubleExtensions;
    const bool improving = !inCheck && ply >= 2 && eval > frames[ply - 2].staticEval;
    // A table bound may say more than the evaluation.
    std::int32_t refined = eval;
    if (!inCheck && hit.found &&
        ((hit.bound == BOUND_LOWER && hit.score > eval) || (hit.bound == BOUND_UPPER && hit.score < eval)))
        refined = hit.score;

    // The pruning below would answer for the node with its table move, not
    // for the other moves a singular test asks about.
    if (!pvNode && !inCheck && !singularTest) {
        // 7. Reverse futility: far enough above beta near the leaves, the
        //    opponent cannot catch up. Removing it: -60 +- 71 Elo.
        if (depth <= REVERSE_FUTILITY_DEPTH && refined - REVERSE_FUTILITY_MARGIN * (depth - improving) >= beta &&
            !isMateScore(beta))
            return refined;

        // 8. Null move: a free move for the opponent, searched shallower; if it
        //    still fails high, so would a real move. Not in pawn endings,
        //    where passing may be the only thing that loses (zugzwang).
        //    Removing it: -95 +- 54 Elo.
        if (depth >= NULL_MOVE_DEPTH && refined >= beta && frames[ply - 1].movedPiece != EMPTY &&
            hasNonPawnMaterial(board, side) && !isMateScore(beta)) {
            const std::int32_t r =
                NULL_MOVE_BASE + depth / NULL_MOVE_DEPTH_DIVISOR + std::min(3, (refined - beta) / NULL_MOVE_EVAL_DIVISOR);
            MoveBackup backup;
            frames[ply].move = EMPTY_MOVE;
            frames[ply].movedPiece = EMPTY;
            board.doNullMove(backup);
            evaluator.afterMove(board);
            PvLine ignored;
            std::int32_t s = -search(board, -beta, -beta + 1, depth - 1 - r, ply + 1, !cutNode, ignored);
            board.undoNullMove(backup);
            evaluator.afterUndo();
            if (stopped) return 0;
            if (s >= beta) return isMateScore(s) ? beta : s;
        }
    }

    // ProbCut (a capture that beats beta by 150 in a search four plies
    // shallower cuts the node) scored -2 +- 37 over 202 games: not kept.

    // 9. Internal iterative reduction: without a table move the ordering is
    //    poor, so the node is searched a ply shallower. Removing it:
    //    +33 +- 60 and -11 +- 50 Elo, no clear loss either way.
    if (depth >= IIR_DEPTH && tableMove.isEmpty() && (pvNode || cutNode)) --depth;

    // 10. Singular extension: when the table says its move holds a lower
    //     bound and every other move, searched at half the depth, falls
    //     short of a margin below it, the table move alone holds the node
    //     and is searched a ply deeper (two off the principal variation when
    //     the others fall far short, a few times a line). If another move
    //     beats beta even so, two moves do and the node cuts (multi-cut).
    //     A table move that is not singular but whose bound beats beta is
    //     searched a ply shallower.
    std::int32_t tableMoveExtension = 0;
    if (!singularTest && depth >= SINGULAR_DEPTH && !tableMove.isEmpty() && (hit.bound & BOUND_LOWER) &&
        hit.depth >= depth - SINGULAR_TABLE_DEPTH_SLACK && !isMateScore(hit.score) && ply < 2 * rootDepth &&
        isPseudoLegal(board, tableMove) && legality.allows(tableMove)) {
        const std::int32_t singularBeta = hit.score - SINGULAR_MARGIN_PER_DEPTH * depth;
        PvLine ignored;
        frames[ply].excluded = tableMove;
        const std::int32_t s =
            search(board, singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode, ignored);
        frames[ply].excluded = EMPTY_MOVE;
        if (stopped) return 0;
        if (s < singularBeta) {
            tableMoveExtension = 1;
            if (!pvNode && s < singularBeta - DOUBLE_EXTENSION_MARGIN &&
                lineDoubleExtensions < MAX_DOUBLE_EXTENSIONS)
                tableMoveExtension = 2;
        } else if (s >= beta && !isMateScore(s)) {
            return s;
        } else if (hit.score >= beta) {
            tableMoveExtension = -1;
        }
    }

    // 11. The moves, best first.
    const Frame& previous = frames[ply - 1];
    const Move counterMove =
        previous.movedPiece != EMPTY ? history.counters[previous.movedPiece][previous.move.to] : EMPTY_MOVE;
    const Continuations continuations = continuationsAt(ply);
    MovePicker picker(board, tableMove, history, ply, counterMove, continuations);
    Move quietsTried[64];
    int quietCount = 0;
    int moveCount = 0;
    std::int32_t best = -WINDOW_BOUND;
    Move bestMoveHere = EMPTY_MOVE;
    const std::int32_t originalAlpha = alpha;
    PvLine childLine;
    for (Move move = picker.next(); !move.isEmpty(); move = picker.next()) {
        if (move.sameMove(excluded) || !legality.allows(move)) continue;
        const bool capture = isCapture(board, move);
        const bool quiet = !capture && move.promotion == EMPTY;
        const std::int32_t quietHistory =
            quiet ? history.quietScore(side, board.squares[move.from], move, continuations) : 0;
        ++moveCount;

        // 12. Pruning near the leaves once a move that avoids being mated is
        //     known: late quiet moves (move count; removing it: -118 +- 84
        //     Elo), quiet moves whose history says they rarely work, and
        //     exchanges that lose too much (-44 +- 71). Futility
        //     pruning of quiet moves (eval + 100 + 100 * depth <= alpha, to
        //     depth 8) was dropped: removing it gained +38 +- 57 and
        //     +11 +- 51; with the net, on the depth left after the reduction
        //     and only for quiet moves with a poor history, it lost
        //     -14 +- 31 over 200 games.
        if (!pvNode && !inCheck && best > -MATE_THRESHOLD) {
            if (quiet && depth <= LMP_DEPTH && quietCount >= (LMP_BASE + depth * depth) / (2 - improving)) {
                picker.skipQuiets();
                continue;
            }
            if (quiet && depth <= HISTORY_PRUNE_DEPTH && quietHistory < -HISTORY_PRUNE_MARGIN * depth &&
                !picker.isRefutation(move))
                continue;
            if (depth <= SEE_PRUNE_DEPTH &&
                !exchangeAtLeast(board, move, quiet ? -SEE_QUIET_MARGIN * depth * depth : -SEE_CAPTURE_MARGIN * depth))
                continue;
        }

        // A capture or promotion that loses material is reduced like a quiet
        // move; the exchange is judged on the board before the move.
        const bool reducible =
            depth >= LMR_DEPTH && moveCount > 1 && !inCheck && (quiet || !exchangeAtLeast(board, move, 0));

        MoveBackup backup;
        frames[ply].move = move;
        frames[ply].movedPiece = board.squares[move.from];
        board.doMove(move, backup);
        evaluator.afterMove(board);
        const bool givesCheck = board.isAttacked(board.sideToMove, KING);
        // 13. Check extension (removing it: 0 +- 61 Elo).
        std::int32_t extension = givesCheck && ply < 2 * rootDepth ? 1 : 0;
        if (tableMoveExtension != 0 && move.sameMove(tableMove))
            extension = tableMoveExtension > 0 ? std::max(extension, tableMoveExtension) : extension + tableMoveExtension;
        const std::int32_t newDepth = depth - 1 + extension;
        frames[ply].doubleExtensions = lineDoubleExtensions + (extension == 2 ? 1 : 0);

        std::int32_t s;
        if (moveCount == 1) {
            s = -search(board, -beta, -alpha, newDepth, ply + 1, !pvNode && !cutNode, childLine);
        } else {
            // 14. Late move reductions: later moves are searched shallower with
            //     a null window, less so in PV nodes, for killers, checks and
            //     moves with a good history; a fail high is searched again.
            //     Removing them: -163 +- 68 Elo.
            std::int32_t r = 0;
            if (reducible) {
                r = lateMoveReductions[std::min(depth, 63)][std::min(moveCount, 63)];
                if (pvNode) --r;
                if (picker.isRefutation(move)) --r;
                if (givesCheck) --r;
                if (cutNode) ++r;
                if (!improving) ++r;
                if (quiet) r -= std::clamp(quietHistory / LMR_HISTORY_DIVISOR, -LMR_HISTORY_MAX, LMR_HISTORY_MAX);
                r = std::clamp(r, 0, newDepth - 1);
            }
            s = -search(board, -alpha - 1, -alpha, newDepth - r, ply + 1, true, childLine);
            if (r > 0 && s > alpha) s = -search(board, -alpha - 1, -alpha, newDepth, ply + 1, !cutNode, childLine);
            if (pvNode && s > alpha && s < beta)
                s = -search(board, -beta, -alpha, newDepth, ply + 1, false, childLine);
        }
        board.undoMove(backup);
        evaluator.afterUndo();
        if (stopped) return 0;

        if (s > best) {
            best = s;
            if (s > alpha) {
                bestMoveHere = move;
                alpha = s;
                if (pvNode) updatePv(pv, move, childLine);
                if (s >= beta) {
                    // 15. A quiet move that cuts is remembered; the quiet moves
                    //     tried before it lose history.
                    if (quiet) updateQuietHistory(board, ply, move, quietsTried, quietCount, depth, continuations);
                    break;
                }
            }
        }
        if (quiet && quietCount < 64) quietsTried[quietCount++] = move;
    }

    // 16. No legal move: mate or stalemate.
    //     A singular test without another move has found nothing better
    //     than the table move: it fails low.
    if (moveCount == 0) return singularTest ? alpha : inCheck ? matedAt(ply) : 0;

    // The table's entry speaks for the node with every move: a singular
    // test, which lacks one, leaves it (and the correction) as they are.
    if (singularTest) return best;

    // 17. The evaluation learns from a quiet result that says which way it
    //     was off: not a fail high below it, not a fail low above it. A
    //     capture's score is the exchange's, not the position's.
    const StrongBound bound = boundFor(best, originalAlpha, beta);
    if (!inCheck && !isMateScore(best) && (bestMoveHere.isEmpty() || !isNoisy(board, bestMoveHere)) &&
        !(bound == BOUND_LOWER && best <= eval) && !(bound == BOUND_UPPER && best >= eval))
        history.correction.update(board, best - dampedRaw, depth);

    table.store(key, best, inCheck ? 0 : rawEval, bestMoveHere, depth, bound, ply);
    return best;
}

std::int32_t StrongSearch::quiescence(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t ply,
                                      PvLine& pv) {
    ++nodes;
    pv.size = 0;
    seldepth = std::max(seldepth, ply);
    if (shouldStop()) return 0;
    if (board.halfMoveClock > 99 || isRepetition(board, ply)) return ruleDrawScore(board, ply - 1);
    if (ply >= MAX_PLY) return dampedEval(board, evaluator.evaluateInSearch(board));

    const bool pvNode = beta - alpha > 1;
    const Key key = board.getKey();
    const StrongProbe hit = table.probe(key, ply);
    if (hit.found && !pvNode && settles(hit, alpha, beta)) return hit.score;

    MoveLegality legality(board);
    const bool inCheck = legality.inCheck();

    // Stand pat: out of check the side to move may decline every capture.
    std::int32_t best = matedAt(ply);
    std::int32_t rawEval = 0;
    std::int32_t eval = 0;
    if (!inCheck) {
        rawEval = hit.found ? hit.staticEval : evaluator.evaluateInSearch(board);
        eval = correctedEval(board, dampedEval(board, rawEval));
        best = eval;
        if (best >= beta) return best;
        alpha = std::max(alpha, best);
    }
    const std::int32_t originalAlpha = alpha;

    // Captures that do not lose material; every move when in check.
    MovePicker picker(board, hit.found ? hit.move : EMPTY_MOVE, history, inCheck);
    PvLine childLine;
    Move bestMoveHere = EMPTY_MOVE;
    int moveCount = 0;
    for (Move move = picker.next(); !move.isEmpty(); move = picker.next()) {
        if (!legality.allows(move)) continue;
        ++moveCount;
        // Delta pruning: a capture that cannot lift the score to alpha even
        // with a margin is not tried.
        if (!inCheck && move.promotion == EMPTY) {
            const Piece victim = board.squares[move.to];
            const std::int32_t gain = victim == EMPTY ? SEE_VALUES[PAWN] : SEE_VALUES[victim % 6];
            if (eval + gain + DELTA_MARGIN <= alpha) continue;
        }
        MoveBackup backup;
        frames[ply].move = move;
        frames[ply].movedPiece = board.squares[move.from];
        board.doMove(move, backup);
        evaluator.afterMove(board);
        const std::int32_t s = -quiescence(board, -beta, -alpha, ply + 1, childLine);
        board.undoMove(backup);
        evaluator.afterUndo();
        if (stopped) return 0;
        if (s > best) {
            best = s;
            if (s > alpha) {
                bestMoveHere = move;
                alpha = s;
                if (pvNode) updatePv(pv, move, childLine);
                if (s >= beta) break;
            }
        }
    }
    if (inCheck && moveCount == 0) return matedAt(ply);

    table.store(key, best, inCheck ? 0 : rawEval, bestMoveHere, 0, boundFor(best, originalAlpha, beta), ply);
    return best;
}

void StrongSearch::keepStrengthLines() {
    strengthLines.count = std::min(lineCount, StrengthCandidates::CAPACITY);
    for (int k = 0; k < strengthLines.count; ++k)
        strengthLines.lines[k] = StrengthCandidates::Line{rootMoves[k].move, lines[k].score, lines[k].pv};
}

void StrongSearch::answerAtStrength(std::int32_t margin) {
    // Only the lines of a complete iteration are drawn from, and only while
    // its best line is still the answer: a later iteration cut short may
    // have found a better move, which then stands.
    if (strengthLines.count < 2 || !strengthLines.lines[0].move.sameMove(bestMove)) return;
    const Color opponent = rootBoard.sideToMove == WHITE ? BLACK : WHITE;
    const bool bareKing =
        rootBoard.colorBitboards[opponent] == rootBoard.pieceBitboards[pieceOf[opponent][KING]];
    const int k = chooseStrengthLine(strengthLines, margin, bareKing, strengthRandom());
    if (k == 0) return;
    const StrengthCandidates::Line& chosen = strengthLines.lines[k];
    bestMove = chosen.move;
    bestScore = chosen.score;
    bestPv = chosen.pv;
    bestDepth = completedDepth;
    bestLineWritten = false;
    strengthAnswer = true;
}
