#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// The engine binary as a child process, driven through its standard input and
// output. Every read and write has a deadline, so a hung engine fails a test
// instead of stalling the run. Standard error is inherited, so sanitizer
// reports of the child show up in the test log.
class EngineProcess {
public:
    using Timeout = std::chrono::milliseconds;
    static constexpr Timeout DEFAULT_TIMEOUT{5000};

    struct ReadResult {
        std::vector<std::string> lines; // everything read, the match included
        bool found = false;             // false: deadline passed or output ended
    };

    // QUORVEL_BINARY from the environment when set, else the engine of this
    // build.
    static std::string defaultBinary();

    // Throws std::runtime_error when the binary cannot be started.
    explicit EngineProcess(const std::string& binary = defaultBinary());
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes line and a line end. False when the engine no longer reads.
    bool send(std::string_view line, Timeout timeout = DEFAULT_TIMEOUT);
    // Writes text exactly as given, without adding a line end.
    bool sendRaw(std::string_view text, Timeout timeout = DEFAULT_TIMEOUT);
    // Ends the engine's input.
    void closeInput();

    // The next line without its line end; a last line without one is returned
    // at end of output. Empty when the deadline passes or the output has ended.
    std::optional<std::string> readLine(Timeout timeout = DEFAULT_TIMEOUT);
    // Reads lines until one satisfies done; the deadline covers the whole call.
    ReadResult readUntil(const std::function<bool(const std::string&)>& done,
                         Timeout timeout = DEFAULT_TIMEOUT);
    // Reads lines until one starts with prefix.
    ReadResult readUntil(std::string_view prefix, Timeout timeout = DEFAULT_TIMEOUT);
    // The engine's process id, for reading what the system says of it.
    pid_t pid() const { return pid_; }
    // True once the engine has closed its output and every line was read.
    bool outputEnded() const { return outputEnded_ && buffer_.empty(); }

    // The exit code, or 128 + the signal number when a signal ended it. Empty
    // when it did not end in time: it is then killed and reaped.
    std::optional<int> waitForExit(Timeout timeout = DEFAULT_TIMEOUT);

private:
    void killAndReap();

    pid_t pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string buffer_;
    bool outputEnded_ = false;
    std::optional<int> exitStatus_;
};
