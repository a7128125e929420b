#pragma once
// The unit factory manager: the plug-ins' way to open files, folders, URLs, online records and
// playlist files as units. Requests go to the generator thread; this object only checks and
// queues them, so every call returns at once.
#include "roDivuzi.h"

namespace rodivuzi {

class CUnitFactoryMgrImpl final : public CUnitFactoryMgr {
public:
    static CUnitFactoryMgrImpl& Instance();

    BOOL OpenUnits(const std::vector<std::string>& paths, BOOL play, UINT insertAfter, LPARAM reserved) override;
    BOOL OpenUnitsUnicode(const std::vector<std::wstring>& paths, BOOL play, UINT insertAfter,
                          LPARAM reserved) override;
    BOOL OpenUrl(const char* url, BOOL play, UINT insertAfter, LPARAM reserved) override;
    BOOL OpenUnitsPcube(const std::vector<PCUBEUNIT>& units, BOOL play, UINT insertAfter) override;
    BOOL LoadPlaylistFile(const char* path, BOOL play, BOOL replace) override;
    BOOL LoadPlaylistFileUnicode(const wchar_t* path, BOOL play, BOOL replace) override;
    BOOL FindUnitPlayUnit(const char* first, const char* second) override;
    FACTORY_UNIT_INFO* GetActiveUnit(BOOL fallback) override;
    UnitRef GetActiveUnitRef(BOOL fallback) override;
    BOOL IsGeneratorWorking() override;
    BOOL InsertData(const FACTORY_GENERATOR_INFO& info) override;
    BOOL OpenForceUnits(const char* name, int nodeKind) override;
    BOOL PrepareSortListThread(int key, WPARAM reserved1, LPARAM reserved2) override;

private:
    CUnitFactoryMgrImpl() = default;
    BOOL FindAndPlay(const char* first, const char* second);
    BOOL OpenWide(std::vector<std::wstring> paths, BOOL play, UINT insertAfter);
};

}  // namespace rodivuzi
