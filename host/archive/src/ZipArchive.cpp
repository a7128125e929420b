/*
 * Finds a ZIP file's entries through the directory at its end and writes single entries out in 64
 * KB pieces. Open must succeed first: it locates the end record and hands over to
 * ReadCentralDirectory, which fills the entry list and notes where the directory starts. ExtractTo
 * then asks DataOffset for the start of an entry's bytes, copies or inflates them, and compares
 * size and check sum last. Lengths and offsets come from the file itself, so they are checked
 * against its size or the directory's before they are used.
 */
#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "base/Text.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 0xFFFF;
// The directory's size is read from the file, so this bounds what a damaged one can make
// ReadCentralDirectory allocate.
constexpr uint32_t kMaxDirectory = 64u << 20;
constexpr size_t kChunk = 64 * 1024;
constexpr UINT kLegacyCodePage = 949;

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Built byte by byte, as records may start at odd addresses: 50 4B 05 06 gives 0x06054b50. The
// casts come before the shifts because a top byte of 0x80 or more would not fit a signed int.
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool WriteAll(HANDLE file, const unsigned char* data, size_t size) {
    while (size > 0) {
        DWORD part = static_cast<DWORD>(std::min<size_t>(size, kChunk));
        DWORD written = 0;
        if (!::WriteFile(file, data, part, &written, nullptr) || written != part) return false;
        data += part;
        size -= part;
    }
    return true;
}

struct InflateStream {
    z_stream z{};
    bool ready = false;
    // Negative window bits select raw deflate: ZIP data carries no zlib header or trailer.
    InflateStream() { ready = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~InflateStream() {
        if (ready) inflateEnd(&z);
    }
};

void NameTexts(const std::string& raw, bool utf8, ZIP_ENTRY& entry) {
    if (utf8) {
        entry.wideName = base::ToWide(raw, CP_UTF8);
        entry.name = base::ToAnsi(entry.wideName);
    } else {
        entry.wideName = base::ToWide(raw, kLegacyCodePage);
        // On a code page 949 system the raw bytes are kept, which spares them a round trip through
        // UTF-16.
        entry.name = ::GetACP() == kLegacyCodePage ? raw : base::ToAnsi(entry.wideName);
    }
}

}  // namespace

bool ZipArchive::ReadAt(uint64_t offset, void* buffer, size_t size) {
    // Compared by subtraction, since offset + size could wrap. With a 100-byte file, offset 90 and
    // size 20, 20 > 10 refuses the read.
    if (offset > fileSize_ || size > fileSize_ - offset) return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ::ReadFile(file_.get(), buffer, static_cast<DWORD>(size), &got, &at) && got == size;
}

int ZipArchive::Open(const std::wstring& path) {
    entries_.clear();
    // Writing is not shared, so no one can open the file for writing and change it after its
    // offsets were checked.
    file_.reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file_ || !::GetFileSizeEx(file_.get(), &size)) return 0;
    fileSize_ = static_cast<uint64_t>(size.QuadPart);
    if (fileSize_ < kEndSize) return 0;

    // The end record is the last one whose comment length reaches exactly to the end of the file.
    size_t tail = static_cast<size_t>(std::min<uint64_t>(fileSize_, kEndSize + kMaxComment));
    std::vector<unsigned char> buffer(tail);
    if (!ReadAt(fileSize_ - tail, buffer.data(), tail)) return 0;
    // The test comes before the decrement, so the unsigned index stops after 0 without wrapping: a
    // tail of 22 bytes gives one pass, at 0.
    for (size_t at = tail - kEndSize + 1; at-- > 0;) {
        const unsigned char* end = buffer.data() + at;
        // A signature inside a comment fails the length test. In a tail of 122 bytes, a record at
        // 90 needs a comment of 10: 90 + 22 + 10 = 122.
        if (Get32(end) != kEndSignature || at + kEndSize + Get16(end + 20) != tail) continue;
        if (Get16(end + 4) != 0 || Get16(end + 6) != 0) return 0;  // multi-volume
        uint16_t count = Get16(end + 10);
        uint32_t directorySize = Get32(end + 12);
        uint32_t directoryOffset = Get32(end + 16);
        uint64_t endOffset = fileSize_ - tail + at;
        if (Get16(end + 8) != count || static_cast<uint64_t>(directoryOffset) + directorySize > endOffset) return 0;
        return ReadCentralDirectory(directoryOffset, directorySize, count) ? 1 : 0;
    }
    return 0;
}

