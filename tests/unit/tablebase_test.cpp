// The Syzygy tables: the checks a file passes before the prober may map it
// (a cut file would have the prober read past its end), loading, the probes
// and the root's cut to the moves that keep the tables' result.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "search/pv_line.h"
#include "search/score.h"
#include "search/search_agent.h"
#include "search/strong/tablebase_files.h"
#include "search/strong/tablebases.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path TABLES = QUORVEL_TEST_SYZYGY;

std::vector<std::uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string faultOf(const std::vector<std::uint8_t>& bytes, std::uint64_t size, const std::string& name,
                    TableKind kind) {
    TableMaterial material;
    EXPECT_TRUE(parseTableName(name, material)) << name;
    return tableLayoutFault(bytes.data(), size, material, kind);
}

TEST(TableFiles, NamesAreReadAsTheirMaterial) {
    struct Case {
        const char* name;
        bool valid;
        int pieces;
        bool pawnsOnBothSides;
    };
    const Case cases[] = {
        {"KQvK", true, 3, false},   {"KRvKP", true, 4, false}, {"KPvKP", true, 4, true},
        {"KQRBNvKP", true, 7, false}, {"KvK", false, 0, false},  {"KQK", false, 0, false},
        {"QvK", false, 0, false},    {"KQvKx", false, 0, false}, {"KQQQQQvKQ", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableMaterial material;
        ASSERT_EQ(parseTableName(c.name, material), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(material.pieces(), c.pieces);
        EXPECT_EQ(material.pawnsOnBothSides(), c.pawnsOnBothSides);
    }
}

// Every table of the test data is whole; the same bytes cut anywhere, or
// read as the other kind of table, are not. A cut by whole 64-byte blocks
// keeps the size's remainder that the prober itself checks.
TEST(TableFiles, WholeTablesPassAndCutOrMislabelledOnesFail) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(TABLES)) {
        const fs::path file = entry.path();
        const std::string name = file.stem().string();
        const TableKind kind = file.extension() == ".rtbw" ? WDL_TABLE : DTZ_TABLE;
        const TableKind other = kind == WDL_TABLE ? DTZ_TABLE : WDL_TABLE;
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = bytesOf(file);
        ++files;
        EXPECT_EQ(faultOf(bytes, bytes.size(), name, kind), "");
        EXPECT_NE(faultOf(bytes, bytes.size(), name, other), "");
        for (std::uint64_t cut : {std::uint64_t{1}, std::uint64_t{17}, std::uint64_t{64}, std::uint64_t{128}})
            if (cut < bytes.size()) {
                EXPECT_EQ(faultOf(bytes, bytes.size() - cut, name, kind), "truncated") << cut;
            }
        for (std::uint64_t cut = 64; cut < bytes.size(); cut += 64)
            ASSERT_NE(faultOf(bytes, bytes.size() - cut, name, kind), "") << "cut by " << cut;
        EXPECT_EQ(faultOf(bytes, 0, name, kind), "truncated");
    }
    EXPECT_EQ(files, 6);
}

class Tablebases : public testing::Test {
protected:
    void SetUp() override {
        if (!tablebasesAvailable()) GTEST_SKIP() << "built without libfathom";
    }
    void TearDown() override {
        if (tablebasesAvailable()) loadTablebases("");
        std::error_code ignored;
        if (!scratch.empty()) fs::remove_all(scratch, ignored);
    }
    fs::path makeScratch() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-tables-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        return scratch;
    }
    fs::path scratch;
};

TEST_F(Tablebases, LoadingSaysHowManyAndNamesWhatItCouldNotUse) {
    EXPECT_EQ(loadTablebases(TABLES.string()),
              std::vector<std::string>{"info string SyzygyPath: 3 tables, up to 3 pieces"});
    EXPECT_EQ(tablebasePieces(), 3);

    // A folder that does not exist, and one with a cut copy of a table
    // beside a whole one: the rest is loaded.
    const fs::path folder = makeScratch();
    fs::copy_file(TABLES / "KQvK.rtbw", folder / "KQvK.rtbw");
    const std::vector<std::uint8_t> bytes = bytesOf(TABLES / "KRvK.rtbw");
    std::ofstream(folder / "KRvK.rtbw", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() - 64));
    const std::string missing = (folder / "nowhere").string();
    EXPECT_EQ(loadTablebases(missing + ":" + folder.string()),
              (std::vector<std::string>{"info string SyzygyPath: no folder " + missing,
                                        "info string SyzygyPath: " + (folder / "KRvK.rtbw").string() +
                                            " truncated; not used",
                                        "info string SyzygyPath: 1 tables (0 with distances to zero), up to 3 pieces"}));
    TableResult result;
    EXPECT_TRUE(probeResult(test::fromFen("8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1"), result));
    EXPECT_FALSE(probeResult(test::fromFen("8/8/8/4k3/8/8/8/R3K3 w - - 0 1"), result));

    EXPECT_TRUE(loadTablebases("<empty>").empty());
    EXPECT_EQ(tablebasePieces(), 0);
    EXPECT_FALSE(probeResult(test::fromFen("8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1"), result));
}

