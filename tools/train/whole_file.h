#pragma once

// The trainer's outputs are written beside their place and renamed into
// it, so that a net or a checkpoint is never seen half written, even by a
// run stopped in the middle of one.

#include <string>
#include <vector>

bool replaceFile(const std::string& path, const std::vector<unsigned char>& bytes);
