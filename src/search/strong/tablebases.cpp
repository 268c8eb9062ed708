#include "search/strong/tablebases.h"

#include <algorithm>

#include "moves/legal_moves.h"
#include "moves/move.h"
#include "search/search_agent.h"
#include "search/score.h"

#ifdef QUORVEL_SYZYGY

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tbprobe.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "search/strong/tablebase_files.h"

namespace {

namespace fs = std::filesystem;

const char* const SUFFIXES[2] = {".rtbw", ".rtbz"};

struct LoadedTables {
    // Fathom reads the folder it is given and every table in it, and takes
    // what the checks in tablebase_files.h would refuse: so it is given a
    // private folder of links to the files that passed them.
    std::string folder;
    std::int32_t pieces = 0;
    bool initialised = false;
};

LoadedTables& loaded() {
    static LoadedTables tables;
    return tables;
}

void removeFolder() {
    LoadedTables& tables = loaded();
    if (tables.folder.empty()) return;
    std::error_code ignored;
    fs::remove_all(tables.folder, ignored);
}

// The private folder, made once and emptied for each load; removed when the
// engine exits.
bool prepareFolder(std::string& fault) {
    LoadedTables& tables = loaded();
    std::error_code error;
    if (tables.folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-syzygy-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            fault = "cannot make a folder in " + std::string(tmp && *tmp ? tmp : "/tmp");
            return false;
        }
        tables.folder = pattern;
        std::atexit(removeFolder);
        return true;
    }
    for (const auto& entry : fs::directory_iterator(tables.folder, error)) fs::remove(entry.path(), error);
    return true;
}

// Empty when the file is a whole table of its name's material and kind.
std::string fileFault(const fs::path& file, const TableMaterial& material, TableKind kind) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot be read";
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return "cannot be read";
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size == 0) {
        close(fd);
        return "truncated";
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return "cannot be read";
    std::string fault = tableLayoutFault(static_cast<const std::uint8_t*>(mapped), size, material, kind);
    munmap(mapped, size);
    return fault;
}

// A legal position of the material with White to move, for the probe that
// makes Fathom set a table up at load time rather than in a search.
bool samplePosition(const TableMaterial& material, Board& board) {
    const char letters[6] = {'p', 'n', 'b', 'r', 'q', 'k'};
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    for (int attempt = 0; attempt < 200; ++attempt) {
        char squares[64];
        std::fill(std::begin(squares), std::end(squares), '.');
        bool placed = true;
        for (int side = 0; side < 2 && placed; ++side)
            for (int type = 0; type < 6 && placed; ++type)
                for (int n = 0; n < material.counts[side][type]; ++n) {
                    int square = -1;
                    for (int tries = 0; tries < 64 && square < 0; ++tries) {
                        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                        const int s = static_cast<int>((state >> 33) % 64);
                        const bool edgeRank = s < 8 || s >= 56;
                        if (squares[s] == '.' && !(type == 0 && edgeRank)) square = s;
                    }
                    if (square < 0) {
                        placed = false;
                        break;
                    }
                    squares[square] = side == 0 ? static_cast<char>(letters[type] - 'a' + 'A') : letters[type];
                }
        if (!placed) continue;
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = squares[rank * 8 + file];
                if (c == '.') {
                    ++empty;
                    continue;
                }
                if (empty) fen += static_cast<char>('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            if (rank) fen += '/';
        }
        board.loadFromFen(fen + " w - - 0 1");
        if (!board.positionFault()) return true;
    }
    return false;
}

struct Bitboards {
    std::uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned enPassant;
    bool whiteToMove;
};

Bitboards bitboardsOf(const Board& board) {
    const auto both = [&](PieceType type) {
        return board.pieceBitboards[pieceOf[WHITE][type]] | board.pieceBitboards[pieceOf[BLACK][type]];
    };
    Bitboards b{};
    b.white = board.colorBitboards[WHITE];
    b.black = board.colorBitboards[BLACK];
    b.kings = both(KING);
    b.queens = both(QUEEN);
    b.rooks = both(ROOK);
    b.bishops = both(BISHOP);
    b.knights = both(KNIGHT);
    b.pawns = both(PAWN);
    // The board keeps the square of the pawn that stepped; the tables want
    // the square a capture en passant lands on.
    b.whiteToMove = board.sideToMove == WHITE;
    b.enPassant = board.enPassant == NO_SQUARE ? 0u
                                               : static_cast<unsigned>(b.whiteToMove ? board.enPassant + 8
                                                                                     : board.enPassant - 8);
    return b;
}

