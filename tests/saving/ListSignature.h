#pragma once
// The signature of a list of paths in order, which the kill test and its child both take: the
// child of each list it shows, the test of the file the kill left.
#include <cstdint>
#include <string>
#include <vector>

namespace saving_test {

inline uint64_t ListSignature(const std::vector<std::string>& paths) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a, the path bytes and a line end each
    for (const std::string& path : paths) {
        for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ '\n') * 1099511628211ull;
    }
    return hash;
}

}  // namespace saving_test
