/*
 * Runs the player with the parsed command line and turns a C++ exception into exit code 1.
 */
#include <windows.h>

#include "PlayerApp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        player::PlayerApp app(player::ParseOptions(player::CommandLineArguments()));
        return app.Run();
    } catch (...) {
        return 1;
    }
}
