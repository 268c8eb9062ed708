// Chess960 through the binary, driven as an interface that plays it drives
// the engine: "UCI_Chess960" on, positions in Shredder-FEN and X-FEN, castles
// named king-takes-own-rook in "position ... moves", in every answer, every
// pv and every move to ponder on, with both searches. The option set during
// a search waits for it, and with it off castling is e1g1 as ever.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legal_moves.h"
#include "search_session.h"

namespace {

using namespace std::chrono_literals;
using session::Search;

const std::string CHESS960_ON = "setoption name UCI_Chess960 value true";
const std::string CHESS960_OFF = "setoption name UCI_Chess960 value false";

// Castles of every kind at hand, each position with the castle it allows.
struct CastleCase {
    const char* position;
    const char* castle;
};

const CastleCase castles[] = {
    // King and rook both travel, as in standard chess.
    {"position fen r3k2r/pppq1ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPPQ1PPP/R3K2R w KQkq - 0 1", "e1h1"},
    // The king on g1 stays.
    {"position fen r1b3kr/ppqpbppp/2n1pn2/2p5/2P5/2N1PN2/PPQPBPPP/R1B3KR w HAha - 0 1", "g1h1"},
    // After White's king f1 and rook g1 swapped, Black's king walks from g8
    // to c8 past its rook on f8.
    {"position fen 5rk1/pp1bqppp/2nppn2/2p5/2P5/2NPPN2/PP1BQPPP/5KR1 w Gf - 0 1 moves f1g1", "g8f8"},
    // The king on b1 steps to c1 and the rook from a1 to d1.
    {"position fen rk3b1r/ppp1pppp/2nq1n2/3p4/3P4/2NQ1N2/PPP1PPPP/RK3B1R w KQkq - 0 1", "b1a1"},
    // The rook on the king's destination, the king's two-file walk.
    {"position fen 1r2k1r1/pp1bqppp/2nppn2/2p5/2P5/2NPPN2/PP1BQPPP/1R2K1R1 w GBgb - 0 1", "e1g1"},
};

class Chess960Test : public session::SearchSession, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SearchSession::SetUp();
        send(std::string("setoption name Search value ") + GetParam());
        send(CHESS960_ON);
    }

    // The answer, every pv and the move to ponder on can be played from the
    // position on a Chess960 board, which knows castles only as king-takes-rook.
    static void expectLegalOutput(const std::string& position, const Search& s) {
        const auto board = legal::positionFromCommand(position, true);
        ASSERT_TRUE(board.has_value()) << position;
        ASSERT_TRUE(legal::isLegal(*board, s.best)) << s.best;
        int pvs = 0;
        for (const std::string& line : s.lines) {
            const std::vector<std::string> pv = legal::pvOf(line);
            if (pv.empty()) continue;
            ++pvs;
            EXPECT_EQ(legal::legalPrefix(*board, pv), pv.size()) << line;
        }
        EXPECT_GT(pvs, 0) << "no pv before the answer";
        const std::vector<std::string> answer = legal::words(s.lines.back());
        if (answer.size() == 4) {
            Board after = *board;
            ASSERT_TRUE(legal::play(after, s.best));
            EXPECT_TRUE(legal::isLegal(after, answer[3])) << s.lines.back();
        }
    }
};

TEST_P(Chess960Test, AnswersAndPvsAreLegalWithCastlesAtHand) {
    for (const CastleCase& c : castles) {
        SCOPED_TRACE(c.position);
        const Search s = run(c.position, "go depth 6");
        expectLegalOutput(c.position, s);
    }
}

TEST_P(Chess960Test, ACastleIsAnsweredKingTakesRook) {
    for (const CastleCase& c : castles) {
        SCOPED_TRACE(c.position);
        const Search s = run(c.position, std::string("go depth 4 searchmoves ") + c.castle);
        EXPECT_EQ(s.best, c.castle);
        expectLegalOutput(c.position, s);
    }
}

TEST_P(Chess960Test, PositionMovesTakeCastlesKingTakesRook) {
    const std::string line =
        "position fen 1r2k1r1/pp1bqppp/2nppn2/2p5/2P5/2NPPN2/PP1BQPPP/1R2K1R1 w GBgb - 0 1 moves e1b1 e8g8";
    EXPECT_TRUE(reply(line).empty()) << "an accepted position writes nothing";
    const Search s = go("go depth 5");
    expectLegalOutput(line, s);
    // The castles were played: both kings stand on their castled squares.
    const auto board = legal::positionFromCommand(line, true);
    ASSERT_TRUE(board.has_value());
    EXPECT_EQ(board->squares[C1], WHITE_KING);
    EXPECT_EQ(board->squares[G8], BLACK_KING);

    // The king's two-square move is no castle here.
    const std::vector<std::string> refused =
        reply("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("move refused: e1g1"), std::string::npos) << refused[0];
}

// What python-chess sends for a board made with chess960=True: the option,
// the FEN in Shredder form, its moves in king-takes-rook form, then a search
// whose pv it replays and whose best move it plays.
TEST_P(Chess960Test, AnalysisOfAChess960BoardAsPythonChessAsks) {
    send("ucinewgame");
    send(CHESS960_ON);
    const std::string position =
        "position fen qrkbbnnr/pppppppp/8/8/8/8/PPPPPPPP/QRKBBNNR w HBhb - 0 1 moves g1f3 g8f6 f1g3 f8g6 e2e4 e7e5 "
        "d1e2 d8e7 d2d3 d7d6 e1d2 e8d7 c1h1 c8h8";
    const Search s = run(position, "go depth 6");
    expectLegalOutput(position, s);
}

TEST_P(Chess960Test, SetDuringASearchTheOptionWaitsForIt) {
    send("position fen rk3b1r/ppp1pppp/2nq1n2/3p4/3P4/2NQ1N2/PPP1PPPP/RK3B1R w KQkq - 0 1");
    send("go infinite");
    ASSERT_TRUE(engine.readUntil([](const std::string& l) { return l.starts_with("info depth"); },
                                 session::SEARCH_DEADLINE)
                    .found);
    send(CHESS960_OFF);
    EXPECT_FALSE(untilBestmove(2s).best.empty()) << "the running search gave no answer";
    // Off from the next position on, as the standard rules name castles.
    EXPECT_TRUE(reply("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1").empty());
    const Search s = run("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "go depth 3 searchmoves e1g1");
    EXPECT_EQ(s.best, "e1g1");
    // A value that is neither true nor false keeps the setting.
    send("setoption name UCI_Chess960 value yes");
    EXPECT_FALSE(reply("position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1h1").empty());
}

INSTANTIATE_TEST_SUITE_P(BothSearches, Chess960Test, testing::Values("Simple", "Strong"));

} // namespace
