#include "board/board.h"
#include "core/output.h"
#include "uci/uci.h"

// The engine's own self-test: the move-generation timing test on four fixed
// positions, on boards of its own (the game position is not touched).
void testCommand(Uci&) {
    Board afterSeventeen;
    writeLine("teste -----------------------------");
    Board start(afterSeventeen);
    afterSeventeen.applyMoves(
        "c2c4 h7h6 g1f3 g7g6 e2e4 f7f6 f3h4 e7e6 h4g6 d7d6 g6h8 c7c6 d2d4 b7b6 b1c3 a7a6 d1h5");
    Board afterNine;
    afterNine.applyMoves("e2e4 h7h6 d2d4 g7g6 b1c3 f7f6 d1g4 e7e6 g4g6");
    afterSeventeen.testMoveGeneration();
    start.testMoveGeneration();
    afterNine.testMoveGeneration();
    Board afterE4;
    afterE4.loadFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    afterE4.testMoveGeneration();
}
