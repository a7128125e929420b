#pragma once
// The test run's recycle bin as Wine keeps it: the trash of the run's own home inside the build
// folder ($XDG_DATA_HOME/Trash, set by scripts/test; else the home's .local/share/Trash), with
// files\NAME for each file it holds and info\NAME.trashinfo recording where it came from.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace test_env {

// A folder of the bin ("files" or "info") as the programs see it; empty where it is unknown.
inline std::string RecycleBinFolder(const char* part) {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        data = std::string("Z:") + xdg;
        for (char& c : data)
            if (c == '/') c = '\\';
    } else {
        // Wine names the Unix home folder "\??\Z:\home\user".
        char home[MAX_PATH] = {};
        if (!::GetEnvironmentVariableA("WINEHOMEDIR", home, MAX_PATH)) return {};
        data = home;
        if (data.rfind("\\??\\", 0) == 0) data.erase(0, 4);
        data += "\\.local\\share";
    }
    return data + "\\Trash\\" + part;
}

// Names of the bin's records (NAME.trashinfo) whose original path contains marker.
inline std::vector<std::string> RecycleBinRecords(const std::string& marker) {
    std::vector<std::string> records;
    const std::string info = RecycleBinFolder("info");
    if (info.empty()) return records;
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((info + "\\*.trashinfo").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return records;
    do {
        const std::string path = info + "\\" + data.cFileName;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) continue;
        char text[2048] = {};
        std::fread(text, 1, sizeof(text) - 1, file);
        std::fclose(file);
        if (std::strstr(text, marker.c_str())) records.push_back(data.cFileName);
    } while (::FindNextFileA(find, &data));
    ::FindClose(find);
    return records;
}

// How many of the records are for a file named name (the bin adds a suffix to repeated names).
inline int CountInRecycleBin(const std::vector<std::string>& records, const std::string& name) {
    int count = 0;
    for (const std::string& record : records)
        if (record == name + ".trashinfo" || record.rfind(name + "-", 0) == 0) ++count;
    return count;
}

// Takes what the records under marker describe out of the bin for good.
inline void EmptyRecycleBinOf(const std::string& marker) {
    for (const std::string& record : RecycleBinRecords(marker)) {
        const std::string name = record.substr(0, record.size() - std::strlen(".trashinfo"));
        std::string from = RecycleBinFolder("files") + "\\" + name;
        from.push_back('\0');
        SHFILEOPSTRUCTA op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        ::SHFileOperationA(&op);
        ::DeleteFileA((RecycleBinFolder("info") + "\\" + record).c_str());
    }
}

}  // namespace test_env
