#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "eval/classic/masks.h"
#include "eval/classic/pawn_table.h"
#include "eval/strong_evaluator.h"
#include "test_support.h"

namespace {

using test::fromFen;
using test::mirrored;
using test::squareSet;

TEST(StrongEvaluatorMirror, MirrorsTheFenText) {
    EXPECT_EQ(mirrored("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq - 0 1"),
              "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b Qk - 0 1");
    EXPECT_EQ(mirrored("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
              "rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
}

// Varied positions: openings, middlegames with attacks on the king,
// endgames with passed pawns, drawish and mating material.
const char* const varied[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r2q1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/R2Q1RK1 w - - 2 10",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "6k1/6p1/P6p/r1N5/5p2/7P/1b3PP1/4R1K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/3k4/8/8/1P6/4K3 b - - 0 1",
    "8/8/4k3/8/2BN4/8/8/4K3 w - - 0 1",
    "8/8/8/8/8/2k5/8/R3K3 w - - 0 1",
    "8/5b2/3k4/2p5/2P5/3K4/4B3/8 w - - 0 1",
    "6k1/5p1p/6p1/8/8/8/q4PPP/1R4K1 b - - 0 1",
    "2kr3r/ppp2ppp/2n5/3q4/8/2P2N2/P4PPP/R2QR1K1 w - - 0 15",
};

TEST(StrongEvaluatorMirror, AColourMirroredTwinScoresTheSameForTheSideToMove) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    for (const char* fen : varied) {
        const std::string twin = mirrored(fen);
        EXPECT_EQ(evaluator->evaluate(fromFen(fen)), evaluator->evaluate(fromFen(twin))) << fen << "\n" << twin;
    }
}

// A FEN may put pawns on the first or last rank; the terms that look at the
// square ahead of a pawn must stay on the board (the sanitizer builds check).
TEST(StrongEvaluatorMirror, PawnsOnTheirLastRankStayOnTheBoard) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    for (const char* fen : {"4kP2/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4Kp2 w - - 0 1",
                            "1P2k3/8/8/8/8/8/8/2p1K3 b - - 0 1", "p3k3/8/8/8/8/8/8/P3K3 w - - 0 1"}) {
        const std::string twin = mirrored(fen);
        EXPECT_EQ(evaluator->evaluate(fromFen(fen)), evaluator->evaluate(fromFen(twin))) << fen << "\n" << twin;
    }
}

// Every position within two plies of the perft positions: a sign slip in
// any term shows in some of them.
TEST(StrongEvaluatorMirror, TwinsScoreTheSameOnEveryPositionOfPerftTrees) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    for (const std::string& fen : test::perftPositions()) {
        Board board = fromFen(fen);
        test::forEachPositionWithin(board, 2, [&](const Board& position) {
            const std::string text = position.toFen();
            ASSERT_EQ(evaluator->evaluate(position), evaluator->evaluate(fromFen(mirrored(text)))) << text;
        });
    }
}

// A cached pawn entry must give what a fresh computation gives, whatever the
// table held before.
TEST(StrongEvaluatorPawnTable, CachedScoresEqualFreshOnes) {
    auto warm = std::make_unique<StrongEvaluator>();
    auto fresh = std::make_unique<StrongEvaluator>();
    for (const std::string& fen : test::perftPositions()) {
        Board board = fromFen(fen);
        test::forEachPositionWithin(board, 2, [&](const Board& position) {
            const std::int32_t cached = warm->evaluate(position);
            fresh->clear();
            ASSERT_EQ(cached, fresh->evaluate(position)) << position.toFen();
        });
    }
}

TEST(StrongEvaluatorPawnTable, ProbeFindsTheStructureAndItsShelterFollowsTheKing) {
    auto table = std::make_unique<PawnTable>();
    const Bitboard white = squareSet({"f2", "g2", "h2"});
    const Bitboard black = squareSet({"f7", "g7", "h7"});
    PawnEntry& entry = table->probe(white, black);
    EXPECT_EQ(entry.pawns[WHITE], white);
    EXPECT_EQ(entry.pawns[BLACK], black);
    EXPECT_EQ(&table->probe(white, black), &entry);
    const std::int32_t sheltered = PawnTable::shelter(entry, WHITE, test::square("g1"), 0);
    const std::int32_t exposed = PawnTable::shelter(entry, WHITE, test::square("b1"), 0);
    EXPECT_GT(sheltered, exposed);
    // The castling right counts the castled king's shelter.
    EXPECT_EQ(PawnTable::shelter(entry, WHITE, test::square("e1"), KING_SIDE), sheltered);
    EXPECT_EQ(PawnTable::shelter(entry, WHITE, test::square("b1"), 0), exposed);
}

