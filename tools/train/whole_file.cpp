/*
 * Writes the whole buffer to a ".part" sibling and renames it over the target once the write and
 * close have succeeded.
 */
#include "whole_file.h"

#include <cstdio>

bool replaceFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    const std::string partial = path + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first, so a short write still closes the file; it also reports buffered bytes
    // that failed to go out.
    if (std::fclose(file) != 0 || !written) return false;
    return std::rename(partial.c_str(), path.c_str()) == 0;
}
