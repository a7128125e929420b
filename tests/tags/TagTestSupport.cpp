/*
 * Gives the tests real files to work on: it finds fixtures, puts copies or made-up bytes into a
 * scratch folder and reads files back as raw bytes. Each ScratchDir owns one folder from
 * constructor to destructor, so a handle on a file in it should be declared after it and thus be
 * closed first. File errors are not reported here; they show up in the checks of the test.
 */
#include "TagTestSupport.h"

#include <fstream>
#include <sstream>

#include "base/Text.h"

namespace tagtest {

std::string Fixture(const std::string& name) { return base::JoinPath(TAGS_FIXTURE_DIR, name); }

ScratchDir::ScratchDir() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The counter separates folders within one process, and the process id separates test programs
    // that run at the same time.
    static int counter = 0;
    path_ = base::JoinPath(temp, base::Format("tagtest_%lu_%d", ::GetCurrentProcessId(), ++counter));
    ::CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchDir::~ScratchDir() {
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(base::JoinPath(path_, "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // DeleteFile refuses read-only files and RemoveDirectory refuses folders that are not
            // empty, so the attribute is cleared before each deletion.
            std::string file = base::JoinPath(path_, fd.cFileName);
            ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(file.c_str());
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(path_.c_str());
}

std::string ScratchDir::Copy(const std::string& fixture, const std::string& as) const {
    std::string target = base::JoinPath(path_, as.empty() ? fixture : as);
    ::CopyFileA(Fixture(fixture).c_str(), target.c_str(), FALSE);
    return target;
}

std::string ScratchDir::Write(const std::string& name, const std::string& bytes) const {
    std::string target = base::JoinPath(path_, name);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the path is returned. An existing file is replaced.
    std::ofstream(target, std::ios::binary) << bytes;
    return target;
}

int ScratchDir::FileCount() const {
    int n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(base::JoinPath(path_, "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        // The search also returns "." and "..", which are folders and so are not counted.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return n;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Cp(const char* utf8) { return base::Utf8ToAnsi(utf8); }

}  // namespace tagtest
