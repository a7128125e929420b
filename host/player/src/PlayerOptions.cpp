/*
 * Turns the process's wide command line into ANSI strings and sorts them into one PlayerOptions
 * value. Neither step reports an error: a command line that cannot be split gives no arguments and
 * so the defaults, and words that match no option are collected in unknown.
 */
#include "PlayerOptions.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "base/Text.h"

namespace player {

PlayerOptions ParseOptions(const std::vector<std::string>& args) {
    PlayerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool hasValue = i + 1 < args.size();
        // An option that needs a value but stands last goes to unknown. The value itself is not
        // examined: "--skin --play" makes "--play" the folder.
        if (arg == "--skin" && hasValue) {
            options.skinFolder = args[++i];
        } else if (arg == "--add" && hasValue) {
            options.addPaths.push_back(args[++i]);
        } else if (arg == "--play") {
            options.playAdded = true;
        } else if (arg == "--exit-after" && hasValue) {
            int ms = std::atoi(args[++i].c_str());
            // atoi gives 0 for text that is no number, so such input and negative values both end
            // as 0, the field's default.
            options.exitAfterMs = ms > 0 ? ms : 0;
        } else {
            options.unknown.push_back(arg);
        }
    }
    return options;
}

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!argv) return args;
    for (int i = 1; i < count; ++i) args.push_back(base::ToAnsi(argv[i]));
    ::LocalFree(argv);
    return args;
}

}  // namespace player
