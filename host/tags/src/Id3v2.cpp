/*
 * Reads an ID3v2 tag into a list of frames, answers and changes numbered fields in that list, and
 * writes it back as a tag. Parse brings v2.2 frames into v2.3 form, so the rest of the code deals
 * with two versions only, told apart by major_. Frame bodies stay as stored, together with their
 * flags; FrameData strips the extras each time a frame is read. Get and Set both go through
 * FieldFrame to find the frame id, with comments and links handled separately because several of
 * them may exist side by side.
 */
#include "Id3v2.h"

#include <algorithm>
#include <cstring>

#include "Genres.h"
#include "TextCodec.h"

namespace tags {

namespace {
// Zero bytes written after the frames and counted in the tag size. ParseFrames stops at them
// because a zero is not valid in a frame id.
constexpr size_t kPadding = 1024;

// Seven bits per byte, highest first: 00 00 02 01 is 2 * 128 + 1 = 257. The clear top bits keep a
// size from looking like an MPEG sync pattern.
uint32_t SyncSafe(const uint8_t* p) {
    return (uint32_t(p[0] & 0x7F) << 21) | (uint32_t(p[1] & 0x7F) << 14) | (uint32_t(p[2] & 0x7F) << 7) | (p[3] & 0x7F);
}

void PutSyncSafe(ByteWriter& w, uint32_t v) {
    w.U8(uint8_t((v >> 21) & 0x7F));
    w.U8(uint8_t((v >> 14) & 0x7F));
    w.U8(uint8_t((v >> 7) & 0x7F));
    w.U8(uint8_t(v & 0x7F));
}

// Undoes unsynchronisation by dropping one zero after each FF: FF 00 becomes FF, and FF 00 00
// becomes FF 00. The skipped zero is not looked at again.
Bytes Resync(ByteSpan data) {
    Bytes out;
    out.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        out.push_back(data[i]);
        if (data[i] == 0xFF && i + 1 < data.size() && data[i + 1] == 0x00) ++i;
    }
    return out;
}

bool ValidId(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= '0' && p[i] <= '9'))) return false;
    return true;
}

struct V22Name {
    const char* v22;
    const char* v23;
};
// ParseFrames drops v2.2 frames without a row here, so they are missing when the tag is written.
// "PIC" has no row because its body needs converting too.
const V22Name kV22Names[] = {
    {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
    {"TP4", "TPE4"}, {"TAL", "TALB"}, {"TYE", "TYER"}, {"TCO", "TCON"}, {"COM", "COMM"}, {"TRK", "TRCK"},
    {"TPA", "TPOS"}, {"TCM", "TCOM"}, {"TOA", "TOPE"}, {"TCR", "TCOP"}, {"WXX", "WXXX"}, {"TEN", "TENC"},
    {"TBP", "TBPM"}, {"TXX", "TXXX"}, {"TSS", "TSSE"}, {"TLE", "TLEN"}, {"ULT", "USLT"}, {"TPB", "TPUB"},
    {"TOT", "TOAL"}, {"TLA", "TLAN"}, {"TMT", "TMED"}, {"TRC", "TSRC"}};

// Text in the frame's declared encoding, up to its terminator; advances `r` past it.
std::wstring ReadString(ByteReader& r, uint8_t encoding, bool terminated) {
    // Take uses up the reader, so it is rebuilt over the same bytes further down and moved past
    // the string.
    ByteSpan rest = r.Take(r.remaining());
    size_t end = rest.size(), next = rest.size();
    if (encoding == 1 || encoding == 2) {
        // UTF-16 is scanned in whole units. In 41 00 00 01 ("A" and U+0100, little endian) the two
        // middle zeros belong to different characters and must not end the text.
        for (size_t i = 0; i + 1 < rest.size(); i += 2)
            if (rest[i] == 0 && rest[i + 1] == 0) {
                end = i;
                next = i + 2;
                break;
            }
    } else {
        for (size_t i = 0; i < rest.size(); ++i)
            if (rest[i] == 0) {
                end = i;
                next = i + 1;
                break;
            }
    }
    // The last string of a frame still ends at a zero if there is one, but the reader then moves
    // to the end of the frame.
    if (!terminated) next = rest.size();
    r = ByteReader(rest);
    r.Skip(next);
    ByteSpan text = rest.first(end);
    switch (encoding) {
        case 1: return FromUtf16Bom(text);
        case 2: return FromUtf16BE(text);
        case 3: return FromUtf8(text);
        default: return FromAnsi(text);
    }
}

// Writes the string without the encoding byte, which the caller must have put first: 1 for
// unicode, 0 otherwise. Each UTF-16 string carries its own byte order mark, even an empty one.
void PutEncoded(ByteWriter& w, const std::wstring& text, bool unicode, bool terminate) {
    if (unicode) {
        w.U8(0xFF);
        w.U8(0xFE);
        w.Append(ToUtf16LE(text));
        if (terminate) w.U16LE(0);
    } else {
        w.Append(ToAnsi(text));
        if (terminate) w.U8(0);
    }
}
}  // namespace

