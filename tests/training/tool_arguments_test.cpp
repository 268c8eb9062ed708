#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_arguments.h"

namespace {

// Parses the words as a tool's command line with the trainer's kinds of
// option: "--epochs N", "--data FILE...", "--quiet".
bool parse(std::vector<std::string> words, ToolArguments& args, std::string& error) {
    words.insert(words.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return args.parse(static_cast<int>(argv.size()), argv.data(), {"epochs", "lr"}, {"data"}, {"quiet"}, error);
}

TEST(ToolArgumentsTest, MistypedCommandLinesAreRefused) {
    const std::vector<std::vector<std::string>> refused = {
        {"--epoch", "3"},                 // unknown name
        {"--epochs", "3", "--epochs", "4"}, // twice
        {"--epochs"},                     // no value
        {"--epochs", "3", "4"},           // two values for one
        {"3"},                            // a word before any name
        {"--quiet", "yes"},               // a flag with a value
        {"--data"},
    };
    for (const auto& words : refused) {
        ToolArguments args;
        std::string error;
        EXPECT_FALSE(parse(words, args, error)) << words.front();
        EXPECT_FALSE(error.empty());
    }
}

TEST(ToolArgumentsTest, ValuesReadAsNumbersWithinTheirBoundsOrAreRefused) {
    ToolArguments args;
    std::string error;
    ASSERT_TRUE(parse({"--data", "a.bin", "dir", "--epochs", "12", "--quiet", "--lr", "0.002"}, args, error)) << error;
    EXPECT_EQ(args.all("data"), (std::vector<std::string>{"a.bin", "dir"}));
    EXPECT_TRUE(args.has("quiet"));
    std::uint64_t epochs = 0;
    double lr = 0;
    EXPECT_TRUE(args.number("epochs", 1, 100, 30, epochs, error));
    EXPECT_EQ(epochs, 12u);
    EXPECT_TRUE(args.real("lr", 0, 1, 0.001, lr, error));
    EXPECT_DOUBLE_EQ(lr, 0.002);
    EXPECT_FALSE(args.number("epochs", 20, 100, 30, epochs, error)); // below the bound
    EXPECT_FALSE(args.real("lr", 0.01, 1, 0.001, lr, error));

    ToolArguments bad;
    ASSERT_TRUE(parse({"--epochs", "12x", "--lr", "fast"}, bad, error));
    EXPECT_FALSE(bad.number("epochs", 1, 100, 30, epochs, error));
    EXPECT_FALSE(bad.real("lr", 0, 1, 0.001, lr, error));

    ToolArguments none;
    ASSERT_TRUE(parse({}, none, error));
    EXPECT_TRUE(none.number("epochs", 1, 100, 30, epochs, error));
    EXPECT_EQ(epochs, 30u); // the fallback
}

} // namespace
