/*
 * Plays games of the strong search against itself and turns their quiet positions into training
 * records. A game starts with random plies, then repeats one cycle: test the rules, search,
 * perhaps record the position, test for an agreed result, make the move. GameEnd::DROPPED has two
 * meanings: from the end tests it says that the game goes on, in a finished outcome that its
 * records are thrown away. The search state is cleared once a game and shared by all its searches.
 */
#include "self_play.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "moves/legal_moves.h"
#include "search/draw_rules.h"
#include "search/score.h"

namespace {

// One colour of the chequerboard: bits 1, 3, 5, 7 of the lowest byte, bits 0, 2, 4, 6 of the next.
// Its user tests the mask and its complement alike.
constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAull;

// Plies from the start position: the game's counter started at 1 there.
int gamePly(const Board& board) { return board.moveCounter - 1; }

std::int16_t clampScore(std::int32_t score) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(score, -32767, 32767));
}

// Turns White's result into that of the side to move: -1 with Black to move becomes a win.
RecordResult resultFor(int whiteResult, std::uint8_t sideToMove) {
    const int own = sideToMove == WHITE ? whiteResult : -whiteResult;
    return own > 0 ? RESULT_WIN : own < 0 ? RESULT_LOSS : RESULT_DRAW;
}

} // namespace

// True for bare kings or a single minor piece; two knights, or knight and bishop, count as enough.
bool hasInsufficientMaterial(const Board& board) {
    const auto& p = board.pieceBitboards;
    if (p[WHITE_PAWN] | p[BLACK_PAWN] | p[WHITE_ROOK] | p[BLACK_ROOK] | p[WHITE_QUEEN] | p[BLACK_QUEEN]) return false;
    const Bitboard knights = p[WHITE_KNIGHT] | p[BLACK_KNIGHT];
    const Bitboard bishops = p[WHITE_BISHOP] | p[BLACK_BISHOP];
    if (std::popcount(knights | bishops) <= 1) return true;
    // Bishops alone, all on one colour of square, can never give mate.
    return knights == 0 && ((bishops & LIGHT_SQUARES) == 0 || (bishops & ~LIGHT_SQUARES) == 0);
}

// The empty move must be ruled out first, since the later tests index the board by its squares.
bool isQuietLabel(const Board& board, const Move& best, std::int32_t score) {
    if (best.isEmpty() || isMateScore(score) || board.isAttacked(board.sideToMove, KING)) return false;
    if (best.promotion != EMPTY) return false;
    const Piece target = board.squares[best.to];
    if (target != EMPTY && colorOf[target] != board.sideToMove) return false;
    // A pawn that changes file captures, en passant included.
    const Piece moved = board.squares[best.from];
    // The remainder by 6 drops the piece's colour. En passant needs this test because its target
    // square is empty.
    return !(moved % 6 == PAWN && fileOf[best.from] != fileOf[best.to]);
}

SelfPlayer::SelfPlayer(const SelfPlaySettings& given, std::uint64_t seed)
    : settings(given), random(seed), state(given.hashMegabytes) {}

bool SelfPlayer::playOpening(Board& board) {
    board.setStartPosition();
    // The extra ply varies who makes the first searched move: White after 8 plies, Black after 9.
    const int plies = settings.randomPlies + static_cast<int>(random() & 1);
    for (int i = 0; i < plies; ++i) {
        MoveIterator legal;
        generateLegalMoves(board, legal);
        if (legal.size == 0) return false;
        MoveBackup backup;
        board.doMove(legal.moves[random() % legal.size], backup);
    }
    // The loop tests only positions it moves from, so the last one is checked here.
    int ignored = 0;
    return gameEndByRule(board, ignored) == GameEnd::DROPPED;
}

