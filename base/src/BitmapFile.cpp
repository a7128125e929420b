/*
 * Turns the bytes of a .bmp file into a DIB section, going from the headers to the optional colour
 * masks, the colour table and the pixel rows. Each part's extent is checked against the file's
 * size before it is read, and no bitmap is created until all of them fit. Both header layouts are
 * rewritten into one 40-byte header, so the platform sees a single form built here and not the
 * file's own.
 */
#include "base/BitmapFile.h"

#include <cstring>
#include <vector>

#include "base/Files.h"

namespace base {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr DWORD kCoreHeaderBytes = 12;

// Little-endian. The casts keep bytes from 0x80 up from being sign-extended. Neither reader checks
// bounds; callers do so beforehand.
uint32_t U16(std::string_view b, size_t at) {
    return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

bool KnownInfoHeader(DWORD size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

}  // namespace

HBITMAP DecodeBitmapFile(std::string_view file) {
    // These 26 bytes cover the fixed reads below and every field of the 12-byte header, the last
    // of which ends at byte 26.
    if (file.size() < kFileHeaderBytes + kCoreHeaderBytes || file[0] != 'B' || file[1] != 'M') return nullptr;
    const uint64_t pixelsAt = U32(file, 10);
    const DWORD headerSize = U32(file, kFileHeaderBytes);
    const bool core = headerSize == kCoreHeaderBytes;
    if (!core && !KnownInfoHeader(headerSize)) return nullptr;
    const uint64_t headerEnd = kFileHeaderBytes + uint64_t(headerSize);
    // A longer header has at least 40 bytes, so from here its fields up to offset 50 can be read.
    if (headerEnd > file.size()) return nullptr;

    // The platform's header of 40 bytes, then three masks, then the colour table.
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(BITMAPINFOHEADER);
    DWORD masks[3] = {};
    bool hasMasks = false;
    if (core) {
        info.biWidth = static_cast<LONG>(U16(file, 18));
        info.biHeight = static_cast<LONG>(U16(file, 20));
        info.biPlanes = static_cast<WORD>(U16(file, 22));
        info.biBitCount = static_cast<WORD>(U16(file, 24));
        info.biCompression = BI_RGB;
    } else {
        info.biWidth = static_cast<LONG>(U32(file, 18));
        // Signed: a negative height means the rows are stored top to bottom.
        info.biHeight = static_cast<LONG>(U32(file, 22));
        info.biPlanes = static_cast<WORD>(U16(file, 26));
        info.biBitCount = static_cast<WORD>(U16(file, 28));
        info.biCompression = U32(file, 30);
        info.biClrUsed = U32(file, 46);
    }
    const WORD bits = info.biBitCount;
    if (info.biPlanes != 1 || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return nullptr;
    // At most 16384 pixels of 32 bits in 16384 rows is 2^30 bytes, so the size fits the DWORD in
    // biSizeImage.
    if (info.biWidth <= 0 || info.biWidth > kMaxBitmapSide || info.biHeight == 0 ||
        info.biHeight < -kMaxBitmapSide || info.biHeight > kMaxBitmapSide)
        return nullptr;
    // Compressed pixels (run lengths, embedded images) are refused: skins have no need of them.
    uint64_t tableAt = headerEnd;
    if (info.biCompression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32) return nullptr;
        // The masks start at offset 54 either way. After a 40-byte header they are extra data and
        // push the colour table to 66; longer headers contain them, so the table still follows the
        // header.
        const uint64_t masksAt = headerSize == 40 ? headerEnd : kFileHeaderBytes + 40;
        if (masksAt + 12 > file.size()) return nullptr;
        for (int i = 0; i < 3; ++i) masks[i] = U32(file, static_cast<size_t>(masksAt) + 4 * i);
        hasMasks = true;
        if (headerSize == 40) tableAt += 12;
    } else if (info.biCompression != BI_RGB) {
        return nullptr;
    }
    DWORD colours = 0;
    if (bits <= 8) {
        // A count of 0 means the full palette, such as 256 entries at 8 bits; a larger count than
        // that is refused.
        const DWORD most = 1u << bits;
        colours = info.biClrUsed == 0 ? most : info.biClrUsed;
        if (colours > most) return nullptr;
    }
    info.biClrUsed = colours;  // a table of more than 8 bits per pixel is only a hint: dropped
    const uint64_t entryBytes = core ? 3 : 4;
    if (tableAt + colours * entryBytes > file.size()) return nullptr;

    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    const uint64_t stride = (uint64_t(info.biWidth) * bits + 31) / 32 * 4;
    const uint64_t rows = info.biHeight < 0 ? uint64_t(-int64_t(info.biHeight)) : uint64_t(info.biHeight);
    const uint64_t pixelBytes = stride * rows;
    // The sums are 64-bit, so a huge offset cannot wrap round and pass.
    if (pixelsAt < headerEnd || pixelsAt + pixelBytes > file.size()) return nullptr;
    info.biSizeImage = static_cast<DWORD>(pixelBytes);

    // Space for the masks is reserved even when there are none; the table then starts right after
    // the header.
    std::vector<BYTE> bitmapInfo(sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD) + colours * sizeof(RGBQUAD));
    std::memcpy(bitmapInfo.data(), &info, sizeof(info));
    size_t at = sizeof(info);
    if (hasMasks) {
        std::memcpy(bitmapInfo.data() + at, masks, sizeof(masks));
        at += sizeof(masks);
    }
    for (DWORD i = 0; i < colours; ++i) {
        const size_t entry = static_cast<size_t>(tableAt + i * entryBytes);
        // File and RGBQUAD both order blue, green, red; three-byte entries gain a zero fourth
        // byte.
        RGBQUAD quad{static_cast<BYTE>(file[entry]), static_cast<BYTE>(file[entry + 1]),
                     static_cast<BYTE>(file[entry + 2]), 0};
        std::memcpy(bitmapInfo.data() + at + i * sizeof(RGBQUAD), &quad, sizeof(quad));
    }
    void* pixels = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(bitmapInfo.data()),
                                        DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) {
        if (bitmap) ::DeleteObject(bitmap);
        return nullptr;
    }
    // The section has the same row padding and height sign as the file, so one copy moves all
    // rows.
    std::memcpy(pixels, file.data() + pixelsAt, static_cast<size_t>(pixelBytes));
    return bitmap;
}

HBITMAP LoadBitmapFile(const std::wstring& path) {
    std::string file;
    if (!ReadSmallFile(path, kMaxBitmapFileBytes, file)) return nullptr;
    return DecodeBitmapFile(file);
}

}  // namespace base