struct PassedCase {
    const char* white;
    const char* black;
    std::initializer_list<const char*> passed;
};

TEST(StrongEvaluatorPawnTable, PassedPawns) {
    const PassedCase cases[] = {
        // An enemy pawn on the file or a neighbouring one ahead stops it.
        {"e4", "d5", {}},
        {"e4", "c5", {"e4", "c5"}},
        {"e4", "e3", {"e4", "e3"}}, // past each other
        {"a5 c5", "a6", {"c5"}},
        // The rear pawn of a doubled pair is not counted.
        {"c4 c5", "", {"c5"}},
        // Side by side, neither is ahead of the other.
        {"h7", "g7", {"h7", "g7"}},
    };
    for (const PassedCase& c : cases) {
        auto split = [](const char* names) {
            Bitboard set = 0;
            std::istringstream in(names);
            for (std::string name; in >> name;) set |= squareBits[test::square(name)];
            return set;
        };
        const PawnEntry entry = computePawnEntry(split(c.white), split(c.black));
        EXPECT_EQ(entry.passed, squareSet(c.passed)) << c.white << " / " << c.black;
    }
}

TEST(StrongEvaluatorPawnTable, StructureTermsHaveTheirSigns) {
    auto terms = [](std::initializer_list<const char*> white) {
        const PawnEntry entry = computePawnEntry(squareSet(white), squareSet({"a7", "h7"}));
        return entry.score.mg + entry.score.eg;
    };
    // Connected beats isolated, and undoubled beats doubled.
    EXPECT_GT(terms({"d4", "e4"}), terms({"b4", "e4"}));
    EXPECT_GT(terms({"d3", "e4"}), terms({"b3", "e4"}));
    EXPECT_GT(terms({"d4", "e4"}), terms({"e3", "e4"}));
    // d3 behind its neighbour e4, its stop square held by Black's c5 pawn, is backward.
    const PawnEntry backward = computePawnEntry(squareSet({"d3", "e4"}), squareSet({"a7", "c5", "h7"}));
    const PawnEntry supported = computePawnEntry(squareSet({"d4", "e3"}), squareSet({"a7", "c5", "h7"}));
    EXPECT_GT(supported.score.mg, backward.score.mg);
}

struct DrawCase {
    const char* name;
    const char* fen;
};

TEST(StrongEvaluatorEndgame, DrawnMaterialScoresNearZero) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    const DrawCase cases[] = {
        {"KK", "8/8/3k4/8/8/4K3/8/8 w - - 0 1"},
        {"KNK", "8/8/3k4/8/8/4K3/5N2/8 w - - 0 1"},
        {"KBK", "8/8/3k4/8/8/4K3/5B2/8 b - - 0 1"},
        {"KNNK", "8/8/3k4/8/8/4K3/3N1N2/8 w - - 0 1"},
        {"KBKN", "8/8/3k1n2/8/8/4K3/5B2/8 w - - 0 1"},
        {"KNKP", "8/8/3k4/8/3p4/4K3/5N2/8 w - - 0 1"},
    };
    for (const DrawCase& c : cases) {
        EXPECT_LE(std::abs(evaluator->evaluate(fromFen(c.fen))), 10) << c.name;
        EXPECT_LE(std::abs(evaluator->evaluate(fromFen(mirrored(c.fen)))), 10) << c.name;
    }
}

struct KnownDrawCase {
    const char* name;
    const char* fen;
    bool drawn; // else White, to move, is ahead
};