GameEnd gameEndByRule(const Board& board, int& whiteResult) {
    whiteResult = 0;
    // No legal move first: a mate on the hundredth half-move is a mate.
    if (countLegalMoves(board) == 0) {
        if (!board.isAttacked(board.sideToMove, KING)) return GameEnd::STALEMATE;
        whiteResult = board.sideToMove == WHITE ? -1 : 1;
        return GameEnd::CHECKMATE;
    }
    if (board.halfMoveClock >= 100) return GameEnd::FIFTY_MOVES;
    if (isDrawByRule(board)) return GameEnd::REPETITION;
    if (hasInsufficientMaterial(board)) return GameEnd::MATERIAL;
    return GameEnd::DROPPED;
}

// The win streak is signed, positive for White: after 3, a winning score for Black gives min(3, 0)
// - 1 = -1, a fresh run.
GameEnd Adjudicator::afterSearch(Color sideToMove, std::int32_t score, int gamePly, int& whiteResult) {
    whiteResult = 0;
    const std::int32_t white = sideToMove == WHITE ? score : -score;
    if (white >= settings.winScore) winStreak = std::max(winStreak, 0) + 1;
    else if (white <= -settings.winScore) winStreak = std::min(winStreak, 0) - 1;
    else winStreak = 0;
    drawStreak = std::abs(score) <= settings.drawScore ? drawStreak + 1 : 0;
    if (std::abs(winStreak) >= settings.winPlies) {
        whiteResult = winStreak > 0 ? 1 : -1;
        return GameEnd::ADJUDICATED_WIN;
    }
    if (gamePly >= settings.drawFromPly && drawStreak >= settings.drawPlies) return GameEnd::ADJUDICATED_DRAW;
    return GameEnd::DROPPED;
}

GameOutcome SelfPlayer::playGame(std::vector<TrainingRecord>& records, const std::atomic<bool>& stop) {
    GameOutcome outcome;
    Board board;
    if (!playOpening(board)) return outcome;
    state.clear();

    SearchLimits limits;
    limits.softNodeLimit = settings.softNodes;
    // A hard limit below the soft one is raised to it.
    limits.nodeLimit = std::max(settings.hardNodes, settings.softNodes);

    // The vector may already hold other games' records; only those from here on are relabelled or
    // cut.
    const std::size_t firstRecord = records.size();
    Adjudicator adjudicator(settings);
    for (int ply = 0;; ++ply) {
        if (stop.load(std::memory_order_relaxed)) break;
        int whiteResult = 0;
        GameEnd end = gameEndByRule(board, whiteResult);
        if (end == GameEnd::DROPPED && gamePly(board) >= settings.maxPlies) end = GameEnd::LENGTH;
        if (end != GameEnd::DROPPED) {
            outcome.end = end;
            outcome.whiteResult = whiteResult;
            break;
        }

        searching.store(true);
        StrongSearch search(searching, state);
        search.uciOutput = false;
        // The label is the network's to learn, and the network sees no
        // fifty-move counter: the engine's search damps its values by it.
        search.fiftyMoveDamping = false;
        const std::int32_t score = search.iterate(board, limits);
        searching.store(false);
        outcome.nodes += search.nodes;
        const Move best = search.getBestMove();
        // Breaking here leaves the outcome DROPPED, so a lopsided opening yields no records.
        if (ply == 0 && std::abs(score) > settings.openingScoreLimit) break;

        // The draw is provisional and is overwritten once the result is known.
        if (isQuietLabel(board, best, score))
            records.push_back(packRecord(board, clampScore(score), RESULT_DRAW, gamePly(board) / 2 + 1));

        // Must precede doMove, as the score belongs to the side now to move.
        const GameEnd agreed = adjudicator.afterSearch(board.sideToMove, score, gamePly(board), whiteResult);
        if (agreed != GameEnd::DROPPED) {
            outcome.end = agreed;
            outcome.whiteResult = whiteResult;
            break;
        }

        MoveBackup backup;
        board.doMove(best, backup);
    }

    outcome.plies = gamePly(board);
    if (outcome.end == GameEnd::DROPPED) {
        records.resize(firstRecord);
        return outcome;
    }
    for (std::size_t i = firstRecord; i < records.size(); ++i)
        records[i].result = resultFor(outcome.whiteResult, records[i].sideToMove);
    return outcome;
}
