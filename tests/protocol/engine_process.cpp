/*
 * Starts a binary by fork and execv with pipes on its standard input and output, and exchanges
 * lines with it under deadlines. The constructor returns only once the exec has succeeded. Writes
 * use a non-blocking descriptor, with poll doing the waiting; reads gather chunks in buffer_, from
 * which readLine cuts the lines that both readUntil forms test. A pid_ above zero means a child
 * not yet reaped: waitForExit and killAndReap reset it, so no later signal can reach a reused
 * process id.
 */
#include "engine_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, rounded up so poll never spins on zero.
int msLeft(Clock::time_point deadline) {
    // With 0.3 ms left this gives 1. A passed deadline gives 0, as poll would take a negative
    // number for no time limit.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

std::runtime_error systemError(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

void makePipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw systemError("pipe2", errno);
    }
}

} // namespace

std::string EngineProcess::defaultBinary() {
    if (const char* binary = std::getenv("QUORVEL_BINARY"); binary != nullptr && *binary != '\0') {
        return binary;
    }
    return QUORVEL_DEFAULT_BINARY;
}

EngineProcess::EngineProcess(const std::string& binary) {
    // A write to an engine that has exited must fail with EPIPE, not end the
    // test run.
    std::signal(SIGPIPE, SIG_IGN);

    // All ends are close-on-exec, so the child keeps only its own stdin and
    // stdout and a closed input really reaches it as end of file. The status
    // pipe carries errno from a failed execv; it closes empty on success.
    int input[2];
    int output[2];
    int status[2];
    makePipe(input);
    makePipe(output);
    makePipe(status);

    // Built before fork: the child may only make async-signal-safe calls.
    std::string path = binary;
    char* argv[] = {path.data(), nullptr};

    pid_ = fork();
    if (pid_ < 0) {
        // Kept before the close calls, which may overwrite errno.
        int error = errno;
        for (int fd : {input[0], input[1], output[0], output[1], status[0], status[1]}) {
            close(fd);
        }
        throw systemError("fork", error);
    }
    if (pid_ == 0) {
        // An ignored signal stays ignored across execv, so the parent's SIG_IGN is undone here.
        struct sigaction defaultAction {};
        defaultAction.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &defaultAction, nullptr);
        // A pipe end may already sit on 0 or 1 when the test runs with those
        // closed; dup2 would then keep its close-on-exec flag.
        for (auto [fd, target] : {std::pair{input[0], STDIN_FILENO}, std::pair{output[1], STDOUT_FILENO}}) {
            if (fd == target) {
                fcntl(fd, F_SETFD, 0);
            } else {
                dup2(fd, target);
            }
        }
        execv(path.c_str(), argv);
        int error = errno;
        ssize_t ignored = write(status[1], &error, sizeof error);
        (void)ignored;
        // Skips the exit handlers and stdio buffers copied from the parent, which exit would run
        // and flush a second time.
        _exit(127);
    }

    // While the parent held output[1] or status[1] open, reads from those pipes would never see
    // end of file.
    close(input[0]);
    close(output[1]);
    close(status[1]);
    toEngine_ = input[1];
    fromEngine_ = output[0];
    fcntl(toEngine_, F_SETFL, O_NONBLOCK);

    int execError = 0;
    ssize_t got;
    do {
        // Blocks until a successful exec closes the child's status[1], which gives 0 bytes, or
        // until the errno of a failed one arrives.
        got = read(status[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(status[0]);
    if (got > 0) {
        killAndReap();
        throw systemError("cannot start " + binary, execError);
    }
}

EngineProcess::~EngineProcess() {
    if (toEngine_ >= 0) {
        close(toEngine_);
    }
    if (fromEngine_ >= 0) {
        close(fromEngine_);
    }
    killAndReap();
}

bool EngineProcess::send(std::string_view line, Timeout timeout) {
    std::string text(line);
    text += '\n';
    return sendRaw(text, timeout);
}

bool EngineProcess::sendRaw(std::string_view text, Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!text.empty()) {
        if (toEngine_ < 0) {
            return false;
        }
        ssize_t written = write(toEngine_, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false; // EPIPE: the engine closed its input
        }
        // Reached when the pipe is full. A write may also take only part of the text, so the loop
        // goes on with the rest once there is room.
        pollfd ready{toEngine_, POLLOUT, 0};
        if (poll(&ready, 1, msLeft(deadline)) == 0) {
            return false;
        }
    }
    return true;
}

void EngineProcess::closeInput() {
    if (toEngine_ >= 0) {
        close(toEngine_);
        toEngine_ = -1;
    }
}

std::optional<std::string> EngineProcess::readLine(Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Buffered lines are served before the pipe is touched, even with a zero timeout. With
        // "ab\ncd" in the buffer, "ab" is returned and "cd" waits for its line end or the end of
        // output.
        if (auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        if (outputEnded_) {
            if (buffer_.empty()) {
                return std::nullopt;
            }
            return std::exchange(buffer_, {});
        }
        pollfd ready{fromEngine_, POLLIN, 0};
        int polled = poll(&ready, 1, msLeft(deadline));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            // A partial line stays in buffer_ for the next call.
            return std::nullopt;
        }
        char chunk[4096];
        ssize_t got = read(fromEngine_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            outputEnded_ = true;
        }
    }
}

EngineProcess::ReadResult EngineProcess::readUntil(
    const std::function<bool(const std::string&)>& done, Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    ReadResult result;
    // Each line gets only what is left of the common deadline; after it, lines already buffered or
    // ready are still taken.
    while (auto line = readLine(std::chrono::milliseconds(msLeft(deadline)))) {
        result.lines.push_back(*line);
        if (done(*line)) {
            result.found = true;
            break;
        }
    }
    return result;
}

EngineProcess::ReadResult EngineProcess::readUntil(std::string_view prefix, Timeout timeout) {
    return readUntil([prefix](const std::string& line) { return line.starts_with(prefix); },
                     timeout);
}

std::optional<int> EngineProcess::waitForExit(Timeout timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!exitStatus_ && pid_ > 0) {
        int status = 0;
        pid_t reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) {
            pid_ = -1;
            // A child ended by SIGKILL, signal 9, gives 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (reaped < 0 && errno != EINTR) {
            pid_ = -1;
        } else if (Clock::now() >= deadline) {
            // exitStatus_ stays empty and pid_ becomes -1, so later calls return empty at once.
            killAndReap();
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return exitStatus_;
}

void EngineProcess::killAndReap() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGKILL);
    int status = 0;
    // A signal may interrupt the wait; without the retry the child would stay a zombie.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
