#pragma once

// One self-play game of the strong search for the training data: random
// opening plies, then a search at a soft node limit each move, until the
// game ends or is adjudicated. The positions worth learning from come back
// as records with the game's result from their side to move's view.

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "search/search_agent.h"
#include "search/strong/search.h"
#include "training_record.h"

struct SelfPlaySettings {
    std::uint64_t softNodes = 5000;
    // Ends an iteration that runs far past the soft limit.
    std::uint64_t hardNodes = 50000;
    // A game opens with this many random legal plies, or one more (chosen
    // at random), so that both sides move first out of the random part.
    int randomPlies = 8;
    // An opening whose first searched score is beyond this is dropped: a
    // lopsided game teaches little and ends soon.
    int openingScoreLimit = 1000;
    std::int64_t hashMegabytes = 16;
    // A win is adjudicated when the side that leads is ahead by at least
    // winScore in this many successive searches, of both sides.
    int winScore = 2000;
    int winPlies = 4;
    // A draw is adjudicated from drawFromPly on, after drawPlies successive
    // searches within drawScore of 0.
    int drawFromPly = 120;
    int drawScore = 10;
    int drawPlies = 8;
    // A game still going after this many plies is scored a draw: neither
    // side could win by a margin in all that time.
    int maxPlies = 400;
};

enum class GameEnd {
    CHECKMATE,
    STALEMATE,
    REPETITION,
    FIFTY_MOVES,
    MATERIAL,
    ADJUDICATED_WIN,
    ADJUDICATED_DRAW,
    LENGTH,
    // The game was given up: its opening ended the game or was lopsided,
    // or a stop came; it has no records.
    DROPPED,
};

struct GameOutcome {
    GameEnd end = GameEnd::DROPPED;
    // From White's view: 1 White won, 0 drawn, -1 Black won.
    int whiteResult = 0;
    int plies = 0;
    std::uint64_t nodes = 0;
};

// True for the positions a game ends in by the rules that need no search:
// no legal move, a third occurrence, the fifty-move rule, or material with
// which no side can mate (bare kings, a single minor piece, or only bishops
// all on squares of one colour).
bool hasInsufficientMaterial(const Board& board);

// Kept: the side to move is not in check, the best move neither captures
// nor promotes, and the score is no mate.
bool isQuietLabel(const Board& board, const Move& best, std::int32_t score);

// The game's end by the rules in this position: no legal move (with White's
// result of a mate in `whiteResult`, else 0), the fifty-move rule, a third
// occurrence or material with which no side can mate; DROPPED while the
// game goes on.
GameEnd gameEndByRule(const Board& board, int& whiteResult);

// Adjudication by the searches' agreement, fed every search of the game in
// turn: a win once `winPlies` successive searches, both sides', give the
// same side `winScore` or more; a draw from `drawFromPly` on after
// `drawPlies` successive searches within `drawScore` of 0.
class Adjudicator {
public:
    explicit Adjudicator(const SelfPlaySettings& given) : settings(given) {}

    // The end the search of `score` (for the side to move, at game ply
    // `gamePly`) settles, with White's result; DROPPED while none.
    GameEnd afterSearch(Color sideToMove, std::int32_t score, int gamePly, int& whiteResult);

private:
    SelfPlaySettings settings;
    int winStreak = 0; // successive searches with White ahead (> 0) or behind (< 0) by winScore
    int drawStreak = 0;
};

class SelfPlayer {
public:
    SelfPlayer(const SelfPlaySettings& settings, std::uint64_t seed);

    // Plays one game and appends its records to `records` (nothing when the
    // game is dropped). `stop` set gives the game up at the next move.
    GameOutcome playGame(std::vector<TrainingRecord>& records, const std::atomic<bool>& stop);

private:
    // The start position and the random plies; false when they ended the game.
    bool playOpening(Board& board);
    SelfPlaySettings settings;
    std::mt19937_64 random;
    StrongState state;
    std::atomic<bool> searching{false};
};
