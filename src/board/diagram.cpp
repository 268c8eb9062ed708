/*
 * Prints a position or a bare square set as text, line by line through writeLine.
 */
#include "board/board.h"
#include "core/output.h"

void Board::printBoard(const std::string& prefix) const {
    std::string rankTexts[RANK_COUNT];
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        // A piece missing from its own bitboard prints as a blank.
        const bool shown = (pieceBitboards[squares[s]] & squareBits[s]) != 0;
        rankTexts[rankOf[s]] += ' ';
        rankTexts[rankOf[s]] += shown ? pieceLetters[squares[s]] : ' ';
        rankTexts[rankOf[s]] += " |";
    }
    // Rank digit and bar plus eight cells of four characters: 2 + 32 = 34.
    const std::string rule(34, '_');
    writeLine(prefix + rule);
    for (int rank = RANK_COUNT - 1; rank >= 0; --rank) {
        writeLine(prefix + static_cast<char>('1' + rank) + "|" + rankTexts[rank]);
        writeLine(prefix + rule);
    }
    writeLine(prefix + "    a   b   c   d   e   f   g   h ");
}

// Square 0 comes first, so rank 1 is the top line, unlike in printBoard.
void printBitboard(Bitboard bitboard) {
    std::string line;
    for (Square s = 0; s < SQUARE_COUNT; ++s) {
        line += (bitboard & squareBits[s]) ? '1' : '0';
        if (s % 8 == 7) {
            writeLine(line);
            line.clear();
        }
    }
    writeLine("");
}
