#pragma once
// The player's command line.
#include <string>
#include <vector>

namespace player {

struct PlayerOptions {
    std::string skinFolder;  // --skin DIR
    int exitAfterMs = 0;     // --exit-after MS: quit on its own (smoke runs, screenshots)
    std::vector<std::string> addPaths;  // --add PATH: opened once the playlist has started
    bool playAdded = false;             // --play: the first unit added is played
    std::vector<std::string> unknown;
};

PlayerOptions ParseOptions(const std::vector<std::string>& args);
// The process's arguments after the program name, in the ANSI code page.
std::vector<std::string> CommandLineArguments();

}  // namespace player
