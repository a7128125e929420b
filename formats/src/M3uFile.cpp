/*
 * Writes and reads M3U playlists on top of CPlainFile. WriteHeader opens the target and puts the
 * header line, the WriteEntry overloads add an optional info line and a path line through Put, and
 * Close completes the file. UTF-8 output goes straight on to Write, while system code page output
 * gathers in systemText_ until Close, which sees the whole text and can decide whether it needs an
 * encoding line. For reading, OpenForRead decodes the complete file into text_, and ReadEntry
 * walks it through NextLine with at_ as the position.
 */
#include "formats/M3uFile.h"


#include "LineText.h"
#include "base/Text.h"

using formats::TextEncoding;
using formats_detail::AppendDecimal;
using formats_detail::AppendOneLine;
using formats_detail::StartsWithNoCase;
using formats_detail::TrimBlanks;

namespace {

constexpr std::string_view kHeader = "#EXTM3U";
constexpr std::wstring_view kInfo = L"#EXTINF:";

bool EndsWithM3u8(std::wstring_view path) {
    return path.size() >= 5 && StartsWithNoCase(path.substr(path.size() - 5), L".m3u8");
}

// The title is what follows the first comma outside quotes ("#EXTINF:-1 tvg-name="a,b",Title").
std::wstring_view TitleOf(std::wstring_view info) {
    // Quotes flip the state, so commas in an attribute value are passed over: -1
    // tvg-name="a,b",Title gives Title, not b",Title.
    bool quoted = false;
    for (size_t i = 0; i < info.size(); ++i) {
        if (info[i] == L'"') quoted = !quoted;
        else if (info[i] == L',' && !quoted) return info.substr(i + 1);
    }
    // With -1 tvg-name="a,Title the state stays quoted to the end and the loop finds nothing; the
    // plain search then gives Title.
    if (quoted) {  // an unmatched quote: the first comma after all
        size_t comma = info.find(L',');
        if (comma != std::wstring_view::npos) return info.substr(comma + 1);
    }
    return {};
}

// "#EXTENC:" in the first lines names the text's encoding.
formats::TextHint EncodingNamed(std::string_view bytes) {
    // A CR and an LF each end a line here, so a CR LF pair counts as two, the second one empty.
    // Four rounds cover two CR LF lines: #EXTM3U, an empty one, then the #EXTENC: line that Close
    // inserts.
    for (int line = 0; line < 4 && !bytes.empty(); ++line) {
        size_t end = bytes.find_first_of("\r\n");
        std::string_view text = bytes.substr(0, end);
        if (text.size() > 8 && base::EqualsNoCase(text.substr(0, 8), "#EXTENC:")) {
            std::string name(text.substr(8));
            // UTF-8 becomes UTF8 and windows-949 becomes windows949, so one comparison covers the
            // spellings with and without separators.
            std::erase_if(name, [](char c) { return c == ' ' || c == '\t' || c == '-' || c == '_'; });
            if (base::EqualsNoCase(name, "UTF8")) return formats::TextHint::kUtf8;
            const std::string system = base::Format("%u", ::GetACP());
            // A code page other than this system's own matches nothing and ends as kGuess, since
            // kSystem would decode it with the wrong table.
            for (const char* prefix : {"CP", "windows", "MS"})
                if (base::EqualsNoCase(name, prefix + system)) return formats::TextHint::kSystem;
            if (::GetACP() == 949)
                for (const char* alias : {"EUCKR", "UHC", "KSC56011987"})
                    if (base::EqualsNoCase(name, alias)) return formats::TextHint::kSystem;
            break;
        }
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return formats::TextHint::kGuess;
}

}  // namespace

int CM3uFile::WriteHeader(std::string_view path) { return WriteHeader(base::ToWide(path), false); }

// Close must run here, while systemText_ still exists: the base destructor calls
// CPlainFile::Close, which knows nothing of the kept text and would put an empty file in the
// target's place.
CM3uFile::~CM3uFile() { Close(); }

int CM3uFile::WriteHeader(std::wstring_view path, bool utf8) {
    try {
        Close();
        lost_ = 0;
        utf8Out_ = utf8;
        if (path.empty()) return 0;
        ::SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!Open(path, Mode::kReplace)) return 0;
        // Set after Open has succeeded, so that a failed header leaves Close no text to write.
        keeping_ = !utf8;
        systemText_.clear();
        keptAscii_ = true;
        Put(std::string(kHeader) + "\r\n", true);
        return 1;
    } catch (...) {
        return 0;
    }
}

int CM3uFile::WriteEntry(int duration, std::string_view title, std::string_view path) {
    if (path.empty()) return 0;
    if (!utf8Out_) {
        try {
            // Built in a buffer that keeps its room: no allocation an entry.
            line_.clear();
            bool ascii = true;
            // A negative duration gets no info line, and the title is dropped with it.
            if (duration >= 0) {
                line_.append("#EXTINF:");
                AppendDecimal(line_, duration);
                line_.append(1, ',');
                ascii = AppendOneLine(line_, title);
                line_.append("\r\n");
            }
            ascii &= AppendOneLine(line_, path);
            line_.append("\r\n");
            return Put(line_, ascii) ? static_cast<int>(path.size()) : 0;
        } catch (...) {
            return 0;
        }
    }
    return WriteEntry(duration, title, base::ToWide(path)) ? static_cast<int>(path.size()) : 0;
}

