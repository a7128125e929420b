#include "MvlSave.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "base/Lock.h"
#include "base/Text.h"
#include "formats/MvlFile.h"
#include "system/AccessGrant.h"

namespace {

// Archive and album members are written only when they are archives themselves.
constexpr char kArchiveExtensions[] = "*.qzp;*.zip;*.sab;*.rar;";
// Folder chains deeper than this are taken as a loop in the parent IDs.
constexpr int kMaxFolderDepth = 256;

bool IsFavourite(const FACTORY_UNIT_INFO& unit) {
    return unit.imageKind == kImageFavouriteClosed || unit.imageKind == kImageFavouriteOpen;
}

class CPlanner {
public:
    CPlanner(CMvlSave::Plan& plan, CUnitFactory* factory) : plan_(plan), factory_(factory) {}

    void Unit(const UnitRef& unit, const std::string& tempFolder) {
        FolderChain(unit, 0);
        if (CMvlSave::LeftOut(*unit, tempFolder)) return;
        if (CMvlSave::IsOnline(*unit) && !CMvlSave::HasOnlineInfo(*unit)) return;
        plan_.entries.push_back(unit);
    }

    // A favourite folder that holds no file yet is the user's all the same: it is written after
    // the files, with the folders around it.
    void EmptyFavourite(const UnitRef& unit) {
        if (unit->nodeKind != kNodeFolder || !IsFavourite(*unit) || written_.count(unit->unitId)) return;
        FolderChain(unit, 0);
        if (written_.insert(unit->unitId).second) plan_.entries.push_back(unit);
    }

private:
    void FolderChain(const UnitRef& unit, int depth) {
        const UINT parentId = unit->parentId;
        // Units of one folder follow each other: a folder already written needs no look-up.
        if (!factory_ || !parentId || depth > kMaxFolderDepth || written_.count(parentId)) return;
        const UnitRef folder = factory_->FindUnitRef(parentId);
        if (!folder || folder.get() == unit.get()) return;
        FolderChain(folder, depth + 1);
        if (!written_.insert(folder->unitId).second) return;
        plan_.entries.push_back(folder);
    }

    CMvlSave::Plan& plan_;
    CUnitFactory* factory_;
    std::unordered_set<UINT> written_;
};

// The texts of the entry being written, in buffers that keep their room from one to the next.
struct EntryTexts {
    std::string pattern;
    std::string title;
};

void WriteEntry(CMvlFile& file, FACTORY_UNIT_INFO& unit, const std::string& hostPattern, EntryTexts& texts) {
    std::string& pattern = texts.pattern;
    std::string& title = texts.title;
    UINT seconds = 0;
    {
        // One reading of the texts, as a tag refresh may be rewriting them.
        base::ScopedCriticalSection hold(unit.lock);
        unit.pattern.CopyTo(pattern);
        unit.title.CopyTo(title);
        seconds = unit.duration;
    }
    // A title built with another pattern is rebuilt after loading; its time is read again then.
    // A unit never titled from its tags (a stream, a missing file: no pattern) keeps the time its
    // list gave it, which nothing could read again.
    const bool stale = !pattern.empty() && !base::EqualsNoCase(pattern, hostPattern);
    const int duration = stale ? 0 : static_cast<int>(seconds);
    const int kindSum = unit.sourceKind + unit.nodeKind;
    // Without a duration the title is kept all the same: a stream or a missing file has no tags
    // to rebuild it from after loading.
    const bool keepTitle = unit.nodeKind == kNodeFile;
    if (CMvlSave::IsOnline(unit) && CMvlSave::HasOnlineInfo(unit)) {
        std::string info = base::Format("%s*%s*%s*%s*%s*%s|", unit.online[0].c_str(), unit.online[1].c_str(),
                                        unit.online[2].c_str(), unit.online[3].c_str(), unit.online[4].c_str(),
                                        unit.online[5].c_str());
        file.WriteOnlineEntry(info, unit.path, unit.unitId, unit.parentId, unit.expanded, kindSum, unit.sourceKind);
    } else if (unit.hasWidePath && !unit.widePath.empty()) {
        file.WriteWideEntry(duration, title, unit.widePath, unit.unitId, unit.parentId, unit.expanded, kindSum,
                            keepTitle);
    } else {
        file.WriteFileEntry(duration, title, unit.path, unit.unitId, unit.parentId, unit.expanded, kindSum,
                            IsFavourite(unit) ? 5 : 0, keepTitle);
    }
}

}  // namespace

