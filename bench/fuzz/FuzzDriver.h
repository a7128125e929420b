#pragma once
// What the in-process fuzz drivers share: the command line (--seconds N --seed S [--case K]),
// a generator per case derived from the seed and the case's number (so that any case can be
// run again alone), a deadline per case, and the input of a case that hangs, crashes or
// breaks a rule left behind in the temporary folder for replay.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "TestFiles.h"

namespace fuzz {

struct Options {
    double seconds = 10;
    uint32_t seed = 1;
    int64_t onlyCase = -1;  // --case K: that case alone
};

// False, with the usage on stderr, for anything but the options above.
bool ParseOptions(int argc, char** argv, const char* name, Options& options);

// What one case reports: empty when every rule held, else what broke.
using Verdict = std::string;

class Driver {
public:
    Driver(const char* name, const Options& options) : name_(name), options_(options) {}
    // Runs cases until the time is up (or the one case asked for); prints the figures. The
    // program's exit code: 0 when every case held, 1 otherwise. A case over the deadline or
    // one that crashes ends the program at once with 2 or 3.
    int Run(const std::function<Verdict(std::mt19937& random, int64_t number)>& one);
    // The case's input, kept for a report; written out only when the case goes wrong.
    static void Keep(std::string input, const char* extension);
    // Counted and printed with the figures (for example, how many inputs a reader accepted).
    void Count(const char* what) { ++counts_[what]; }

private:
    const char* name_;
    Options options_;
    std::map<std::string, int64_t> counts_;
};

// Random bytes, or random characters of `alphabet`.
std::string RandomBytes(std::mt19937& random, size_t maxLength, std::string_view alphabet = {});
// Flips, inserts, repeats and cuts bytes of a sound input, favouring the bytes in `special`.
std::string Mutate(std::mt19937& random, std::string bytes, std::string_view special);

// Up to `most` fragments picked at random, joined; an empty fragment stands for a NUL.
std::string Fragments(std::mt19937& random, const std::vector<const char*>& fragments, int most);
// The files of a folder the build makes, whole; false (with a message) when one is missing.
bool ReadSeeds(const char* program, const std::string& folder, const std::vector<const char*>& names,
               std::vector<std::string>& seeds);

using test_support::MakeScratchFolder;
using test_support::ReadBytes;
using test_support::RemoveTree;
using test_support::WriteBytes;

}  // namespace fuzz
