#pragma once
// A file over the Win32 file API with the few members the playlist formats use. Writes report
// failure instead of throwing, so that a writer can end one entry and go on with the next.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Handles.h"

class CPlainFile {
public:
    enum class Mode {
        kRead,     // an existing file, others may read it meanwhile
        kReplace,  // written aside in the same folder; Close() puts it in place of the target
    };

    CPlainFile() = default;
    virtual ~CPlainFile();
    CPlainFile(const CPlainFile&) = delete;
    CPlainFile& operator=(const CPlainFile&) = delete;

    // 8-bit paths are in the system code page. kReplace writes to "<name>~XXXX.tmp" beside the
    // target (paths near or over MAX_PATH in the "\\?\" form) and first removes such files that
    // an earlier, interrupted save left. Where the folder takes no new file but the target may
    // be written, the target is written in place: its previous contents are kept (in memory,
    // and in a copy in the temporary folder until the save ends) and put back if a write fails.
    bool Open(std::string_view path, Mode mode);
    bool Open(std::wstring_view path, Mode mode);
    bool IsOpen() const { return static_cast<bool>(handle_); }

    // Bytes read; 0 at the end of the file or on error.
    size_t Read(void* data, size_t size);
    // Writes are gathered and go to disk in large pieces (a save of a long list would otherwise
    // cost one system call per line). False once any write has failed; the file then counts as
    // failed.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    bool Failed() const { return failed_; }
    uint64_t Size() const;

    // A file opened with kReplace replaces its target only when every write succeeded;
    // otherwise what was written is dropped and the previous file stays. Returns false then.
    virtual bool Close();
    // Drops what was written: the target stays as it was (a save that lost to another).
    void Abandon();
    // false: kReplace never writes the target in place, so that a process killed while writing
    // cannot leave it torn (the open fails instead where the folder takes no new file).
    void AllowInPlace(bool allow) { allowInPlace_ = allow; }
    // The platform's error code of the last Open or Close that failed (0 when none).
    unsigned long LastError() const { return error_; }

    // The whole file, when it exists and is no larger than `maxBytes`; `error` (optional) gets
    // the platform's error otherwise (ERROR_FILE_TOO_LARGE for a file over the limit).
    static bool ReadAll(std::wstring_view path, uint64_t maxBytes, std::string& bytes, unsigned long* error = nullptr);
    // The form of `path` that the wide file functions take at any length.
    static std::wstring LongPath(std::wstring_view path);
    // Tests: act as in a folder where no file can be created (the target may still be written),
    // and as on a disk that fills after `failWritesAfter` bytes of a file (0: never).
    static void SetFaultsForTest(bool refuseNewFiles, uint64_t failWritesAfter);

protected:
    // What was written is not whole: Close keeps the previous file.
    void MarkFailed() { failed_ = true; }

private:
    static constexpr size_t kWriteChunk = 64 * 1024;
    bool Flush();
    bool WriteOut(const char* bytes, size_t size);
    bool OpenInPlace();
    bool CloseInPlace(bool ok);

    base::UniqueHandle handle_;
    std::string pending_;
    std::wstring target_;  // kReplace only
    std::wstring aside_;
    bool inPlace_ = false;
    bool allowInPlace_ = true;
    std::string previous_;         // in place: the contents to put back
    std::wstring previousCopy_;    // in place: their copy in the temporary folder
    bool failed_ = false;
    unsigned long error_ = 0;
    uint64_t written_ = 0;
};