uint64_t Id3v2::TagSize(ByteSpan header) {
    if (header.size() < kHeaderSize || std::memcmp(header.data(), "ID3", 3) != 0) return 0;
    uint8_t major = header[3];
    if (major < 2 || major > 4 || header[4] == 0xFF) return 0;
    // Size bytes use seven bits, so a set top bit means this is no real header.
    if ((header[6] | header[7] | header[8] | header[9]) & 0x80) return 0;
    // The stored size leaves out the header: size bytes 00 00 02 01 make a tag of 267 bytes, or
    // 277 with a footer.
    uint64_t size = kHeaderSize + SyncSafe(&header[6]);
    if (major == 4 && (header[5] & 0x10)) size += 10;  // footer
    return size;
}

bool Id3v2::Parse(ByteSpan tag) {
    // Cleared first, so a failed parse leaves no frames of an earlier tag behind.
    frames_.clear();
    uint64_t total = TagSize(tag);
    if (total == 0 || total > tag.size()) return false;
    uint8_t major = tag[3], flags = tag[5];
    size_t body_size = SyncSafe(&tag[6]);
    ByteSpan body = tag.subspan(kHeaderSize, body_size);
    if (major == 2 && (flags & 0x40)) return false;  // v2.2 compression: no defined scheme
    // Declared out here because `body` may point into it until ParseFrames has copied the frames.
    Bytes resynced;
    bool unsync = (flags & 0x80) != 0;
    // Up to v2.3 the whole body is restored before any size in it is used. In v2.4 the frame sizes
    // count the stored bytes, so each frame is restored later, in FrameData.
    if (unsync && major < 4) {
        resynced = Resync(body);
        body = resynced;
    }
    if (major >= 3 && (flags & 0x40) && body.size() >= 4) {
        // The v2.3 extended header size leaves out its own four bytes, so a stored 6 skips 10; the
        // v2.4 size includes them. The extended header is not kept for writing.
        uint64_t ext = major == 3 ? uint64_t(ReadU32BE(body.data())) + 4 : SyncSafe(body.data());
        if (ext > body.size()) return false;
        body = body.subspan(static_cast<size_t>(ext));
    }
    // A v2.2 tag becomes v2.3 here, matching the frame ids that ParseFrames assigns.
    major_ = major == 4 ? 4 : 3;
    ParseFrames(body, major, unsync && major == 4);
    return true;
}