int CM3uFile::WriteEntry(int duration, std::string_view title, std::wstring_view path) {
    if (path.empty()) return 0;
    try {
        const TextEncoding encoding = utf8Out_ ? TextEncoding::kUtf8 : TextEncoding::kSystem;
        bool lossy = false;
        std::string pathBytes = formats::EncodeText(path, encoding, &lossy);
        // A path the encoding cannot hold would name another file, so the entry is left out whole,
        // before its info line is built, and counted in lost_.
        if (lossy || pathBytes.empty()) {
            ++lost_;
            return 0;
        }
        std::string lines;
        // UTF-8 lists keep the title of an entry with a negative duration and write -1 for it;
        // system lists drop it, as the narrow overload does.
        if (duration >= 0 || (utf8Out_ && !title.empty())) {
            std::string titleBytes = utf8Out_ ? base::AnsiToUtf8(title) : std::string(title);
            lines = base::Format("#EXTINF:%d,", duration < 0 ? -1 : duration) + formats_detail::OneLine(titleBytes) +
                    "\r\n";
        }
        lines.append(formats_detail::OneLine(pathBytes)).append("\r\n");
        return Put(lines) ? static_cast<int>(path.size()) : 0;
    } catch (...) {
        return 0;
    }
}

bool CM3uFile::Put(std::string_view bytes, bool ascii) {
    if (!keeping_) return Write(bytes);
    if (!IsOpen()) return false;
    try {
        // One non-ASCII piece clears the flag for the rest of the list.
        keptAscii_ &= ascii;
        systemText_.append(bytes);
        return true;
    } catch (...) {
        keeping_ = false;
        systemText_.clear();
        MarkFailed();  // the list is not whole any more: it must not replace the old one
        return false;
    }
}

bool CM3uFile::Close() {
    if (keeping_) {
        // Cleared first, so a second Close does not write the text again.
        keeping_ = false;
        try {
            // System code page bytes that also pass as UTF-8 could be misread later, so the
            // encoding is named. The offset is 7 + 2 = 9, just after #EXTM3U and its CR LF, so the
            // kept text must begin with that header. Pure ASCII needs no such line.
            if (!keptAscii_ && formats::LooksLikeUtf8(systemText_))
                systemText_.insert(kHeader.size() + 2, base::Format("#EXTENC:CP%u\r\n", ::GetACP()));
            Write(systemText_);
        } catch (...) {
        }
        systemText_.clear();
        systemText_.shrink_to_fit();
    }
    return CPlainFile::Close();
}

int CM3uFile::OpenForRead(std::string_view path) { return OpenForRead(base::ToWide(path)); }

int CM3uFile::OpenForRead(std::wstring_view path) {
    try {
        Close();
        at_ = 0;
        encoding_ = TextEncoding::kSystem;
        std::string bytes;
        if (!ReadAll(path, kMaxFileBytes, bytes)) return 0;
        // The .m3u8 extension decides before any #EXTENC: line is looked at.
        const formats::TextHint hint = EndsWithM3u8(path) ? formats::TextHint::kUtf8 : EncodingNamed(bytes);
        text_ = formats::DecodeText(bytes, hint, &encoding_);
        return 1;
    } catch (...) {
        Close();
        text_.clear();
        return 0;
    }
}

// Takes the next line, without its line end; false when none is left.
bool CM3uFile::NextLine(std::wstring_view& line) {
    if (at_ >= text_.size()) return false;
    size_t end = text_.find_first_of(L"\r\n", at_);
    if (end == std::wstring::npos) end = text_.size();
    line = std::wstring_view(text_).substr(at_, end - at_);
    // In "a", CR, LF, "b" the end is found at 1 and both bytes are stepped over, leaving at_ at 3.
    // A lone CR or LF ends a line too.
    at_ = end;
    if (at_ < text_.size() && text_[at_] == L'\r') ++at_;
    if (at_ < text_.size() && text_[at_] == L'\n') ++at_;
    return true;
}

int CM3uFile::ReadEntry(M3U_ENTRY_INFO& entry) {
    try {
        entry = M3U_ENTRY_INFO{};
        for (std::wstring_view line; NextLine(line);) {
            line = TrimBlanks(line);
            if (line.empty()) continue;
            // The info waits in entry until a path line comes; a second #EXTINF: before that
            // replaces the first.
            if (StartsWithNoCase(line, kInfo)) {
                std::wstring_view info = line.substr(kInfo.size());
                const std::wstring_view length = TrimBlanks(info);
                // The length ends at the first comma or blank, so attributes after it do not
                // matter: "215.4,Title" gives 215.
                entry.duration = formats_detail::ParseSeconds(length.substr(0, length.find_first_of(L", \t")));
                entry.title = TrimBlanks(TitleOf(info));
                continue;
            }
            if (line.front() == L'#') continue;  // comments and other players' directives
            entry.path = line;
            return 1;
        }
        return 0;
    } catch (...) {
        // With no text left NextLine returns false from now on, so a caller's reading loop ends.
        text_.clear();
        return 0;
    }
}
