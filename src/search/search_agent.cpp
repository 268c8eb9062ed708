#include "search/search_agent.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "core/clock.h"
#include "core/processors.h"
#include "core/output.h"
#include "search/score.h"
#include "search/strong/threads.h"
#include "search/simple/pv_search.h"
#include "search/strong/search.h"

SearchAgent& SearchAgent::getInstance() {
    // Created on the main thread during start-up and never destroyed.
    static SearchAgent* instance = new SearchAgent();
    return *instance;
}

SearchAgent::SearchAgent() {
    threads = defaultThreads();
    createHashTable();
}

// A mate in N moves is a line of 2N - 1 plies, but the pruning of each search
// can hide a quiet mating move for some iterations. On 65 mates in 2 to 6
// from self-play the plain search showed every mate it found by iteration
// 2N + 2 (2N + 1 for a mate in 3), the strong search, which also reduces late
// moves, by 4.5N (13 for a mate in 3). The plain search's iterations grow
// costly fast, so its bound is that iteration; the strong one's leaves a few
// plies more.
std::int32_t plainMateDepth(std::int32_t moves) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(MAX_SEARCH_DEPTH, 2 * std::int64_t{moves} + 2));
}

std::int32_t strongMateDepth(std::int32_t moves) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(MAX_STRONG_DEPTH, 5 * std::int64_t{moves} + 4));
}

void SearchAgent::startSearch() {
    if (searching.load()) {
        writeLine("Search in progress...");
        return;
    }
    // The previous search has cleared the flag; its thread may still be
    // writing its last line, so wait for it before starting another.
    if (searchThread.joinable()) searchThread.join();
    searching.store(true);
    if (HashTable* t = table()) t->writes = 0;
    searchBoard = board;
    searchLimits = limitsForMode();
    if (searchLimits.ponder) ponderClock.begin();
    try {
        if (searchKind == STRONG_SEARCH) {
            applyRootTables(searchBoard, searchLimits);
            StrongState& state = strongState();
            prepareThreads();
            searchThread = std::thread([this, &state] {
                StrongSearch searcher(searching, state);
                searcher.setHelpers(helpers);
                searcher.search(searchBoard, searchLimits);
            });
        } else {
            searchThread = std::thread([this] {
                SimplePVSearch searcher(*this);
                searcher.setLimits(searchLimits);
                searcher.search();
            });
        }
    } catch (const std::system_error& e) {
        searching.store(false);
        writeLine(std::string("info string cannot start the search thread: ") + e.what());
    }
}

void SearchAgent::stopSearch() {
    searching.store(false);
    searching.notify_all();
    // After the flag, so that a ponder search woken here sees the stop.
    ponderClock.end(wallMicros());
}

void SearchAgent::ponderHit() { ponderClock.end(wallMicros()); }

void SearchAgent::waitForSearch() {
    stopSearch();
    if (searchThread.joinable()) searchThread.join();
}

void limitToStrength(SearchLimits& limits, std::int32_t elo) {
    const StrengthSettings level = strengthSettings(elo);
    limits.limitStrength = true;
    limits.strengthMargin = level.margin;
    limits.nodeLimit = limits.nodeLimit == 0 ? level.nodes : std::min(limits.nodeLimit, level.nodes);
    limits.softNodeLimit = std::min(level.softNodes, limits.nodeLimit);
    limits.multiPv = std::max(limits.multiPv, level.lines);
}