void Id3v2::ParseFrames(ByteSpan body, uint8_t major, bool tag_unsync) {
    const size_t header = major == 2 ? 6 : 10;
    const size_t id_len = major == 2 ? 3 : 4;
    size_t pos = 0;
    while (pos + header <= body.size()) {
        const uint8_t* p = body.data() + pos;
        if (!ValidId(p, id_len)) break;  // padding or garbage ends the frames
        uint64_t size = 0;
        uint16_t flags = 0;
        if (major == 2) {
            size = (uint32_t(p[3]) << 16) | (uint32_t(p[4]) << 8) | p[5];
        } else if (major == 3) {
            size = ReadU32BE(p + 4);
            flags = uint16_t((p[8] << 8) | p[9]);
        } else {
            size = SyncSafe(p + 4);
            // Some writers put plain sizes in v2.4 frames; believe them when that lands on a frame.
            uint64_t plain = ReadU32BE(p + 4);
            // Both readings agree below 128. Bytes 00 00 01 00 are 128 as a sync-safe size but 256
            // as a plain one, so the position after the frame decides: it should be the end,
            // padding or another valid id. The plain size is taken only when the sync-safe one
            // fails this test.
            if (plain != size && pos + header + plain <= body.size()) {
                size_t next = pos + header + static_cast<size_t>(plain);
                size_t safe_next = pos + header + static_cast<size_t>(size);
                bool plain_ok = next + 4 > body.size() || body[next] == 0 || ValidId(body.data() + next, 4);
                bool safe_ok = safe_next <= body.size() &&
                               (safe_next + 4 > body.size() || body[safe_next] == 0 || ValidId(body.data() + safe_next, 4));
                if (plain_ok && !safe_ok) size = plain;
            }
            flags = uint16_t((p[8] << 8) | p[9]);
            // Serialize writes a tag header without flags, so the tag-wide mark is moved to every
            // frame, whose body is still unsynchronised.
            if (tag_unsync) flags |= 0x0002;
        }
        // A frame running past the body ends the parse, but the frames before it are kept. The
        // loop condition keeps this subtraction from going below zero.
        if (size > body.size() - pos - header) break;
        Frame f;
        f.body.assign(p + header, p + header + size);
        f.flags = flags;
        // Advanced before the conversion below, so that the `continue` for a dropped frame still
        // steps over it.
        pos += header + static_cast<size_t>(size);
        if (major == 2) {
            std::string id(reinterpret_cast<const char*>(p), 3);
            if (id == "PIC" && f.body.size() >= 5) {
                // v2.3 names the image by MIME type instead of a three-letter format.
                std::string format(reinterpret_cast<const char*>(&f.body[1]), 3);
                std::string mime = EqualsNoCaseAscii(format, "PNG") ? "image/png" : "image/jpeg";
                Bytes body2;
                body2.push_back(f.body[0]);
                body2.insert(body2.end(), mime.begin(), mime.end());
                body2.push_back(0);
                // Skips the encoding byte and the three-letter format; picture type, description
                // and image follow unchanged.
                body2.insert(body2.end(), f.body.begin() + 4, f.body.end());
                f.id = "APIC";
                f.body = std::move(body2);
            } else {
                for (const auto& n : kV22Names)
                    if (id == n.v22) f.id = n.v23;
                if (f.id.empty()) continue;  // v2.2-only frames have no v2.3 form
            }
        } else {
            f.id.assign(reinterpret_cast<const char*>(p), 4);
        }
        frames_.push_back(std::move(f));
    }
}

// Returns the frame's content without the extra fields its flags announce, or nothing when it is
// compressed or encrypted. The result points into the frame or into `scratch`, so both must
// outlive it.
ByteSpan Id3v2::FrameData(const Frame& f, Bytes& scratch) const {
    ByteSpan data = f.body;
    uint8_t format = uint8_t(f.flags);
    if (major_ == 3) {
        if (format & 0xC0) return {};  // compressed or encrypted
        // A grouping byte precedes the content.
        if (format & 0x20) data = data.empty() ? data : data.subspan(1);
        return data;
    }
    if (format & 0x0C) return {};
    // The order matters: the group byte comes first, then the four-byte data length, and only what
    // remains is resynchronised.
    if (format & 0x40) data = data.empty() ? data : data.subspan(1);
    if (format & 0x01) data = data.size() < 4 ? ByteSpan() : data.subspan(4);
    if (format & 0x02) {
        scratch = Resync(data);
        data = scratch;
    }
    return data;
}

