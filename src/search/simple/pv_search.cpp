#include "search/simple/pv_search.h"

#include <algorithm>

#include "core/clock.h"
#include "core/output.h"
#include "moves/move_legality.h"
#include "moves/staged_moves.h"
#include "search/draw_rules.h"
#include "search/root_answer.h"

namespace {

// Drops the moves of the list that the client did not name, keeping the order
// of the others.
void keepOnly(MoveIterator& list, const std::vector<Move>& wanted) {
    std::uint64_t kept = 0;
    for (std::uint64_t i = 0; i < list.size; ++i) {
        for (const Move& w : wanted) {
            if (list.moves[i].sameMove(w)) {
                list.moves[kept++] = list.moves[i];
                break;
            }
        }
    }
    list.size = kept;
}

} // namespace

SimplePVSearch::SimplePVSearch(SearchAgent& searchAgent) : agent(searchAgent) {}

void SimplePVSearch::setLimits(const SearchLimits& limits) {
    maxDepth = limits.maxDepth;
    depthLimited = limits.depthLimited;
    infinite = limits.infinite;
    timeLimit = limits.timeLimit;
    hardLimit = limits.hardLimit;
    nodeLimit = limits.nodeLimit;
    mateLimit = limits.mateLimit;
    underClock = limits.underClock;
    searchMoves = limits.searchMoves;
    ponder = limits.ponder;
}

void SimplePVSearch::search() { search(agent.searchBoard); }

void SimplePVSearch::search(const Board& position) {
    // 1. The search works on its own copy of the position.
    Board board = position;
    startTime = wallMicros();
    score = rootSearch(board);

    // 2. A ponder search answers only after "ponderhit" or "stop", an
    //    infinite one only when asked to stop, also when their iterations
    //    have run out; they sleep meanwhile.
    if (ponder) ponder->awaitEnd();
    if (infinite) agent.searching.wait(true);

    // 3. The flag is cleared before "bestmove", so that a "go" sent the moment
    //    the answer arrives is accepted.
    agent.searching.store(false);
    if (!bestMove.isEmpty()) {
        if (uciOutput) writeLine("bestmove " + moveToString(bestMove));
    } else {
        writeLine("bestmove (none)");
    }
    searchTime = static_cast<std::int32_t>(wallMillisSince(startTime));
}

bool SimplePVSearch::shouldStop() {
    if (stopped) return true;
    if (!agent.searching.load(std::memory_order_relaxed)) {
        stopped = true;
    } else if (ponder && ponder->waiting()) {
        // On the opponent's time no limit holds yet.
    } else if (nodeLimit != 0 && softLimitsArmed && nodes >= nodeLimit) {
        stopped = true;
    } else if ((hardLimit != 0 || (!depthLimited && softLimitsArmed)) && --testsUntilClockRead == 0) {
        testsUntilClockRead = CLOCK_READ_INTERVAL;
        const std::int64_t elapsed = wallMicros() - (ponder ? ponder->started() : startTime);
        stopped = (hardLimit != 0 && elapsed >= static_cast<std::int64_t>(hardLimit) * 1000) ||
                  (!depthLimited && softLimitsArmed && elapsed >= static_cast<std::int64_t>(timeLimit) * 1000);
    }
    return stopped;
}

void SimplePVSearch::store(const Board& board, std::int32_t s, std::int32_t depth, std::int32_t ply,
                           std::int32_t flag, const Move& move) {
    if (!stopped) agent.hashPut(board, s, depth, ply, flag, move);
}

void SimplePVSearch::writeIterationLines(std::int32_t depth, const PvLine& line) const {
    // Nodes and time are totals since the search began, as interfaces read them.
    const std::int64_t millis = wallMillisSince(startTime);
    const std::string d = std::to_string(depth);
    const std::string t = std::to_string(millis);
    const std::string n = std::to_string(nodes);
    const std::string p = std::to_string(nodes * 1000 / static_cast<std::uint64_t>(std::max<std::int64_t>(millis, 1)));
    writeLine("info depth " + d);
    writeLine("info depth " + d + " score " + scoreText(bestMove.score) + " time " + t + " nodes " + n + " nps " + p +
              " pv " + moveToString(bestMove) + pvToString(line));
    writeLine("info nodes " + n + " time " + t + " nps " + p + " hashfull " + std::to_string(agent.hashfull()));
}