// Fathom answers a position whose material has no table with a failure; the
// count keeps it from being asked about more pieces than any table holds. It
// stops the program on a position no game reaches, so a pawn on its first
// or last rank (which a FEN may hold) is not asked about.
bool inTables(const Board& board) {
    constexpr Bitboard EDGE_RANKS = 0xff000000000000ffULL;
    const std::int32_t pieces = loaded().pieces;
    const Bitboard pawns = board.pieceBitboards[WHITE_PAWN] | board.pieceBitboards[BLACK_PAWN];
    return pieces > 0 && board.castleRights[WHITE] == 0 && board.castleRights[BLACK] == 0 &&
           popCount(board.occupancy()) <= pieces && (pawns & EDGE_RANKS) == 0;
}

} // namespace

bool tablebasesAvailable() { return true; }

std::vector<std::string> loadTablebases(const std::string& path) {
    LoadedTables& tables = loaded();
    tables.pieces = 0;
    std::vector<std::string> lines;
    const bool unload = path.empty() || path == "<empty>";
    std::string fault;
    if (!prepareFolder(fault)) {
        lines.push_back("info string SyzygyPath: " + fault + "; no tables loaded");
        return lines;
    }

    // 1. Every table file of the folders that passes its checks, the first
    //    of a name where several folders hold one.
    std::map<std::string, fs::path> accepted[2];
    std::map<std::string, TableMaterial> materials;
    std::size_t start = 0;
    while (!unload && start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            lines.push_back("info string SyzygyPath: no folder " + folder);
            continue;
        }
        fs::directory_iterator entries(folder, error);
        if (error) {
            lines.push_back("info string SyzygyPath: cannot read the folder " + folder);
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : entries) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string extension = file.extension().string();
            const int kind = extension == SUFFIXES[0] ? WDL_TABLE : extension == SUFFIXES[1] ? DTZ_TABLE : -1;
            TableMaterial material;
            const std::string name = file.stem().string();
            if (kind < 0 || !parseTableName(name, material) || accepted[kind].count(name)) continue;
            const std::string why = fileFault(file, material, static_cast<TableKind>(kind));
            if (!why.empty()) {
                lines.push_back("info string SyzygyPath: " + file.string() + " " + why + "; not used");
                continue;
            }
            accepted[kind][name] = fs::absolute(file, error);
            materials[name] = material;
        }
    }

    // 2. The links Fathom reads, then Fathom itself. It reports the piece
    //    count of the largest table it found.
    for (int kind = 0; kind < 2; ++kind)
        for (const auto& [name, file] : accepted[kind]) {
            std::error_code error;
            fs::create_symlink(file, fs::path(tables.folder) / (name + SUFFIXES[kind]), error);
            if (error) lines.push_back("info string SyzygyPath: " + file.string() + " cannot be linked; not used");
        }
    // Fathom sets up anew from any folder it is given, but not from an empty
    // path after a folder (it keeps the old tables then), and not after
    // tb_free: so it is always given the folder, empty to unload.
    // Setting up anew it writes a complaint about unmapping to the standard
    // error; that is no fault of the engine's, and nothing to show a user.
    const int savedError = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (savedError >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
    const bool ready = tb_init(tables.folder.c_str());
    if (savedError >= 0 && quiet >= 0) dup2(savedError, STDERR_FILENO);
    if (quiet >= 0) close(quiet);
    if (savedError >= 0) close(savedError);
    tables.initialised = true;
    if (unload) return lines;
    if (!ready) {
        lines.push_back("info string SyzygyPath: the tables could not be set up; none loaded");
        return lines;
    }

    // 3. One probe of each table and its distances, so that Fathom maps and
    //    sets them up now and no search waits for it.
    int count = 0;
    int withDistances = 0;
    std::int32_t largest = 0;
    for (const auto& [name, file] : accepted[WDL_TABLE]) {
        const TableMaterial& material = materials[name];
        Board board;
        if (!samplePosition(material, board)) continue;
        const Bitboards b = bitboardsOf(board);
        const unsigned wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                          b.pawns, 0, 0, b.enPassant, b.whiteToMove);
        if (wdl == TB_RESULT_FAILED) continue;
        ++count;
        largest = std::max(largest, material.pieces());
        if (!accepted[DTZ_TABLE].count(name)) continue;
        const unsigned root = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                            b.pawns, 0, 0, b.enPassant, b.whiteToMove, nullptr);
        if (root != TB_RESULT_FAILED) ++withDistances;
    }
    tables.pieces = std::min<std::int32_t>(largest, static_cast<std::int32_t>(TB_LARGEST));
    std::string summary = "info string SyzygyPath: " + std::to_string(count) + " tables";
    if (withDistances != count) summary += " (" + std::to_string(withDistances) + " with distances to zero)";
    summary += count ? ", up to " + std::to_string(tables.pieces) + " pieces" : "";
    lines.push_back(summary);
    return lines;
}