std::wstring Id3v2::FrameText(const Frame& f) const {
    Bytes scratch;
    ByteSpan data = FrameData(f, scratch);
    if (data.empty()) return {};
    ByteReader r(data);
    uint8_t enc = r.U8();
    if (f.id == "COMM" || f.id == "USLT") {
        // The three-byte language code; a description follows, then the text itself.
        r.Skip(3);
        ReadString(r, enc, true);
        return ReadString(r, enc, false);
    }
    if (f.id == "WXXX") {
        ReadString(r, enc, true);
        // The address is in the single-byte encoding whatever the description uses.
        return ReadString(r, 0, false);
    }
    // Other link frames have no encoding byte, so all of the data is text, including the byte
    // already read as `enc`.
    if (f.id[0] == 'W') return FromAnsi(data);
    // v2.4 texts may hold several values separated by zeros.
    std::wstring out;
    // Empty parts are skipped, so "Rock", zero, "Pop", zero gives "Rock / Pop" without a trailing
    // separator.
    while (!r.AtEnd() && r.ok()) {
        std::wstring part = ReadString(r, enc, true);
        if (part.empty()) continue;
        if (!out.empty()) out += L" / ";
        out += part;
    }
    return out;
}

// Prefers a frame without description. Failing that, a comment may come from the first described
// frame unless its description starts with "iTun"; a link has no such fallback. The pointer is
// valid only until frames_ changes.
const Id3v2::Frame* Id3v2::FindComment(bool url) const {
    const char* id = url ? "WXXX" : "COMM";
    const Frame* fallback = nullptr;
    for (const auto& f : frames_) {
        if (f.id != id) continue;
        Bytes scratch;
        ByteSpan data = FrameData(f, scratch);
        if (data.empty()) continue;
        ByteReader r(data);
        uint8_t enc = r.U8();
        if (!url) r.Skip(3);
        std::wstring description = ReadString(r, enc, true);
        if (description.empty()) return &f;
        if (!fallback && !url && description.rfind(L"iTun", 0) != 0) fallback = &f;
    }
    return fallback;
}

// Two ranges of field numbers share frames: 8 to 13 name the same ones as 1 to 6. An empty result
// means the number has no ID3v2 frame.
std::string Id3v2::FieldFrame(int field) const {
    switch (field) {
        case 0: return "TIT2";
        case 1: case 8: return "TPE1";
        case 2: case 9: return "TALB";
        case 3: case 10: return major_ == 4 ? "TDRC" : "TYER";
        case 4: case 11: return "TCON";
        case 5: case 12: return "COMM";
        case 6: case 13: return "TRCK";
        case 14: return "TCOM";
        case 15: return "TOPE";
        case 16: return "TCOP";
        case 17: return "WXXX";
        case 18: return "TENC";
        default: return {};
    }
}

std::wstring Id3v2::Get(int field) const {
    std::string id = FieldFrame(field);
    if (id.empty()) return {};
    if (id == "COMM" || id == "WXXX") {
        const Frame* f = FindComment(id == "WXXX");
        return f ? FrameText(*f) : std::wstring();
    }
    auto find = [&](const std::string& name) -> std::wstring {
        for (const auto& f : frames_)
            if (f.id == name) return FrameText(f);
        return {};
    };
    std::wstring value = find(id);
    // A tag may hold the year frame of the other version, so that one is tried when the proper one
    // yields nothing.
    if (value.empty() && (id == "TYER" || id == "TDRC")) value = find(id == "TYER" ? "TDRC" : "TYER");
    if (id == "TCON") value = ResolveId3Genre(value);
    return value;
}