std::int32_t SimplePVSearch::rootSearch(Board& board) {
    // 1. The root list is generated once and reordered after every iteration;
    //    "searchmoves" keeps only the moves it names.
    MoveIterator list;
    const Color side = board.sideToMove;
    board.generateCaptures(list, side);
    board.generateNonCaptures(list, side);
    if (!searchMoves.empty()) keepOnly(list, searchMoves);

    // 2. The first legal move in list order is the answer of last resort.
    bestMove = Move{NO_SQUARE, NO_SQUARE, EMPTY, -INFINITE_SCORE};
    firstLegalMove = EMPTY_MOVE;
    for (std::uint64_t i = 0; i < list.size && firstLegalMove.isEmpty(); ++i) {
        MoveBackup backup;
        if (board.doLegalMove(list.moves[i], backup)) {
            firstLegalMove = list.moves[i];
            board.undoMove(backup);
        }
    }
    nodes = 0;
    stopped = false;
    softLimitsArmed = false;

    // 3. Without a legal move the game is over: say how, and search nothing.
    if (firstLegalMove.isEmpty()) {
        const bool mated = board.isAttacked(side, KING);
        if (uciOutput) writeLine(mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
        return mated ? -INFINITE_SCORE : 0;
    }

    std::int64_t accumulated = 0;
    PvLine childLine;
    PvLine iterationPv;
    for (std::int32_t d = 1; d <= maxDepth; ++d) {
        // 4. Each iteration starts only while there is time and no stop
        //    request; the clock is read here, not left to the interval.
        testsUntilClockRead = 1;
        if (shouldStop()) break;
        const std::int64_t iterationStart = wallMicros();
        childLine.clear();
        iterationPv.clear();
        list.rewind();
        int legal = 0;
        bool accepted = false;
        std::int32_t best = -INFINITE_SCORE;

        // 5. Every root move gets the window (best, +infinity).
        while (list.hasNext() && !shouldStop()) {
            Move& move = list.next();
            ++nodes;
            MoveBackup backup;
            if (!board.doLegalMove(move, backup)) {
                move.score = -INFINITE_SCORE;
                continue;
            }
            ++legal;
            if (uciOutput && accumulated > 1000)
                writeLine("info currmove " + moveToString(move) + " currmovenumber " + std::to_string(legal));
            const std::int32_t s = -pvSearch(board, -INFINITE_SCORE, -best, d - 1, 0, childLine, true);
            move.score = s;
            board.undoMove(backup);
            // A result that arrives after the stop is never accepted: some
            // of its subtrees were cut short. One whose search saw no stop is
            // whole, however late it came.
            if (s > best && !stopped) {
                bestMove = Move{move.from, move.to, move.promotion, s};
                best = s;
                iterationPv = childLine;
                accepted = true;
            }
        }

        // 6. The sort is the root's only move ordering. An iteration that
        //    accepted no move has nothing true to report.
        list.sort();
        if (uciOutput && accepted) writeIterationLines(d, iterationPv);

        // 7. Under the clock a single legal move needs no deeper look; a mate
        //    within the asked number of moves ends a "go mate". Otherwise go
        //    on to the depth limit.
        if (stopped || (underClock && legal == 1)) break;
        if (mateLimit > 0 && accepted && bestMove.score > MATE_THRESHOLD && mateInMoves(bestMove.score) <= mateLimit)
            break;
        softLimitsArmed = true;
        accumulated += (wallMicros() - iterationStart) / 1000;
    }

    // 8. A first iteration cut off before any root move was searched to its
    //    end still answers with a legal move, and clients still read a score
    //    and a pv for it.
    const RootAnswer answer = rootAnswer(bestMove, firstLegalMove);
    if (!answer.searched) {
        bestMove = answer.move;
        bestMove.score = staticScoreOf(board, answer.move);
        if (uciOutput) writeIterationLines(1, PvLine{});
    }
    return bestMove.score;
}

std::int32_t SimplePVSearch::staticScoreOf(Board& board, const Move& move) {
    MoveBackup backup;
    board.doMove(move, backup);
    const std::int32_t s = -evaluator.evaluate(board);
    board.undoMove(backup);
    return s;
}

bool SimplePVSearch::isDraw(const Board& board) const { return isDrawByRule(board); }

std::int32_t SimplePVSearch::drawScore(const Board& board, std::int32_t ply) const { return ruleDrawScore(board, ply); }

std::int32_t SimplePVSearch::pvSearch(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t depth,
                                      std::int32_t ply, PvLine& pv, bool allowNull) {
    // 1. A node's line starts empty, so that a line left by a sibling is never
    //    shown after this node's move.
    pv.size = 0;
    PvLine localLine;

    // 2. Repetition and fifty-move draws.
    if (isDraw(board)) return drawScore(board, ply);

    // 3. Depth exhausted or asked to stop: answer with the capture search.
    if (depth <= 0 || shouldStop()) {
        const std::int32_t s = quiescence(board, alpha, beta, QUIESCENCE_DEPTH, localLine);
        store(board, s, depth, ply, LOWER_BOUND, EMPTY_MOVE);
        return s;
    }
    ++nodes;

    // 4. A table entry deep enough whose bound settles the window.
    if (const auto hit = agent.hashGet(board, ply)) {
        if (hit->depth >= depth &&
            (hit->flag == EXACT || (hit->flag == UPPER_BOUND && hit->score <= alpha) ||
             (hit->flag == LOWER_BOUND && hit->score >= beta)))
            return hit->score;
    }
    if (alpha >= beta) return alpha;

    // 5. Null move: give the opponent a free move; if we still reach beta, cut.
    const Color side = board.sideToMove;
    const bool inCheck = board.isAttacked(side, KING);
    if (!inCheck && beta <= MAX_NULL_BETA && (board.pieceBitboards[WHITE_PAWN] | board.pieceBitboards[BLACK_PAWN]) &&
        allowNull) {
        MoveBackup backup;
        board.doNullMove(backup);
        const std::int32_t s = -pvSearch(board, -beta, -beta + 1, depth - 1, ply + 1, localLine, false);
        board.undoNullMove(backup);
        if (s >= beta) {
            store(board, s, depth, ply, LOWER_BOUND, EMPTY_MOVE);
            return s;
        }
    }

    // 6. Captures first, then quiet moves, in generation order.
    StagedMoves list(board);

    // 7. The first move that raises alpha gets the full window, later ones a
    //    null window first and the full window only when they beat it.
    std::int32_t best = alpha;
    bool raised = false;
    int legal = 0;
    MoveLegality legality(board);
    while (list.hasNext() && !shouldStop()) {
        const Move& move = list.next();
        MoveBackup backup;
        if (!legality.allows(move)) continue;
        board.doMove(move, backup);
        std::int32_t s;
        if (!raised) {
            s = -pvSearch(board, -beta, -best, depth - 1, ply + 1, localLine, true);
        } else {
            s = -pvSearch(board, -best - 1, -best, depth - 1, ply + 1, localLine, true);
            if (s > best) s = -pvSearch(board, -beta, -best, depth - 1, ply + 1, localLine, true);
        }
        board.undoMove(backup);
        if (s >= beta) {
            store(board, s, depth, ply, LOWER_BOUND, move);
            return beta;
        }
        if (s > best) {
            updatePv(pv, move, localLine);
            raised = true;
            best = s;
        }
        ++legal;
    }

    // 8. Store the result; with no legal move it is mate or stalemate, unless
    //    the stop came before any move was searched: then nothing is known.
    if (legal > 0) {
        store(board, best, depth, ply, best > alpha ? EXACT : UPPER_BOUND, pv.size > 0 ? pv.moves[0] : EMPTY_MOVE);
        return best;
    }
    if (stopped) return alpha;
    return inCheck ? ply - INFINITE_SCORE : 0;
}

std::int32_t SimplePVSearch::quiescence(Board& board, std::int32_t alpha, std::int32_t beta, std::int32_t depth,
                                        PvLine& pv) {
    ++nodes;
    pv.size = 0;
    if (isDraw(board)) return 0;

    // Stand pat: the side to move may decline every capture.
    const std::int32_t e = evaluator.evaluate(board);
    if (e >= beta || depth == 0 || shouldStop()) return e;

    PvLine localLine;
    std::int32_t best = std::max(e, alpha);
    MoveIterator list;
    const Color side = board.sideToMove;
    board.generateCaptures(list, side);
    MoveLegality legality(board);
    while (list.hasNext() && !shouldStop()) {
        const Move& move = list.next();
        MoveBackup backup;
        if (!legality.allows(move)) continue;
        board.doMove(move, backup);
        const std::int32_t s = -quiescence(board, -beta, -best, depth - 1, localLine);
        board.undoMove(backup);
        if (s >= beta) {
            best = beta;
            break;
        }
        if (s > best) {
            updatePv(pv, move, localLine);
            best = s;
        }
    }
    return best;
}
