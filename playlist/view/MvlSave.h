#pragma once
// The .mvl save in two halves: the plan (which folders and units are written, in which order)
// is taken from the rows on the user-interface thread, so that the list a plan holds is always
// one whole list; the writing reads only the plan's held units and may run on a worker.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "roDivuzi.h"

class CMvlSave {
public:
    struct Plan {
        // Folder and unit entries in the order they are written.
        std::vector<UnitRef> entries;
        // The host's title pattern when the plan was made (a title built with another one is
        // written without its duration, which is then read again after loading).
        std::string hostPattern;
    };

    // units: the file units of the rows in display order. Folders come just before the first
    // unit inside them (outermost first); favourite folders without files follow at the end.
    static Plan MakePlan(const UNIT_LIST& units, CUnitFactory* factory);

    struct Outcome {
        bool complete = false;  // the file replaced the previous one
        DWORD error = 0;        // the platform's error when it did not
    };
    // Writes the plan to path, aside and then in place of the previous file. With abandon set
    // (checked between entries) the file written so far is dropped and the previous one stays.
    // allowInPlace false: a folder that takes no new file is not written at all, rather than the
    // file in place (a process killed meanwhile would leave it torn).
    static Outcome Write(const std::wstring& path, const Plan& plan, const std::atomic<bool>* abandon,
                         bool allowInPlace);

    // Whether a unit stays out of every playlist file: album members that are no archives, and
    // files unpacked into the temporary folder for playing. Online units are judged apart.
    static bool LeftOut(const FACTORY_UNIT_INFO& unit, const std::string& tempFolder);
    static std::string TempFolder();
    // Every playlist file saved is made plain and open to every account of the machine.
    static void OpenToEveryone(const std::wstring& path);
    static bool IsOnline(const FACTORY_UNIT_INFO& unit);
    static bool HasOnlineInfo(const FACTORY_UNIT_INFO& unit);
};