bool ZipArchive::ReadCentralDirectory(uint64_t offset, uint32_t size, uint32_t count) {
    // The count must fit the size before it is used to reserve memory.
    if (size > kMaxDirectory || static_cast<uint64_t>(count) * kCentralSize > size) return false;
    std::vector<unsigned char> directory(size);
    if (size && !ReadAt(offset, directory.data(), size)) return false;
    directoryOffset_ = offset;
    std::vector<ZIP_ENTRY> entries;
    entries.reserve(count);
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - at < kCentralSize) return false;
        const unsigned char* record = directory.data() + at;
        if (Get32(record) != kCentralSignature) return false;
        size_t nameLength = Get16(record + 28);
        size_t variable = nameLength + Get16(record + 30) + Get16(record + 32);
        if (size - at - kCentralSize < variable || nameLength == 0) return false;
        ZIP_ENTRY entry;
        entry.flags = Get16(record + 8);
        entry.method = Get16(record + 10);
        entry.dosTime = Get16(record + 12);
        entry.dosDate = Get16(record + 14);
        entry.crc = Get32(record + 16);
        entry.packedSize = Get32(record + 20);
        entry.size = Get32(record + 24);
        entry.headerOffset = Get32(record + 42);
        NameTexts(std::string(reinterpret_cast<const char*>(record + kCentralSize), nameLength),
                  (entry.flags & kFlagUtf8) != 0, entry);
        entries.push_back(std::move(entry));
        at += kCentralSize + variable;
    }
    // Bytes left over mean the count and the size disagree. The list is replaced only after this
    // check.
    if (at != size) return false;
    entries_ = std::move(entries);
    return true;
}

uint64_t ZipArchive::DataOffset(const ZIP_ENTRY& entry) {
    unsigned char local[kLocalSize];
    // Zero can stand for failure because real data starts at least 30 bytes in, after a local
    // header.
    if (entry.headerOffset >= directoryOffset_ || !ReadAt(entry.headerOffset, local, sizeof local)) return 0;
    if (Get32(local) != kLocalSignature || Get16(local + 8) != entry.method) return 0;
    // The local header's own name and extra lengths count here, as they may differ from the
    // directory's. A header at 100 with lengths 8 and 28 puts the data at 166.
    uint64_t data = static_cast<uint64_t>(entry.headerOffset) + kLocalSize + Get16(local + 26) + Get16(local + 28);
    if (data > directoryOffset_ || entry.packedSize > directoryOffset_ - data) return 0;
    return data;
}

int ZipArchive::ExtractTo(const ZIP_ENTRY& entry, HANDLE file) {
    if (entry.flags & kFlagEncrypted) return 0;
    if (entry.method != Z_NO_COMPRESSION && entry.method != Z_DEFLATED) return 0;
    if (entry.method == 0 && entry.packedSize != entry.size) return 0;
    uint64_t offset = DataOffset(entry);
    if (offset == 0) return 0;

    auto input = std::make_unique<unsigned char[]>(kChunk);
    auto output = std::make_unique<unsigned char[]>(kChunk);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t produced = 0;
    uint32_t left = entry.packedSize;
    auto readChunk = [&](uInt& part) {
        part = static_cast<uInt>(std::min<uint32_t>(left, kChunk));
        if (!ReadAt(offset, input.get(), part)) return false;
        offset += part;
        left -= part;
        return true;
    };
    auto emit = [&](const unsigned char* data, size_t made) {
        produced += made;
        // More than the directory promises: damaged or hostile, stop before filling the disk.
        if (produced > entry.size) return false;
        crc = crc32(crc, data, static_cast<uInt>(made));
        return WriteAll(file, data, made);
    };

    if (entry.method == 0) {
        while (left > 0) {
            uInt part = 0;
            if (!readChunk(part) || !emit(input.get(), part)) return 0;
        }
    } else {
        InflateStream stream;
        if (!stream.ready) return 0;
        for (bool ended = false; !ended;) {
            if (stream.z.avail_in == 0) {
                uInt part = 0;
                if (left == 0 || !readChunk(part)) return 0;  // the stream ends past its data
                stream.z.next_in = input.get();
                stream.z.avail_in = part;
            }
            stream.z.next_out = output.get();
            stream.z.avail_out = kChunk;
            // Z_BUF_ERROR with no input left only means that more is needed; the next pass reads
            // it, or fails when none remains.
            int result = inflate(&stream.z, Z_NO_FLUSH);
            if (result == Z_STREAM_END)
                ended = true;
            else if (result != Z_OK && !(result == Z_BUF_ERROR && stream.z.avail_in == 0))
                return 0;
            if (!emit(output.get(), kChunk - stream.z.avail_out)) return 0;
        }
    }
    // On failure the pieces already written stay in the file, so the caller must discard it.
    return produced == entry.size && crc == entry.crc ? 1 : 0;
}
