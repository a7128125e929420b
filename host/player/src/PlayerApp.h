#pragma once
// The player's run: set-up, the plug-ins, the message loop and the orderly end.
#include <memory>
#include <vector>

#include "KernelWindow.h"
#include "PlayerOptions.h"
#include "PlaylistPlugin.h"
#include "StandInPlugin.h"

namespace player {

class PlayerApp {
public:
    explicit PlayerApp(PlayerOptions options) : options_(std::move(options)) {}
    int Run();

private:
    void ConfigureSkinFolder();
    void StartStandIns();
    void ReportError(const std::string& text);
    static void MessageLoop();
    void Shutdown();

    PlayerOptions options_;
    KernelWindow kernel_;
    std::vector<std::unique_ptr<StandInPlugin>> standIns_;
    PlaylistPlugin playlist_;
};

}  // namespace player
