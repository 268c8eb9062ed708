#include "fuzz_checks.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board_checks.h"
#include "core/clock.h"
#include "core/keys.h"
#include "core/line_attacks.h"
#include "core/random.h"
#include "core/string_util.h"
#include "search/search_agent.h"
#include "search/simple/pv_search.h"
#include "uci/uci.h"

namespace fuzz {

namespace {

// While commands run, standard output goes to a memory file, so that the
// replies can be counted; the caller's output (a test runner's) is put back.
int outputFile = -1;

class CapturedOutput {
public:
    CapturedOutput() : saved(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        if (saved < 0 || dup2(outputFile, STDOUT_FILENO) < 0) std::abort();
    }
    ~CapturedOutput() {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    int saved;
};

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void execute(Uci& uci, const std::string& line) {
    uci.parseCommand(line);
    uci.execute();
}

std::string takeOutput() {
    std::fflush(stdout);
    std::string text;
    char chunk[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(outputFile, chunk, sizeof chunk, at)) > 0; at += n) text.append(chunk, static_cast<std::size_t>(n));
    // Standard output shares the file's offset: it has to go back to 0 too.
    if (ftruncate(outputFile, 0) != 0 || lseek(outputFile, 0, SEEK_SET) != 0) fail("cannot empty the output file", "");
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// Positions the move text is played on: the start (through applyMoves, as
// "position startpos moves" plays it), two busy middle games with castling
// both ways, and two with promotions, en passant and castling at hand.
const char* const FIXED_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/1P4P1/8/3pP3/8/8/1p4p1/4K3 w - d6 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
};
constexpr std::size_t FIXED_COUNT = sizeof FIXED_POSITIONS / sizeof FIXED_POSITIONS[0];

// The move text target searches one iteration of the plain search with a
// hard deadline: its capture search has no pruning, so one iteration in a
// busy middle game (the second position above) runs to a hundred thousand
// nodes, a third of a second in the instrumented build. A search cut off must
// still give back its board and answer a legal move, which is checked alike.
constexpr std::int32_t MOVE_TEXT_SEARCH_MILLIS = 5;

SearchLimits moveTextSearchLimits() {
    SearchLimits limits = depthLimits(1);
    limits.hardLimit = MOVE_TEXT_SEARCH_MILLIS;
    return limits;
}

// Every command input starts from the same engine: each option at its
// default but a 1 MB table, and a new game, so that nothing an earlier input
// chose (the strong search, a large table) carries over.
void startAfresh(Uci& uci) {
    for (const UciOption* option : uci.getOptions()) {
        if (option->getType() == BUTTON || option->getName() == "Hash") continue;
        if (option->getValue() != option->getDefaultValue())
            execute(uci, "setoption name " + option->getName() + " value " + option->getDefaultValue());
    }
    execute(uci, "setoption name Hash value 1");
    execute(uci, "ucinewgame");
}

// An interface waits for the answer to a "go" before its next command, but
// for "stop". A search that ends by itself within this time is given it, so
// that the depth and node limits of an input are searched to the end; a
// longer one, and one that waits for "stop", meets the next line running.
constexpr std::int64_t ANSWER_WAIT_MICROS = 10000;

void letSearchEnd(const SearchAgent& agent) {
    if (agent.searchLimits.infinite) return;
    const std::int64_t until = wallMicros() + ANSWER_WAIT_MICROS;
    while (agent.searching.load() && wallMicros() < until) std::this_thread::sleep_for(std::chrono::microseconds(20));
}

std::string firstPvMove(const std::string& line) {
    const std::size_t at = line.find(" pv ");
    if (at == std::string::npos) return "";
    const std::size_t from = at + 4;
    return line.substr(from, line.find(' ', from) - from);
}

} // namespace

void initialise() {
    static bool done = false;
    if (done) return;
    done = true;
    seedRandom();
    initKeys();
    initLineAttacks();
    outputFile = memfd_create("quorvel-fuzz-output", 0);
    if (outputFile < 0) fail("cannot capture standard output", "");
    const CapturedOutput captured;
    Uci& uci = Uci::getInstance();
    uci.setOptions(engineOptions());
    execute(uci, "setoption name Hash value 1");
    takeOutput();
}

void checkFen(std::string_view input) {
    const std::string fen(input);
    // With standard rules and with Chess960's, which read castling otherwise.
    for (const bool chess960 : {false, true}) {
        Board board;
        board.setChess960(chess960);
        board.loadFromFen(fen);
        require(board.isConsistent(), "inconsistent after loading", board);

        // Whatever the reader made of the text, its FEN reads back as the same board.
        Board again;
        again.setChess960(chess960);
        again.loadFromFen(board.toFen());
        require(samePosition(again, board), "toFen does not read back as the same board", board);
        require(again.toFen() == board.toFen(), "toFen differs after reading it back", board);

        if (board.positionFault()) continue; // refused by the engine: never played on
        checkMovesToDepth(board, 2);
    }
}

void checkMoveText(std::string_view input) {
    if (input.empty()) return;
    const std::size_t which = static_cast<unsigned char>(input[0]) % FIXED_COUNT;
    const std::string moves(input.substr(1));
    Board board;
    if (which == 0) {
        board.applyMoves(moves);
    } else {
        board.loadFromFen(FIXED_POSITIONS[which]);
        board.playMoves(moves);
    }
    require(board.isConsistent(), "inconsistent after the move list", board);
    require(hasOneKingEach(board), "a king lost by the move list", board);
    // One ply: the input itself reaches deeper play, and two plies of these
    // checks took three quarters of the target's time.
    checkMovesToDepth(board, 1);

    SearchAgent& agent = SearchAgent::getInstance();
    agent.clearHash();
    agent.searching = true;
    SimplePVSearch searcher(agent);
    searcher.uciOutput = false;
    searcher.setLimits(moveTextSearchLimits());
    searcher.startTime = wallMicros();
    const Board before = board;
    searcher.rootSearch(board);
    agent.searching = false;
    require(samePosition(board, before), "the search changed its board", board);

    const Move best = searcher.getBestMove();
    MoveIterator list;
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    bool anyLegal = false;
    bool bestIsLegal = false;
    for (std::uint64_t i = 0; i < list.size; ++i) {
        MoveBackup backup;
        if (!board.doLegalMove(list.moves[i], backup)) continue;
        board.undoMove(backup);
        anyLegal = true;
        bestIsLegal = bestIsLegal || list.moves[i].sameMove(best);
    }
    require(anyLegal ? bestIsLegal : best.isEmpty(), "the search's move is not a legal move", board);
}

void checkCommands(std::string_view input) {
    SearchAgent& agent = SearchAgent::getInstance();
    Uci& uci = Uci::getInstance();
    const CapturedOutput captured;
    startAfresh(uci);
    takeOutput();

    // The lines the loop will execute: up to the first "quit", without "test".
    std::string script;
    int goes = 0;
    int readies = 0;
    int ucis = 0;
    Uci probe;
    std::istringstream in{std::string(input)};
    for (std::string line; std::getline(in, line);) {
        const UciCommand command = probe.parseCommand(line);
        if (command == TEST) continue;
        goes += command == GO;
        readies += command == ISREADY;
        ucis += command == UCI;
        script += line + "\n";
        if (command == QUIT) break;
    }

    // The command loop's own reading of the lines, with an interface's wait
    // for each answer.
    std::istringstream commands(script);
    for (UciCommand command = NONE; command != QUIT;) {
        command = uci.readCommand(commands);
        uci.execute();
        if (command == GO) letSearchEnd(agent);
    }
    agent.waitForSearch();

    int bestmoves = 0;
    int refused = 0;
    int readyoks = 0;
    int uciOks = 0;
    // The first pv move of the last exact score line of the best line: a line
    // of a failed aspiration window (a bound) may name a move that is not
    // played, and with several lines shown only the first one names the answer.
    std::string scoredMove;
    const std::string output = takeOutput();
    for (const std::string& line : lines(output)) {
        const bool laterLine = contains(line, " multipv ") && !contains(line, " multipv 1 ");
        if (line.starts_with("info ") && contains(line, " score ") && !contains(line, "bound ") && !laterLine)
            scoredMove = firstPvMove(line);
        if (line.starts_with("bestmove ")) {
            const std::string move = line.substr(9, line.find(' ', 9) - 9);
            if (move != "(none)" && move != scoredMove)
                fail("a bestmove without a score line naming it", script + "----\n" + output);
            scoredMove.clear();
        }
        bestmoves += line.starts_with("bestmove ");
        refused += line == "Search in progress...";
        readyoks += line == "readyok";
        uciOks += line == "uciok";
        if (line.starts_with("Exception(")) fail("an exception reached the output", output);
    }
    if (bestmoves + refused != goes) fail("a go without exactly one bestmove", script + "----\n" + output);
    if (readyoks != readies) fail("an isready without readyok", script + "----\n" + output);
    if (uciOks != ucis) fail("a uci without uciok", script + "----\n" + output);

    require(agent.board.isConsistent(), "the agent's board is inconsistent", agent.board);
    require(hasOneKingEach(agent.board), "the agent's board lost a king", agent.board);
    if (!agent.table()) fail("the agent has no table", script);
    const std::int32_t hash = stringToInt(uci.getOption("Hash").getValue());
    if (hash < 1 || hash > 4096) fail("Hash outside its range", script);
}

} // namespace fuzz
