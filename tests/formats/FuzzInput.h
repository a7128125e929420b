#pragma once
// Random and mutated bytes for the readers' fuzz test and fuzz driver.
#include <random>
#include <string>
#include <string_view>

namespace fuzz_input {

// Up to `maxLength` bytes, any value or from `alphabet`.
inline std::string RandomBytes(std::mt19937& rng, size_t maxLength, std::string_view alphabet = {}) {
    std::string bytes(rng() % (maxLength + 1), '\0');
    for (char& c : bytes) c = alphabet.empty() ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    return bytes;
}

// Flips, inserts, repeats and cuts bytes of a valid file; favours the bytes the parsers look for.
inline std::string Mutate(std::mt19937& rng, std::string bytes) {
    static const char kSpecial[] = {'\r', '\n', '|', ',', '0', '9', '-', '\0', '#', '<', '=', '[', ']', '%',
                                    '/', '\\', ':', '.', '"', '\xEF', '\xBB', '\xBF', '\xFF', '\xFE', '\x80'};
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        size_t at = rng() % bytes.size();
        char c = rng() % 2 ? kSpecial[rng() % sizeof kSpecial] : static_cast<char>(rng() & 0xFF);
        switch (rng() % 5) {
        case 0: bytes[at] = c; break;
        case 1: bytes.insert(at, 1, c); break;
        case 2: bytes.erase(at, 1 + rng() % 16); break;
        case 3: bytes.insert(at, bytes.substr(at, rng() % 64)); break;
        default: bytes.resize(at); break;
        }
    }
    return bytes;
}

}  // namespace fuzz_input
