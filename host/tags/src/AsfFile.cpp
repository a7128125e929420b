/*
 * Reads the tags and stream details of an ASF header and writes the file back with changed tags.
 * Load keeps each header object as raw bytes in file order and also parses the known ones into
 * fields. Get and Set work on those fields, and Set notes the attribute names it replaced. Write
 * builds the tag objects from the fields, filters the noted names out of the header extension,
 * passes other objects on and copies the rest of the source unchanged. Load has to succeed first,
 * because Write relies on its object list and header size.
 */
#include "AsfFile.h"

#include <cstring>

#include "TextCodec.h"

namespace tags {

namespace {
using Guid = std::array<uint8_t, 16>;
// These GUIDs are in the byte order of the file, so Is can compare them directly.
constexpr Guid kHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                  0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kStreamProperties = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kContent = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kExtended = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
constexpr Guid kHeaderExtension = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                   0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kMetadata = {0xEA, 0xCB, 0xF8, 0xC5, 0xAF, 0x5B, 0x77, 0x48, 0x84, 0x67, 0xAA, 0x8C, 0x44, 0xFA, 0x4C, 0xCA};
constexpr Guid kMetadataLibrary = {0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49,
                                   0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54};
constexpr size_t kExtensionPrefix = 16 + 2 + 4;  // reserved GUID and word, data size
constexpr Guid kAudioMedia = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
// A 16-byte GUID and a 64-bit size. The stored size includes these 24 bytes.
constexpr size_t kObjectHeader = 24;
// Both limits are checked before the header is read into memory.
constexpr uint64_t kMaxHeader = 64u << 20;
constexpr uint32_t kMaxObjects = 1024;

bool Is(ByteSpan guid, const Guid& g) { return guid.size() >= 16 && std::memcmp(guid.data(), g.data(), 16) == 0; }

void PutObjectHeader(ByteWriter& w, const Guid& g, uint64_t size) {
    w.Append(ByteSpan(g.data(), g.size()));
    w.U64LE(size);
}

Bytes Utf16z(const std::wstring& s) {
    Bytes b = ToUtf16LE(s);
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Field numbers 0 to 6: a content description slot, or an attribute name.
const wchar_t* const kAttributeOf[7] = {nullptr, nullptr, L"WM/AlbumTitle", L"WM/Year", L"WM/Genre", nullptr,
                                        L"WM/TrackNumber"};
const int kContentOf[7] = {0, 1, -1, -1, -1, 3, -1};
// Other spellings some writers use: read when the standard one is missing, dropped on writing.
const wchar_t* const kAliasOf[7] = {L"Title", L"Author", nullptr, L"date", nullptr, L"Description", L"WM/Track"};

// A null name matches nothing, so callers can pass a missing alias straight in.
bool SameName(const std::wstring& a, const wchar_t* b) { return b && ::_wcsicmp(a.c_str(), b) == 0; }
}  // namespace

bool AsfFile::HasSignature(ByteSpan head) { return Is(head, kHeader); }

bool AsfFile::Load(FileReader& file) {
    stream_.format = "WMA";
    // The object header, a 32-bit object count and 2 reserved bytes that Write puts back.
    uint8_t h[30];
    if (!file.ReadExact(0, h, sizeof h) || !Is(ByteSpan(h, 16), kHeader)) return false;
    header_size_ = ReadU64LE(h + 16);
    uint32_t count = ReadU32LE(h + 24);
    header_reserved_ = uint16_t(h[28] | (h[29] << 8));
    if (header_size_ < 30 || header_size_ > file.size() || header_size_ > kMaxHeader || count > kMaxObjects)
        return false;
    Bytes header = file.Read(0, static_cast<size_t>(header_size_));
    ByteReader r(header);
    r.Skip(30);
    bool have_properties = false;
    for (uint32_t i = 0; i < count; ++i) {
        ByteSpan guid = r.Take(16);
        uint64_t size = r.U64LE();
        // The lower bound comes first, because the subtraction would wrap around for a size under
        // 24.
        if (!r.ok() || size < kObjectHeader || size - kObjectHeader > r.remaining()) return false;
        ByteSpan data = r.Take(static_cast<size_t>(size - kObjectHeader));
        Object object{Bytes(guid.begin(), guid.end()), Bytes(data.begin(), data.end())};
        if (Is(guid, kFileProperties) && data.size() >= 80) {
            uint64_t duration = ReadU64LE(&data[40]);  // 100 ns units, preroll included
            uint64_t preroll = ReadU64LE(&data[56]);   // ms
            // 1,830,000,000 units are 183,000 ms; a preroll of 3,000 ms leaves 180,000.
            uint64_t ms = duration / 10000;
            stream_.duration_ms = ms > preroll ? ms - preroll : 0;
            have_properties = true;
        } else if (Is(guid, kStreamProperties)) {
            ParseStream(data);
        } else if (Is(guid, kContent)) {
            ParseContent(data);
            have_content_ = true;
        } else if (Is(guid, kExtended)) {
            ParseExtended(data);
            have_extended_ = true;
        } else if (Is(guid, kHeaderExtension)) {
            ParseExtension(data);
        }
        // Unknown objects are kept too, so that Write can put them back in place.
        objects_.push_back(std::move(object));
    }
    // A header without usable file properties is not accepted.
    return have_properties;
}

void AsfFile::ParseStream(ByteSpan data) {
    ByteReader r(data);
    ByteSpan type = r.Take(16);
    // Only the first audio stream is taken; a sample rate already set marks it as found.
    if (!Is(type, kAudioMedia) || stream_.sample_rate) return;
    // Passes the error correction GUID and the time offset.
    r.Skip(16 + 8);
    uint32_t type_len = r.U32LE();
    // Passes the error correction length, the flags and a reserved field. What follows is a
    // WAVEFORMATEX structure.
    r.Skip(4 + 2 + 4);
    ByteSpan wave = r.Take(type_len);
    if (!r.ok() || wave.size() < 16) return;
    uint16_t tag = uint16_t(wave[0] | (wave[1] << 8));
    stream_.channels = uint16_t(wave[2] | (wave[3] << 8));
    stream_.sample_rate = ReadU32LE(&wave[4]);
    // The structure holds average bytes per second: 16,000 become 128 kbps.
    stream_.bitrate_kbps = ReadU32LE(&wave[8]) * 8 / 1000;
    switch (tag) {
        case 0x160: stream_.codec = "WMA v1"; break;
        case 0x161: stream_.codec = "WMA v2"; break;
        case 0x162: stream_.codec = "WMA Pro"; break;
        case 0x163: stream_.codec = "WMA Lossless"; break;
        case 0x0A: stream_.codec = "WMA Voice"; break;
        default: stream_.codec = "ASF audio"; break;
    }
}

void AsfFile::ParseContent(ByteSpan data) {
    ByteReader r(data);
    uint16_t lengths[5];
    // All five byte lengths come before the first text.
    for (auto& l : lengths) l = r.U16LE();
    for (int i = 0; i < 5 && r.ok(); ++i) {
        ByteSpan text = r.Take(lengths[i]);
        if (r.ok()) content_[i] = FromUtf16LE(text);
    }
}

// Each record is a name length, name, type, value length and value, with 16-bit lengths in bytes.
// Write checks its sizes against that limit.
void AsfFile::ParseExtended(ByteSpan data) {
    ByteReader r(data);
    uint16_t count = r.U16LE();
    for (uint16_t i = 0; i < count && r.ok(); ++i) {
        uint16_t name_len = r.U16LE();
        ByteSpan name = r.Take(name_len);
        uint16_t type = r.U16LE();
        uint16_t value_len = r.U16LE();
        ByteSpan value = r.Take(value_len);
        if (!r.ok()) break;
        attributes_.push_back({FromUtf16LE(name), type, Bytes(value.begin(), value.end())});
    }
}

void AsfFile::ParseExtension(ByteSpan data) {
    if (data.size() < kExtensionPrefix) return;
    ByteReader r(data.subspan(kExtensionPrefix));
    while (r.remaining() >= kObjectHeader) {
        ByteSpan guid = r.Take(16);
        uint64_t size = r.U64LE();
        if (size < kObjectHeader || size - kObjectHeader > r.remaining()) return;
        ByteSpan body = r.Take(static_cast<size_t>(size - kObjectHeader));
        // Both kinds of metadata object feed one list, which AttributeText searches after the
        // extended attributes.
        if (Is(guid, kMetadata) || Is(guid, kMetadataLibrary)) ParseMetadata(body, &metadata_, nullptr, nullptr);
    }
}

// Serves two callers. Load passes `out` to collect the records; RebuiltExtension passes `drop` and
// `kept` to get a copy without the named ones. False when a record runs past the end, and `kept`
// is then left alone.
bool AsfFile::ParseMetadata(ByteSpan data, std::vector<Attribute>* out, const std::vector<std::wstring>* drop,
                            Bytes* kept) {
    ByteReader r(data);
    uint16_t count = r.U16LE();
    ByteWriter w;
    // Holds the place of the record count, which is known only after filtering.
    w.U16LE(0);
    uint16_t left = 0;
    for (uint16_t i = 0; i < count; ++i) {
        size_t start = r.pos();
        r.Skip(4);  // language or reserved, stream number
        uint16_t name_len = r.U16LE();
        uint16_t type = r.U16LE();
        uint32_t value_len = r.U32LE();
        ByteSpan name = r.Take(name_len);
        ByteSpan value = r.Take(value_len);
        if (!r.ok()) return false;
        std::wstring text = FromUtf16LE(name);
        // Booleans take a word here, not the double word of the extended content description.
        if (out) out->push_back({text, type == 2 ? uint16_t(5) : type, Bytes(value.begin(), value.end())});
        bool dropped = false;
        if (drop)
            for (const auto& d : *drop) dropped |= SameName(text, d.c_str());
        if (!dropped) {
            // Copied byte for byte, so the language, stream number and value of a kept record do
            // not change.
            w.Append(data.subspan(start, r.pos() - start));
            ++left;
        }
    }
    if (kept) {
        w.bytes()[0] = uint8_t(left);
        w.bytes()[1] = uint8_t(left >> 8);
        *kept = std::move(w.bytes());
    }
    return true;
}

Bytes AsfFile::RebuiltExtension(const Bytes& data) const {
    // Without any Set the extension goes back exactly as it was read.
    if (written_.empty() || data.size() < kExtensionPrefix) return data;
    ByteWriter w;
    w.Append(ByteSpan(data).first(kExtensionPrefix));
    ByteReader r(ByteSpan(data).subspan(kExtensionPrefix));
    while (r.remaining() >= kObjectHeader) {
        ByteSpan guid = r.Take(16);
        uint64_t size = r.U64LE();
        // A nested size that does not fit returns the original bytes instead of a half-built copy.
        if (size < kObjectHeader || size - kObjectHeader > r.remaining()) return data;
        ByteSpan body = r.Take(static_cast<size_t>(size - kObjectHeader));
        Bytes kept;
        bool metadata = Is(guid, kMetadata) || Is(guid, kMetadataLibrary);
        if (metadata && !ParseMetadata(body, nullptr, &written_, &kept)) return data;
        ByteSpan out = metadata ? ByteSpan(kept) : body;
        w.Append(guid);
        w.U64LE(kObjectHeader + out.size());
        w.Append(out);
    }
    // Fewer than 24 bytes cannot hold another object; they are carried along as they are.
    w.Append(r.Take(r.remaining()));
    // The data size sits behind the reserved GUID and word and does not count the 22-byte prefix:
    // 122 bytes in total store 100.
    w.PutU32LE(16 + 2, static_cast<uint32_t>(w.size() - kExtensionPrefix));
    return std::move(w.bytes());
}

// The first attribute of that name decides, even when its value is too short or of a type without
// a text form; later ones are not tried. Booleans and integers come back as decimal text.
std::wstring AsfFile::AttributeText(const std::wstring& name) const {
    for (const auto* list : {&attributes_, &metadata_}) {
        for (const auto& a : *list) {
            if (!SameName(a.name, name.c_str())) continue;
            const Bytes& v = a.value;
            switch (a.type) {
                case 0: return FromUtf16LE(v);
                case 2: case 3: return v.size() >= 4 ? std::to_wstring(ReadU32LE(v.data())) : L"";
                case 4: return v.size() >= 8 ? std::to_wstring(ReadU64LE(v.data())) : L"";
                case 5: return v.size() >= 2 ? std::to_wstring(v[0] | (v[1] << 8)) : L"";
                default: return {};
            }
        }
    }
    return {};
}

std::wstring AsfFile::Get(int field) const {
    if (field < 0 || field > 6) return {};
    std::wstring v = kContentOf[field] >= 0 ? content_[static_cast<size_t>(kContentOf[field])]
                                            : AttributeText(kAttributeOf[field]);
    // The track field is left out because its alias needs the conversion below.
    if (v.empty() && kAliasOf[field] && field != 6) v = AttributeText(kAliasOf[field]);
    if (v.empty() && field == 6) {
        // The older attribute counts from 0.
        std::wstring zero_based = AttributeText(L"WM/Track");
        // "4" becomes "5". Text that does not start with a number makes stoul throw, and the field
        // stays empty.
        try {
            if (!zero_based.empty()) v = std::to_wstring(std::stoul(zero_based) + 1);
        } catch (...) {
        }
    }
    return v;
}

// An empty name removes only the alias. The names noted here are what RebuiltExtension later drops
// from the stored metadata.
void AsfFile::SetAttribute(const std::wstring& name, const wchar_t* alias, const std::wstring& value) {
    if (!name.empty()) written_.push_back(name);
    if (alias) written_.push_back(alias);
    // Without this, a field cleared by the user would show its old metadata value again.
    std::erase_if(metadata_, [&](const Attribute& a) {
        return (!name.empty() && SameName(a.name, name.c_str())) || SameName(a.name, alias);
    });
    size_t at = attributes_.size();
    // Going backwards keeps the indexes still to visit valid and leaves `at` on the first match:
    // for matches at 2 and 5 the new value goes in at 2. Without a match it goes to the end.
    for (size_t i = attributes_.size(); i-- > 0;)
        if ((!name.empty() && attributes_[i].name == name) || SameName(attributes_[i].name, alias)) {
            attributes_.erase(attributes_.begin() + static_cast<ptrdiff_t>(i));
            at = i;
        }
    if (value.empty() || name.empty()) return;
    Attribute a{name, 0, Utf16z(value)};
    // Nine digits fit a 32-bit number, so stoul cannot overflow here. Anything else, such as
    // "3/12", stays text.
    bool number = name == L"WM/TrackNumber" && value.size() <= 9 &&
                  value.find_first_not_of(L"0123456789") == std::wstring::npos;
    if (number) {
        ByteWriter w;
        w.U32LE(static_cast<uint32_t>(std::stoul(value)));
        a.type = 3;
        a.value = std::move(w.bytes());
    }
    attributes_.insert(attributes_.begin() + static_cast<ptrdiff_t>(std::min(at, attributes_.size())), std::move(a));
}

bool AsfFile::Set(int field, const std::wstring& value) {
    if (field < 0 || field > 6) return false;
    // 16,000 characters take 32,002 bytes with the terminator.
    if (value.size() > 16000) return false;  // the sizes of both objects are 16-bit
    if (kContentOf[field] >= 0) content_[static_cast<size_t>(kContentOf[field])] = value;
    // A field with a content slot passes no name and no value, so just its alias goes. Otherwise
    // Get would fall back to the alias once the slot is empty.
    SetAttribute(kAttributeOf[field] ? kAttributeOf[field] : L"", kAliasOf[field],
                 kContentOf[field] >= 0 ? std::wstring() : value);
    dirty_ = true;
    return true;
}

Bytes AsfFile::ContentObject() const {
    ByteWriter w;
    std::array<Bytes, 5> texts;
    // An empty text gets length 0 and no terminator, while "Abc" takes 8 bytes.
    for (size_t i = 0; i < 5; ++i) texts[i] = content_[i].empty() ? Bytes() : Utf16z(content_[i]);
    for (const auto& t : texts) w.U16LE(static_cast<uint16_t>(t.size()));
    for (const auto& t : texts) w.Append(t);
    return std::move(w.bytes());
}

// Types and values go out as they were read or set. The narrowing to 16 bits relies on the checks
// at the start of Write.
Bytes AsfFile::ExtendedObject() const {
    ByteWriter w;
    w.U16LE(static_cast<uint16_t>(attributes_.size()));
    for (const auto& a : attributes_) {
        Bytes name = Utf16z(a.name);
        w.U16LE(static_cast<uint16_t>(name.size()));
        w.Append(name);
        w.U16LE(a.type);
        w.U16LE(static_cast<uint16_t>(a.value.size()));
        w.Append(a.value);
    }
    return std::move(w.bytes());
}

bool AsfFile::Write(FileReader& source, AtomicFile& out) {
    if (attributes_.size() > 0xFFFF) return false;
    // A name of 0x7FFE characters takes 65,534 bytes with its terminator, the most that fits a
    // 16-bit length.
    for (const auto& a : attributes_)
        if (a.value.size() > 0xFFFF || a.name.size() > 0x7FFE) return false;
    std::vector<Object> objects;
    bool content_placed = false, extended_placed = false;
    // A tag object keeps its place in the header. Repeated extended objects become one, which
    // loses nothing because Load put the attributes of all of them in one list.
    for (const auto& o : objects_) {
        if (Is(o.guid, kContent)) {
            if (!content_placed) objects.push_back({Bytes(kContent.begin(), kContent.end()), ContentObject()});
            content_placed = true;
        } else if (Is(o.guid, kExtended)) {
            if (!extended_placed) objects.push_back({Bytes(kExtended.begin(), kExtended.end()), ExtendedObject()});
            extended_placed = true;
        } else if (Is(o.guid, kHeaderExtension)) {
            objects.push_back({o.guid, RebuiltExtension(o.data)});
        } else {
            objects.push_back(o);
        }
    }
    // A file that had no such object gets one at the end of the header.
    if (!content_placed) objects.push_back({Bytes(kContent.begin(), kContent.end()), ContentObject()});
    if (!extended_placed) objects.push_back({Bytes(kExtended.begin(), kExtended.end()), ExtendedObject()});

    uint64_t header_size = 30;
    for (const auto& o : objects) header_size += kObjectHeader + o.data.size();
    // Only the header changes length: growing it from 5,000 to 5,200 bytes makes the file 200
    // bytes longer.
    uint64_t file_size = header_size + (source.size() - header_size_);
    ByteWriter w;
    PutObjectHeader(w, kHeader, header_size);
    w.U32LE(static_cast<uint32_t>(objects.size()));
    w.U16LE(header_reserved_);
    for (auto& o : objects) {
        size_t start = w.size();
        w.Append(o.guid);
        w.U64LE(kObjectHeader + o.data.size());
        w.Append(o.data);
        // The file size is stored behind the 16-byte file ID in the properties data. It is patched
        // in the output, and the object kept from Load stays as it was.
        if (Is(o.guid, kFileProperties) && o.data.size() >= 24) w.PutU64LE(start + kObjectHeader + 16, file_size);
    }
    // Copying starts where the old header ended, whatever the length of the new one.
    return out.Write(w.bytes()) && out.CopyFrom(source, header_size_, source.size() - header_size_);
}

}  // namespace tags