SearchLimits SearchAgent::limitsForMode() const {
    SearchLimits limits;
    switch (searchMode) {
    case SEARCH_TIME:
        limits.underClock = true;
        [[fallthrough]];
    case SEARCH_MOVETIME:
        limits.depthLimited = false;
        limits.timeLimit = timeToThink();
        limits.hardLimit = hardDeadline(limits.timeLimit);
        break;
    case SEARCH_DEPTH: limits.maxDepth = depth; break;
    case SEARCH_INFINITE: limits.infinite = true; break;
    default: limits.maxDepth = 5; break;
    }
    // The other limits of the same line: whichever is reached first ends it.
    if (moveTimeLimit) {
        limits.timeLimit = limits.depthLimited ? *moveTimeLimit : std::min(limits.timeLimit, *moveTimeLimit);
        limits.depthLimited = false;
        const std::int32_t moveTimeDeadline = std::max<std::int32_t>(*moveTimeLimit, HARD_LIMIT_FLOOR);
        limits.hardLimit = limits.hardLimit == 0 ? moveTimeDeadline : std::min(limits.hardLimit, moveTimeDeadline);
    }
    // A node limit never ends the first iteration, so one of 1 (or less, as
    // "go nodes 0" and "go nodes -7" ask) searches exactly one.
    if (nodesLimit) limits.nodeLimit = static_cast<std::uint64_t>(std::max<std::int64_t>(1, *nodesLimit));
    if (mateLimit && *mateLimit > 0) {
        limits.mateLimit = *mateLimit;
    }
    // A depth named in the line replaces the mode's own. Without one, "go
    // mate N" searches until it has found the mate, to a depth where a mate
    // in N would have shown, and "go nodes N" alone is no depth-1 "go". Where
    // no depth bounds the search, the strong search goes as deep as it can.
    bool openDepth = searchMode == SEARCH_TIME || searchMode == SEARCH_MOVETIME || searchMode == SEARCH_INFINITE;
    if (depthLimit) {
        limits.maxDepth = *depthLimit;
        openDepth = false;
    } else if (limits.mateLimit > 0) {
        limits.maxDepth = plainMateDepth(limits.mateLimit);
        limits.strongMaxDepth = strongMateDepth(limits.mateLimit);
        openDepth = false;
    } else if (nodesLimit && searchMode == SEARCH_DEPTH) {
        limits.maxDepth = MAX_SEARCH_DEPTH;
        openDepth = true;
    }
    if (limits.mateLimit == 0 || depthLimit) limits.strongMaxDepth = openDepth ? MAX_STRONG_DEPTH : limits.maxDepth;
    limits.infinite = limits.infinite || waitForStop;
    // Only the legal ones; when none is legal every move is searched.
    for (const std::string& text : searchMoves) {
        const Move move = board.legalMoveFromText(text);
        if (!move.isEmpty()) limits.searchMoves.push_back(move);
    }
    // A negative time (some interfaces send a negative clock after a time
    // loss) means no time left; a depth below 1 ("go depth 0", "go depth -1")
    // still searches one iteration.
    limits.timeLimit = std::max<std::int32_t>(0, limits.timeLimit);
    limits.maxDepth = std::max<std::int32_t>(1, limits.maxDepth);
    limits.strongMaxDepth = std::max<std::int32_t>(1, limits.strongMaxDepth);
    const bool black = board.sideToMove == BLACK;
    limits.clockTime = black ? blackTime : whiteTime;
    limits.clockIncrement = black ? blackIncrement : whiteIncrement;
    limits.movesToGo = movesToGo;
    limits.moveOverhead = moveOverhead;
    if (moveTimeLimit) limits.moveTime = std::max<std::int32_t>(0, *moveTimeLimit);
    else if (searchMode == SEARCH_MOVETIME) limits.moveTime = std::max<std::int32_t>(0, moveTime);
    if (ponder) limits.ponder = &ponderClock;
    limits.multiPv = multiPv;
    limits.tables = tables;
    if (limitStrength && searchKind == STRONG_SEARCH) limitToStrength(limits, limitedElo);
    return limits;
}

std::int32_t SearchAgent::timeToThink() const {
    if (searchMode == SEARCH_MOVETIME) return moveTime;
    const bool black = board.sideToMove == BLACK;
    const std::int64_t t = black ? blackTime : whiteTime;
    if (t <= 0) return 0;
    // In sudden death the clock has to last a long game: a twentieth a move
    // spent 95 % of a 1+0 clock by move 55, and the rest of the game was
    // played at depth 1 with a few milliseconds left.
    const bool suddenDeath = movesToGo == 0 && (black ? blackIncrement : whiteIncrement) <= 0;
    std::int64_t budget = 0;
    if (suddenDeath) {
        budget = suddenDeathShare(t, moveOverhead);
    } else {
        // The moves-to-go guess counts plies, so it is near the end of the
        // clock well before move 40: it is at least 20, since a fifth a move
        // drained the clock by move 50 and a small increment does not refill
        // it. With a control ahead at least five moves keeps one move from
        // spending half the clock. The increment is not counted in: it keeps
        // the clock up where the share is small.
        std::int64_t divisor = 5;
        if (movesToGo == 0) {
            divisor = std::max<std::int64_t>(MIN_MOVES_LEFT, 40 - static_cast<std::int64_t>(board.moveCounter));
        } else if (movesToGo >= 2) {
            divisor = movesToGo;
        }
        budget = std::max(moveShare(t, 0, moveOverhead, divisor), shortClockShare(t, moveOverhead, divisor));
    }
    return static_cast<std::int32_t>(std::min(budget, clockAboveLag(t, moveOverhead)));
}

std::int32_t SearchAgent::hardDeadline(std::int32_t budget) const {
    if (searchMode != SEARCH_TIME && searchMode != SEARCH_MOVETIME) return 0;
    std::int64_t deadline = std::max<std::int64_t>(budget, HARD_LIMIT_FLOOR);
    if (searchMode == SEARCH_TIME) {
        // A first iteration may take a second on a loaded machine; a quarter
        // of what is left above the overheads is well short of a flag, and
        // the clock still lasts many moves cut off like that.
        const std::int64_t t = board.sideToMove == BLACK ? blackTime : whiteTime;
        deadline = std::max(deadline, clockAboveLag(t, moveOverhead) / HARD_LIMIT_DIVISOR);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(deadline, INT32_MAX));
}

void SearchAgent::resetLimits() {
    searchMode = SEARCH_TIME;
    whiteTime = 0;
    whiteIncrement = 0;
    blackTime = 0;
    blackIncrement = 0;
    depth = 5;
    movesToGo = 0;
    moveTime = 0;
    infinite = false;
    depthLimit.reset();
    moveTimeLimit.reset();
    nodesLimit.reset();
    mateLimit.reset();
    waitForStop = false;
    ponder = false;
    searchMoves.clear();
}