// Endings no side can win whatever it plays score exactly 0, and so do their
// twins; their near misses keep the side ahead's edge.
TEST(StrongEvaluatorEndgame, KnownDrawsScoreZeroAndTheirNearMissesDoNot) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    const KnownDrawCase cases[] = {
        // Bishops that all stand on light squares never take the dark
        // neighbours of a king, whoever has them.
        {"two light bishops", "8/8/8/4k3/8/8/8/KB1B4 w - - 0 1", true},
        {"three light bishops", "8/8/8/4k3/8/8/2B5/KB1B4 b - - 0 1", true},
        {"light bishops against a light bishop", "8/8/4b3/4k3/8/8/8/KB1B4 w - - 0 1", true},
        {"bishops of both colours", "8/8/8/4k3/8/8/8/KBB5 w - - 0 1", false},
        {"light bishops and a pawn", "8/8/8/4k3/8/8/4P3/KB1B4 w - - 0 1", false},
        {"light bishops against a knight", "8/8/8/4k3/8/5n2/8/KB1B4 w - - 0 1", false},
        // Rook pawns and bishops of the other colour than the promotion
        // square, the bare king in the corner or beside it.
        {"wrong bishop, king in the corner", "7k/8/8/8/8/8/7P/KB6 w - - 0 1", true},
        {"wrong bishop, king beside the corner", "8/6k1/8/8/8/8/7P/KB6 w - - 0 1", true},
        {"wrong bishop, a-pawn", "k7/8/8/8/8/8/P7/K1B5 b - - 0 1", true},
        {"wrong bishop, two pawns", "7k/8/8/8/8/7P/7P/KB6 w - - 0 1", true},
        {"rook pawn alone", "7k/8/8/8/8/8/7P/K7 w - - 0 1", true},
        {"wrong bishop, pawn on the seventh", "7k/7P/8/8/8/8/8/KB6 b - - 0 1", true},
        {"the promotion square's bishop", "7k/8/8/8/8/8/7P/K1B5 w - - 0 1", false},
        {"wrong bishop, knight pawn", "7k/8/8/8/8/8/6P1/KB6 w - - 0 1", false},
        {"wrong bishop, pawns on both rook files", "7k/8/8/8/8/8/P6P/KB6 w - - 0 1", false},
        {"wrong bishop, king far from the corner", "8/8/8/8/8/2k5/7P/KB6 w - - 0 1", false},
        // Two steps away: it steps in now, or after any move of the attacker,
        // unless the attacker can bar the one way in (Kh6 takes g7 from f6).
        {"wrong bishop, king steps in", "8/8/5k2/8/8/8/7P/KB6 b - - 0 1", true},
        {"wrong bishop, nothing bars the step", "8/8/5k2/8/8/8/7P/KB6 w - - 0 1", true},
        {"wrong bishop, the attacker bars the step", "8/8/5k2/7K/8/8/7P/1B6 w - - 0 1", false},
    };
    for (const KnownDrawCase& c : cases) {
        // The twin has Black ahead and to move: the same sign.
        for (const std::string& fen : {std::string(c.fen), mirrored(c.fen)}) {
            const std::int32_t score = evaluator->evaluate(fromFen(fen));
            if (c.drawn) EXPECT_EQ(score, 0) << c.name << ": " << fen;
            else EXPECT_GT(score, 0) << c.name << ": " << fen;
        }
    }
}

TEST(StrongEvaluatorEndgame, LittleMaterialWithoutPawnsIsScaledDown) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    // A rook against a minor piece: a draw most of the time.
    const std::int32_t rookAgainstBishop = evaluator->evaluate(fromFen("8/8/3k1b2/8/8/4K3/5R2/8 w - - 0 1"));
    const std::int32_t rookAgainstPawn = evaluator->evaluate(fromFen("8/8/3k1p2/8/8/4K3/5R2/8 w - - 0 1"));
    EXPECT_GT(rookAgainstBishop, 0);
    EXPECT_LT(rookAgainstBishop, 100);
    EXPECT_GT(rookAgainstPawn, 250);
}

TEST(StrongEvaluatorEndgame, OppositeBishopsAreScaledDown) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    // The same pawns, a pawn up; only the colour of Black's bishop differs.
    const std::int32_t opposite = evaluator->evaluate(fromFen("8/4k3/1p2pbp1/8/1P2P1P1/4K2P/4B3/8 w - - 0 1"));
    const std::int32_t same = evaluator->evaluate(fromFen("8/4kb2/1p2p1p1/8/1P2P1P1/4K2P/4B3/8 w - - 0 1"));
    EXPECT_GT(opposite, 0);
    EXPECT_LT(opposite * 3, same * 2);
}

struct LoneKingCase {
    const char* name;
    const char* centre; // the bare king in the centre
    const char* edge;   // on the edge
    const char* corner; // in the mating corner
};

TEST(StrongEvaluatorEndgame, ABareKingScoresWorseOnTheEdgeAndInTheCorner) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    const LoneKingCase cases[] = {
        {"KQK", "8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", "8/8/8/8/k7/8/8/Q3K3 b - - 0 1", "7k/8/8/8/8/8/8/Q3K3 w - - 0 1"},
        {"KRK", "8/8/8/4k3/8/8/8/R3K3 b - - 0 1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "k7/8/8/8/8/8/8/4K2R w - - 0 1"},
        // A dark-squared bishop mates on a1 or h8, not on a8 or h1; the wrong
        // corner stands for the edge.
        {"KBNK", "8/8/8/3k4/8/8/8/2B1KN2 w - - 0 1", "k7/8/8/8/8/8/8/2B1KN2 w - - 0 1",
         "7k/8/8/8/8/8/8/2B1KN2 w - - 0 1"},
    };
    for (const LoneKingCase& c : cases) {
        // Scores for the strong side, whoever is to move.
        auto strong = [&](const char* fen) {
            const Board board = fromFen(fen);
            const std::int32_t score = evaluator->evaluate(board);
            return board.sideToMove == WHITE ? score : -score;
        };
        EXPECT_GT(strong(c.centre), 400) << c.name;
        EXPECT_GT(strong(c.edge), strong(c.centre)) << c.name;
        EXPECT_GT(strong(c.corner), strong(c.edge)) << c.name;
    }
}

