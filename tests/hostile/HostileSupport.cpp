/*
 * Gives test cases a scratch folder of their own and plain byte-for-byte file access. The
 * constructor makes the folder, File builds paths inside it, and the destructor passes it to
 * RemoveTree, which empties it from the bottom up. Failed Windows calls during creation and
 * removal are not reported.
 */
#include "HostileSupport.h"

#include <fstream>
#include <sstream>

#include "base/Text.h"

namespace hostile {
namespace {

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(base::JoinPath(folder, "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these two entries would make the recursion revisit this folder or climb
            // into its parent.
            if (name == "." || name == "..") continue;
            const std::string path = base::JoinPath(folder, name);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {  // the link, never what it points to
                // RemoveDirectoryA takes a junction or folder link and fails on a file link, which
                // DeleteFileA then removes.
                if (!::RemoveDirectoryA(path.c_str())) ::DeleteFileA(path.c_str());
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileA(path.c_str());
            }
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryA(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(const char* name) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    // The process id keeps parallel runs apart and the counter keeps folders within one run apart,
    // even when cases share a name.
    path_ = base::JoinPath(temp, base::Format("hostile_%lu_%s_%d", ::GetCurrentProcessId(), name, ++counter));
    ::CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

std::string ScratchFolder::File(const std::string& name) const { return base::JoinPath(path_, name); }

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace hostile