std::int32_t tablebasePieces() { return loaded().pieces; }

bool probeResult(const Board& board, TableResult& result) {
    if (!inTables(board)) return false;
    const Bitboards b = bitboardsOf(board);
    const unsigned wdl = tb_probe_wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                                      0, 0, b.enPassant, b.whiteToMove);
    if (wdl == TB_RESULT_FAILED) return false;
    result = static_cast<TableResult>(wdl);
    return true;
}

void applyRootTables(const Board& board, SearchLimits& limits) {
    limits.tableRootScore.reset();
    if (limits.tables.probeLimit < popCount(board.occupancy()) || !inTables(board)) return;
    const Bitboards b = bitboardsOf(board);
    unsigned results[TB_MAX_MOVES];
    const unsigned rule50 = static_cast<unsigned>(std::clamp(board.halfMoveClock, 0, 100));
    const unsigned best = tb_probe_root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights,
                                        b.pawns, rule50, 0, b.enPassant, b.whiteToMove, results);
    if (best == TB_RESULT_FAILED || best == TB_RESULT_CHECKMATE || best == TB_RESULT_STALEMATE) return;

    MoveIterator legal;
    generateLegalMoves(board, legal);
    // Each legal move's result for the side to move; the best of them.
    std::int32_t bestResult = -1;
    std::vector<std::pair<Move, std::int32_t>> scored;
    for (std::uint64_t i = 0; i < legal.size; ++i) {
        const Move& move = legal.moves[i];
        for (int r = 0; r < TB_MAX_MOVES && results[r] != TB_RESULT_FAILED; ++r) {
            static const Piece promotions[5] = {EMPTY, QUEEN, ROOK, BISHOP, KNIGHT};
            const unsigned promotes = TB_GET_PROMOTES(results[r]);
            const Piece promotion =
                promotes == 0 ? EMPTY : pieceOf[board.sideToMove][promotions[promotes]];
            if (static_cast<Square>(TB_GET_FROM(results[r])) != move.from ||
                static_cast<Square>(TB_GET_TO(results[r])) != move.to || promotion != move.promotion)
                continue;
            const auto result = static_cast<std::int32_t>(TB_GET_WDL(results[r]));
            scored.emplace_back(move, result);
            bestResult = std::max(bestResult, result);
            break;
        }
    }
    // A move the tables did not answer for leaves the root to the search.
    if (scored.size() != legal.size || bestResult < 0) return;

    std::vector<Move> kept;
    for (const auto& [move, result] : scored) {
        if (result != bestResult) continue;
        bool asked = limits.searchMoves.empty();
        for (const Move& m : limits.searchMoves) asked = asked || m.sameMove(move);
        if (asked) kept.push_back(move);
    }
    // "searchmoves" that names only moves the tables would cut is obeyed.
    if (kept.empty()) return;
    limits.searchMoves = kept;
    limits.tableRootScore = tableScore(static_cast<TableResult>(bestResult), 0, limits.tables.fiftyMoveRule);
    limits.tableRootProbes = static_cast<std::uint64_t>(legal.size);
}

#else // no tables in this build

bool tablebasesAvailable() { return false; }

std::vector<std::string> loadTablebases(const std::string& path) {
    if (path.empty() || path == "<empty>") return {};
    return {"info string SyzygyPath: this build reads no tables"};
}

std::int32_t tablebasePieces() { return 0; }

bool probeResult(const Board&, TableResult&) { return false; }

void applyRootTables(const Board&, SearchLimits& limits) { limits.tableRootScore.reset(); }

#endif

std::int32_t tableScore(TableResult result, std::int32_t ply, bool fiftyMoveRule) {
    switch (result) {
    case TABLE_WIN: return TABLE_WIN_SCORE - ply;
    case TABLE_CURSED_WIN: return fiftyMoveRule ? 0 : TABLE_WIN_SCORE - ply;
    case TABLE_BLESSED_LOSS: return fiftyMoveRule ? 0 : ply - TABLE_WIN_SCORE;
    case TABLE_LOSS: return ply - TABLE_WIN_SCORE;
    default: return 0;
    }
}

std::int32_t probePieces(const TableSettings& settings) {
    return std::min(settings.probeLimit, tablebasePieces());
}
