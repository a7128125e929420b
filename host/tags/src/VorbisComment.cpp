/*
 * Turns a Vorbis comment block into a list of name and value entries and back. Parse fills vendor_
 * and entries_, Get and Set work on that list by field number, and Serialize writes it out in its
 * current order. Field numbers run from 0 to 6 and map to names through kNames; entries under
 * other names pass through untouched.
 */
#include "VorbisComment.h"

#include <algorithm>

#include "TextCodec.h"

namespace tags {

namespace {
// Field numbers 0 to 6 by name; the first name of each is the one written.
const std::vector<std::vector<const char*>> kNames = {
    {"TITLE"}, {"ARTIST"}, {"ALBUM"}, {"DATE", "YEAR"}, {"GENRE"}, {"COMMENT", "DESCRIPTION"}, {"TRACKNUMBER"}};

bool Matches(const std::string& name, int field) {
    for (const char* n : kNames[static_cast<size_t>(field)])
        if (name == n) return true;
    return false;
}

// Changes ASCII letters only, whatever the locale, so that names in the file compare equal to the
// upper-case ones in kNames.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}
}  // namespace

bool VorbisComment::Parse(ByteSpan data) {
    vendor_.clear();
    entries_.clear();
    ByteReader r(data);
    uint32_t vendor_len = r.U32LE();
    ByteSpan vendor = r.Take(vendor_len);
    uint32_t count = r.U32LE();
    if (!r.ok()) return false;
    vendor_.assign(vendor.begin(), vendor.end());
    // Every entry needs at least its 4-byte length: a count beyond that is a lie.
    if (count > r.remaining() / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t len = r.U32LE();
        ByteSpan entry = r.Take(len);
        if (!r.ok()) return false;
        std::string text(entry.begin(), entry.end());
        size_t eq = text.find('=');
        // An entry without "=" has no name to file it under; it is dropped and Serialize will not
        // write it back.
        if (eq == std::string::npos) continue;
        entries_.push_back({Upper(text.substr(0, eq)), text.substr(eq + 1)});
    }
    return true;
}

Bytes VorbisComment::Serialize(bool framing) const {
    ByteWriter w;
    w.U32LE(static_cast<uint32_t>(vendor_.size()));
    w.Append(vendor_);
    w.U32LE(static_cast<uint32_t>(entries_.size()));
    for (const auto& e : entries_) {
        // The length covers name, "=" and value: TITLE=Abc gives 5 + 1 + 3 = 9.
        w.U32LE(static_cast<uint32_t>(e.name.size() + 1 + e.value.size()));
        w.Append(e.name);
        w.U8('=');
        w.Append(e.value);
    }
    if (framing) w.U8(1);
    return std::move(w.bytes());
}

std::wstring VorbisComment::Get(int field) const {
    if (field < 0 || field > 6) return {};
    // Several values of one name are shown together.
    std::wstring out;
    // The names are tried in order and the first with any text wins, so YEAR is read only when
    // DATE gives nothing. Two ARTIST entries A and B give "A / B".
    for (const char* name : kNames[static_cast<size_t>(field)]) {
        for (const auto& e : entries_) {
            if (e.name != name || e.value.empty()) continue;
            if (!out.empty()) out += L" / ";
            out += FromUtf8(AsBytes(e.value));
        }
        if (!out.empty()) break;
    }
    return out;
}

bool VorbisComment::Set(int field, const std::wstring& value) {
    if (field < 0 || field > 6) return false;
    size_t at = entries_.size();
    // Going backwards keeps the lower indexes valid after an erase and leaves `at` on the first
    // match, where the new value goes. Without a match `at` stays at the end; an empty value just
    // removes the field.
    for (size_t i = entries_.size(); i-- > 0;) {
        if (Matches(entries_[i].name, field)) {
            entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
            at = i;
        }
    }
    if (!value.empty())
        entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(std::min(at, entries_.size())),
                        Entry{kNames[static_cast<size_t>(field)][0], ToUtf8(value)});
    return true;
}

}  // namespace tags