// A position with White's king, bishop and knight on the squares named and
// Black's bare king, Black to move.
Board bishopAndKnightAgainst(const char* blackKing, const char* king, const char* bishop, const char* knight) {
    char squares[64] = {};
    squares[test::square(blackKing)] = 'k';
    squares[test::square(king)] = 'K';
    squares[test::square(bishop)] = 'B';
    squares[test::square(knight)] = 'N';
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char piece = squares[rank * 8 + file];
            if (!piece) {
                ++empty;
                continue;
            }
            if (empty) placement += static_cast<char>('0' + empty);
            empty = 0;
            placement += piece;
        }
        if (empty) placement += static_cast<char>('0' + empty);
        if (rank) placement += '/';
    }
    return fromFen(placement + " b - - 0 1");
}

// Bishop and knight mate only in a corner of the bishop's colour. With the
// attacking pieces each as far from every square of the a-file, each step of
// the bare king from the wrong corner toward the right one must score more
// for the attacker, or the defender would have a square to hold on the way.
TEST(StrongEvaluatorEndgame, BishopAndKnightDriveTheBareKingAlongTheEdgeToTheRightCorner) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    struct EdgeWalk {
        const char* bishop;
        const char* path[8]; // from the wrong corner to the right one
    };
    const EdgeWalk walks[] = {
        {"e3", {"a8", "a7", "a6", "a5", "a4", "a3", "a2", "a1"}}, // dark: a1 and h8
        {"d3", {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}}, // light: a8 and h1
    };
    for (const EdgeWalk& w : walks)
        for (int step = 1; step < 8; ++step) {
            const auto attacker = [&](const char* bareKing) {
                return -evaluator->evaluate(bishopAndKnightAgainst(bareKing, "e4", w.bishop, "e5"));
            };
            EXPECT_GT(attacker(w.path[step]), attacker(w.path[step - 1])) << w.bishop << ": " << w.path[step];
        }
}

TEST(StrongEvaluatorTerms, APawnNoKingCanCatchScoresMoreThanOneItCan) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    const std::int32_t runs = evaluator->evaluate(fromFen("7k/8/1P6/8/8/8/8/K7 w - - 0 1"));
    const std::int32_t caught = evaluator->evaluate(fromFen("2k5/8/1P6/8/8/8/8/K7 w - - 0 1"));
    EXPECT_GT(runs, caught + 300);
    // With Black to move the king is one step nearer: g7 still cannot catch it, d7 can.
    EXPECT_GT(-evaluator->evaluate(fromFen("8/6k1/1P6/8/8/8/8/K7 b - - 0 1")),
              -evaluator->evaluate(fromFen("8/3k4/1P6/8/8/8/8/K7 b - - 0 1")) + 300);
}

TEST(StrongEvaluatorTerms, TheSideToMoveHasTheTempo) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    EXPECT_GT(evaluator->evaluate(fromFen(std::string(START_FEN))), 0);
    EXPECT_EQ(evaluator->evaluate(fromFen(std::string(START_FEN))),
              evaluator->evaluate(fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1")));
}

TEST(StrongEvaluatorTerms, APassedPawnScoresMoreThanAHeldOne) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    // The same material: Black's pawn on the e-file holds White's e5 pawn,
    // on the a-file it does not.
    const std::int32_t passed = evaluator->evaluate(fromFen("6k1/p7/8/4P3/8/8/8/6K1 w - - 0 1"));
    const std::int32_t held = evaluator->evaluate(fromFen("6k1/4p3/8/4P3/8/8/8/6K1 w - - 0 1"));
    EXPECT_GT(passed, held);
}

TEST(StrongEvaluatorTerms, ClearForgetsNothingItShouldKeep) {
    auto evaluator = std::make_unique<StrongEvaluator>();
    const Board board = fromFen(varied[2]);
    const std::int32_t before = evaluator->evaluate(board);
    evaluator->clear();
    EXPECT_EQ(evaluator->evaluate(board), before);
}

} // namespace