void SearchAgent::newGame() {
    waitForSearch();
    board.setStartPosition();
    clearHash();
    resetLimits();
    searching.store(false);
}

void SearchAgent::setFen(const std::string& fen) { board.loadFromFen(fen); }

std::string SearchAgent::setMoves(const std::string& moves) { return board.applyMoves(moves); }

std::string SearchAgent::setFenAndMoves(const std::string& fen, const std::string& moves) {
    board.loadFromFen(fen);
    return board.playMoves(moves);
}

bool SearchAgent::createHashTable() {
    auto* created = new HashTable(DEFAULT_HASH_TABLE_NAME, hashSize);
    if (!created->isAllocated()) {
        delete created;
        writeLine("info string cannot allocate a transposition table of " + std::to_string(hashSize) + " MB");
        return false;
    }
    hashTables.push_back(created);
    return true;
}

void SearchAgent::clearHash() {
    waitForSearch();
    if (HashTable* t = table()) t->clear();
    if (strong) strong->clear();
    if (helpers) helpers->clear();
}

void SearchAgent::setThreads(std::int32_t n) {
    threads = n;
    if (searchKind != STRONG_SEARCH) return;
    waitForSearch();
    prepareThreads();
}

void SearchAgent::prepareThreads() {
    const int wanted = std::max(threads, 1) - 1;
    if ((helpers ? helpers->size() : 0) == wanted) return;
    delete helpers;
    helpers = nullptr;
    if (wanted == 0) return;
    try {
        helpers = new SearchThreads(wanted);
    } catch (const std::system_error& e) {
        writeLine(std::string("info string cannot start the search threads: ") + e.what());
    }
}

// "Hash" is the memory of the table of the search in use: the other one
// keeps only IDLE_TABLE_MEGABYTES until its search is chosen again, and then
// starts empty at the full size.
void SearchAgent::setSearchKind(SearchKind kind) {
    waitForSearch();
    if (kind == searchKind) {
        if (kind == STRONG_SEARCH) {
            strongState();
            prepareThreads();
        }
        return;
    }
    if (kind == STRONG_SEARCH) {
        StrongState& state = strongState();
        if (state.megabytes() != hashSize && !state.resize(hashSize)) {
            writeLine("info string cannot allocate a table of " + std::to_string(hashSize) + " MB for the strong search");
            return;
        }
        replacePlainTable(IDLE_TABLE_MEGABYTES);
    } else {
        if (!replacePlainTable(hashSize)) return;
        if (strong) strong->resize(IDLE_TABLE_MEGABYTES);
    }
    searchKind = kind;
    // The threads are made when the search that runs them is chosen.
    if (kind == STRONG_SEARCH) prepareThreads();
}

StrongState& SearchAgent::strongState() {
    if (!strong) strong = new StrongState(searchKind == STRONG_SEARCH ? hashSize : IDLE_TABLE_MEGABYTES);
    return *strong;
}

bool SearchAgent::replacePlainTable(std::int64_t megabytes) {
    const std::int64_t kept = hashSize;
    HashTable* const old = table();
    hashTables.clear();
    hashSize = megabytes;
    const bool made = createHashTable();
    hashSize = kept;
    if (!made) {
        if (old) hashTables.push_back(old);
        return false;
    }
    delete old;
    return true;
}

// The new table is made before the old one goes, so that a size the system
// cannot give leaves the engine with the table (and size) it had. Only the
// table of the search in use takes the new size.
bool SearchAgent::setHashSize(std::int64_t megabytes) {
    waitForSearch();
    const std::int64_t size = megabytes < 0 ? 0 : megabytes;
    if (searchKind == STRONG_SEARCH) {
        if (!strongState().resize(size)) {
            writeLine("info string cannot allocate a table of " + std::to_string(size) + " MB for the strong search");
            return false;
        }
    } else if (!replacePlainTable(size)) {
        return false;
    }
    hashSize = size;
    return true;
}

void SearchAgent::destroyHashTables() {
    waitForSearch();
    // The helper threads end with the tables they search.
    delete helpers;
    helpers = nullptr;
    delete table();
    hashTables.clear();
}

bool SearchAgent::hashPut(const Board& position, std::int32_t score, std::int32_t nodeDepth, std::int32_t ply,
                          std::int32_t flag, const Move& move) {
    HashTable* t = table();
    if (!t) return false;
    t->put(position.getKey(), HashData{scoreToTable(score, ply), nodeDepth, flag, move});
    return true;
}

std::optional<HashData> SearchAgent::hashGet(const Board& position, std::int32_t ply) const {
    const HashTable* t = table();
    if (!t) return std::nullopt;
    const HashData* found = t->get(position.getKey());
    if (!found) return std::nullopt;
    HashData data = *found;
    data.score = scoreFromTable(data.score, ply);
    return data;
}

int SearchAgent::hashfull() const {
    const HashTable* t = table();
    return t ? t->hashfull() : 1;
}