TEST_F(Tablebases, ProbesGiveTheSideToMovesResult) {
    loadTablebases(TABLES.string());
    struct Case {
        const char* fen;
        bool found;
        TableResult result;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", true, TABLE_WIN},
        {"8/8/8/4k3/8/8/8/R3K3 b - - 0 1", true, TABLE_LOSS},
        {"8/8/8/8/4k3/8/4P3/4K3 w - - 0 1", true, TABLE_DRAW},
        {"8/8/8/4k3/8/8/4PK2/8 w - - 0 1", true, TABLE_WIN},
        // Castling rights, and material without a table.
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", false, TABLE_DRAW},
        {"8/8/8/4k3/8/8/8/RR2K3 w - - 0 1", false, TABLE_DRAW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        TableResult result = TABLE_DRAW;
        ASSERT_EQ(probeResult(test::fromFen(c.fen), result), c.found);
        if (c.found) {
            EXPECT_EQ(result, c.result);
        }
    }
}

// At the root only the moves that keep the best result stay, and the score
// is the result's. Only Ke3 keeps the pawn ending won; with the fifty-move
// counter at 90 the rook's win takes too long and counts as a draw, unless
// the rule is off.
TEST_F(Tablebases, TheRootKeepsOnlyTheMovesThatKeepTheResult) {
    loadTablebases(TABLES.string());
    struct Case {
        const char* fen;
        bool fiftyMoveRule;
        std::vector<std::string> kept; // empty: every legal move
        int sign;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/4PK2/8 w - - 0 1", true, {"f2e3"}, 1},
        {"8/8/8/3k4/8/8/3PK3/8 w - - 0 1", true, {"e2d3"}, 1},
        {"8/8/8/4k3/8/2K5/8/7R w - - 0 1", true, {}, 1},
        {"8/8/8/4k3/8/2K5/8/7R w - - 90 80", true, {}, 0},
        {"8/8/8/4k3/8/2K5/8/7R w - - 90 80", false, {}, 1},
        {"8/8/8/4k3/8/2K5/8/7R b - - 0 1", true, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board board = test::fromFen(c.fen);
        SearchLimits limits = depthLimits(1);
        limits.tables.fiftyMoveRule = c.fiftyMoveRule;
        applyRootTables(board, limits);
        ASSERT_TRUE(limits.tableRootScore.has_value());
        const std::int32_t score = *limits.tableRootScore;
        const int sign = score > TABLE_WIN_THRESHOLD ? 1 : score < -TABLE_WIN_THRESHOLD ? -1 : score == 0 ? 0 : 9;
        EXPECT_EQ(sign, c.sign) << score;
        EXPECT_LT(score, MATE_THRESHOLD);
        if (c.kept.empty()) continue;
        std::vector<std::string> kept;
        for (const Move& m : limits.searchMoves) kept.push_back(moveToString(m));
        EXPECT_EQ(kept, c.kept);
    }
    // Outside the tables, or with the probes off, nothing changes.
    for (int limit : {7, 0}) {
        SearchLimits limits = depthLimits(1);
        limits.tables.probeLimit = limit;
        const char* fen = limit ? "8/8/8/4k3/8/8/8/RR2K3 w - - 0 1" : "8/8/8/4k3/8/8/4PK2/8 w - - 0 1";
        applyRootTables(test::fromFen(fen), limits);
        EXPECT_FALSE(limits.tableRootScore.has_value()) << fen;
        EXPECT_TRUE(limits.searchMoves.empty()) << fen;
    }
}

} // namespace
