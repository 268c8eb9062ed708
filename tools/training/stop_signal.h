#pragma once

// The long-running tools' way to end cleanly: Ctrl-C or SIGTERM sets one
// flag, which their runs poll, so that they stop with their files whole.

#include <atomic>

// Installs the handlers for SIGINT and SIGTERM; the flag they set.
const std::atomic<bool>& stopOnSignals();