bool CMvlSave::IsOnline(const FACTORY_UNIT_INFO& unit) {
    return unit.sourceKind == kSourceOnlineMusic || unit.sourceKind == kSourceOnlineVideo;
}

bool CMvlSave::HasOnlineInfo(const FACTORY_UNIT_INFO& unit) {
    for (int i = 0; i < UnitOnlineInfo::kCount; ++i)
        if (!unit.online[i].empty()) return true;
    return false;
}

std::string CMvlSave::TempFolder() {
    char folder[MAX_PATH + 1] = {};
    DWORD n = ::GetTempPathA(MAX_PATH + 1, folder);
    return n > 0 && n <= MAX_PATH ? std::string(folder, n) : std::string();
}

bool CMvlSave::LeftOut(const FACTORY_UNIT_INFO& unit, const std::string& tempFolder) {
    if (unit.sourceKind == kSourceArchive) {
        const std::string extension(base::ExtensionPart(unit.title.get()));
        if (extension.empty()) return true;
        const std::string list = kArchiveExtensions;
        std::string probe = "*." + extension + ";";
        std::transform(probe.begin(), probe.end(), probe.begin(),
                       [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
        return list.find(probe) == std::string::npos;
    }
    if (IsOnline(unit)) return false;
    // Files unpacked for playing live in the temporary folder and are gone next time.
    return !tempFolder.empty() && unit.path.find(tempFolder) != std::string::npos;
}

CMvlSave::Plan CMvlSave::MakePlan(const UNIT_LIST& units, CUnitFactory* factory) {
    Plan plan;
    if (CConfig* config = GetConfig()) plan.hostPattern = config->GetString(mavrin_config::kTitlePattern, "");
    const std::string tempFolder = TempFolder();
    plan.entries.reserve(units.size() + units.size() / 8);
    CPlanner planner(plan, factory);
    for (const UnitRef& unit : units) {
        if (!unit) continue;
        try {
            planner.Unit(unit, tempFolder);
        } catch (...) {
        }
    }
    if (factory) {
        for (const UnitRef& unit : factory->GetAllUnitRefs()) {
            try {
                planner.EmptyFavourite(unit);
            } catch (...) {
            }
        }
    }
    return plan;
}

CMvlSave::Outcome CMvlSave::Write(const std::wstring& path, const Plan& plan, const std::atomic<bool>* abandon,
                                  bool allowInPlace) {
    Outcome outcome;
    CMvlFile file;
    file.AllowInPlace(allowInPlace);
    if (!file.WriteHeader(path)) {
        outcome.error = file.LastError();
        return outcome;
    }
    EntryTexts texts;
    for (const UnitRef& unit : plan.entries) {
        if (abandon && abandon->load()) {
            file.Abandon();
            return outcome;
        }
        try {
            WriteEntry(file, *unit, plan.hostPattern, texts);
        } catch (...) {
            // One entry that cannot be written is left out; the rest is written.
        }
    }
    outcome.complete = file.Close();  // the finished file replaces the old one only now
    outcome.error = outcome.complete ? 0 : file.LastError();
    return outcome;
}

void CMvlSave::OpenToEveryone(const std::wstring& path) {
    const std::wstring full = CPlainFile::LongPath(path);
    ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
    CAccessGrant grant;
    if (grant.Init("everyone", 0xF003F, 3)) grant.GrantFile(std::wstring_view(path));
    grant.Release();
}
