#include "board/board.h"
#include "core/string_util.h"
#include "search/search_agent.h"
#include "uci/uci.h"

namespace {

// Splits "FEN moves m1 m2 ..." into the FEN and the move text; the moves part
// may be absent or empty.
void splitFenAndMoves(const std::string& text, std::string& fen, std::string& moves) {
    std::size_t at = text.find(" moves ");
    if (at != std::string::npos) {
        fen = text.substr(0, at);
        moves = text.substr(at + 7);
        return;
    }
    const std::string tail = " moves";
    if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
        fen = text.substr(0, text.size() - tail.size());
        moves.clear();
        return;
    }
    fen = text;
    moves.clear();
}

// The position stands as the moves before the refused one left it.
void reportRefusedMove(const Uci& uci, const std::string& token) {
    if (!token.empty()) uci.print("info string move refused: " + token + " is not legal here; the moves from it on are not played");
}

} // namespace

// "position startpos [moves ...]" or "position fen FEN [moves ...]"; any other
// form leaves the position as it is. A FEN the engine cannot play from refuses
// the whole line, its moves included, with one "info string" naming the fault.
// A move that is not legal where it stands ends the move list, also with one
// "info string"; nothing is written otherwise.
// With "UCI_Chess960" on, the position is read with Chess960's castling:
// rights in every FEN form, castles named king-takes-own-rook.
void positionCommand(Uci& uci) {
    SearchAgent& agent = SearchAgent::getInstance();
    const std::string line = uci.getCommand();
    const bool chess960 = uci.getOption("UCI_Chess960").getValue() == "true";
    agent.board.setChess960(chess960);
    if (contains(line, "position startpos moves ")) {
        reportRefusedMove(uci, agent.setMoves(substringAfter(line, "position startpos moves ")));
    } else if (contains(line, "position fen ")) {
        std::string fen;
        std::string moves;
        splitFenAndMoves(substringAfter(line, "position fen "), fen, moves);
        Board candidate;
        candidate.setChess960(chess960);
        candidate.loadFromFen(fen);
        if (const char* fault = candidate.positionFault()) {
            uci.print(std::string("info string FEN refused: ") + fault);
            return;
        }
        reportRefusedMove(uci, agent.setFenAndMoves(fen, moves));
    } else if (contains(line, "position startpos")) {
        // The form every interface sends for a game's first move.
        agent.setMoves("");
    }
}