void Id3v2::SetText(const std::string& id, const std::wstring& value) {
    // The new frame takes the place of the first old one, so the frame order stays familiar.
    size_t at = frames_.size();
    // Going backwards keeps the remaining indexes valid after an erase and leaves `at` on the
    // lowest match: with matches at 1 and 3, both go and the new frame is inserted at 1.
    for (size_t i = frames_.size(); i-- > 0;) {
        if (frames_[i].id == id) {
            frames_.erase(frames_.begin() + static_cast<ptrdiff_t>(i));
            at = i;
        }
    }
    // An empty value means removal, so no empty frame is written.
    if (value.empty()) return;
    ByteWriter w;
    // Encoding 1, UTF-16 with a byte order mark, is valid in v2.3 and v2.4 alike; UTF-8 exists
    // only in v2.4.
    bool unicode = !IsAscii(value);
    w.U8(unicode ? 1 : 0);
    PutEncoded(w, value, unicode, false);
    frames_.insert(frames_.begin() + static_cast<ptrdiff_t>(std::min(at, frames_.size())),
                   Frame{id, 0, std::move(w.bytes())});
}

void Id3v2::SetDescribed(const std::string& id, const std::wstring& value) {
    bool url = id == "WXXX";
    // Only the frame without description is ours; other comments (player data) stay.
    for (auto it = frames_.begin(); it != frames_.end();) {
        bool ours = false;
        if (it->id == id) {
            Bytes scratch;
            ByteSpan data = FrameData(*it, scratch);
            ByteReader r(data);
            uint8_t enc = r.U8();
            if (!url) r.Skip(3);
            ours = data.empty() || ReadString(r, enc, true).empty();
        }
        it = ours ? frames_.erase(it) : it + 1;
    }
    if (value.empty()) return;
    ByteWriter w;
    if (url) {
        w.U8(0);
        // An empty description: just its terminator.
        w.U8(0);
        w.Append(ToAnsi(value));
    } else {
        bool unicode = !IsAscii(value);
        w.U8(unicode ? 1 : 0);
        w.Append("kor");
        // The empty description must use the same encoding as the text, since one encoding byte
        // covers both.
        PutEncoded(w, L"", unicode, true);
        PutEncoded(w, value, unicode, false);
    }
    frames_.push_back(Frame{id, 0, std::move(w.bytes())});
}

void Id3v2::Set(int field, const std::wstring& value) {
    std::string id = FieldFrame(field);
    if (id.empty()) return;
    if (id == "COMM" || id == "WXXX") {
        SetDescribed(id, value);
        return;
    }
    // Without this, clearing the year would let Get fall back to the old value in the other frame.
    if (id == "TYER" || id == "TDRC") SetText(id == "TYER" ? "TDRC" : "TYER", L"");
    SetText(id, value);
}

Bytes Id3v2::Serialize() const {
    ByteWriter w;
    w.Append("ID3");
    w.U8(major_);
    w.U8(0);
    w.U8(0);
    w.U32BE(0);  // size, filled below
    for (const auto& f : frames_) {
        w.Append(f.id);
        // Frame sizes are sync-safe in v2.4 and plain in v2.3. The tag size below is sync-safe in
        // both.
        if (major_ == 4)
            PutSyncSafe(w, static_cast<uint32_t>(f.body.size()));
        else
            w.U32BE(static_cast<uint32_t>(f.body.size()));
        w.U8(uint8_t(f.flags >> 8));
        w.U8(uint8_t(f.flags));
        w.Append(f.body);
    }
    w.bytes().resize(w.size() + kPadding, 0);
    // Four bytes of seven bits hold at most 2^28 - 1. The empty result tells Mp3File::Write to
    // give up.
    if (w.size() - kHeaderSize >= (1u << 28)) return {};  // beyond what a sync-safe size holds
    uint32_t size = static_cast<uint32_t>(w.size() - kHeaderSize);
    Bytes& out = w.bytes();
    out[6] = uint8_t((size >> 21) & 0x7F);
    out[7] = uint8_t((size >> 14) & 0x7F);
    out[8] = uint8_t((size >> 7) & 0x7F);
    out[9] = uint8_t(size & 0x7F);
    return out;
}

}  // namespace tags
