// The library's exported functions. Handles are checked against the set of open ones, and no
// exception leaves an export.
#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "TagSession.h"
#include "vaZuvevi.h"

// Exposes tag sessions through a C interface in which a handle is the address of a heap object
// holding one session. Opening adds that address to g_open and closing removes it. The calls in
// between look the handle up there first, so a null or unregistered one yields kEmpty or 0 and its
// session is not touched.
struct TagParserFile {
    tags::TagSession session;
};

namespace {
std::atomic<void*> g_audio{nullptr};
std::mutex g_lock;
std::set<TagParserFile*> g_open;
const char kEmpty[] = "";

// The handle is compared as a plain address and not dereferenced. The lock covers the lookup
// alone, so work on one file does not hold up another.
TagParserFile* Live(TagParserHandle handle) {
    std::lock_guard<std::mutex> hold(g_lock);
    return handle && g_open.count(handle) ? handle : nullptr;
}
}  // namespace

extern "C" {

int TagParserInitialize(void* audio) {
    g_audio = audio;
    return 1;
}

void TagParserFinalize(void) { g_audio = nullptr; }

TagParserHandle TagParserOpenFile(const char* path) {
    if (!path || !*path) return nullptr;
    try {
        auto file = std::make_unique<TagParserFile>();
        if (!file->session.Open(path)) return nullptr;
        std::lock_guard<std::mutex> hold(g_lock);
        // Insert before release: if the insert throws, the unique_ptr still owns the object and
        // frees it.
        g_open.insert(file.get());
        return file.release();
    } catch (...) {
        return nullptr;
    }
}

void TagParserCloseFile(TagParserHandle handle) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Of two closes with the same handle, only the one that erases the entry goes on to
        // delete.
        if (!handle || !g_open.erase(handle)) return;
    }
    // Deleted outside the lock, so tearing down a session does not block other calls.
    delete handle;
}

const char* TagParserGetDescription(TagParserHandle handle, int title_style, const char* title_pattern,
                                    unsigned pattern_flags) {
    TagParserFile* f = Live(handle);
    if (!f) return kEmpty;
    try {
        return f->session.Description(title_style, title_pattern, pattern_flags);
    } catch (...) {
        return kEmpty;
    }
}

const char* TagParserGetFileInfo(TagParserHandle handle, int number) {
    TagParserFile* f = Live(handle);
    if (!f) return kEmpty;
    try {
        return f->session.FileInfo(number);
    } catch (...) {
        return kEmpty;
    }
}

const char* TagParserGetData(TagParserHandle handle, int field) {
    TagParserFile* f = Live(handle);
    if (!f) return kEmpty;
    try {
        return f->session.Get(field);
    } catch (...) {
        return kEmpty;
    }
}

// 0 stands alike for a handle that is not open, a refusal by the session and an exception.
int TagParserSetData(TagParserHandle handle, int field, const char* text) {
    TagParserFile* f = Live(handle);
    if (!f) return 0;
    try {
        return f->session.Set(field, text) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int TagParserApplyFile(TagParserHandle handle) {
    TagParserFile* f = Live(handle);
    if (!f) return 0;
    try {
        return f->session.Apply() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
