#include "formats/M3uFile.h"


#include "LineText.h"
#include "base/Text.h"

using formats::TextEncoding;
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
    bool quoted = false;
    for (size_t i = 0; i < info.size(); ++i) {
        if (info[i] == L'"') quoted = !quoted;
        else if (info[i] == L',' && !quoted) return info.substr(i + 1);
    }
    if (quoted) {  // an unmatched quote: the first comma after all
        size_t comma = info.find(L',');
        if (comma != std::wstring_view::npos) return info.substr(comma + 1);
    }
    return {};
}

}  // namespace

int CM3uFile::WriteHeader(std::string_view path) { return WriteHeader(base::ToWide(path), false); }

int CM3uFile::WriteHeader(std::wstring_view path, bool utf8) {
    try {
        Close();
        lost_ = 0;
        utf8Out_ = utf8;
        if (path.empty()) return 0;
        ::SetFileAttributesW(std::wstring(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!Open(path, Mode::kReplace)) return 0;
        Write(std::string(kHeader) + "\r\n");
        return 1;
    } catch (...) {
        return 0;
    }
}

int CM3uFile::WriteEntry(int duration, std::string_view title, std::string_view path) {
    if (path.empty()) return 0;
    if (!utf8Out_) {
        try {
            std::string lines;
            if (duration >= 0) lines = base::Format("#EXTINF:%d,", duration) + formats_detail::OneLine(title) + "\r\n";
            lines.append(formats_detail::OneLine(path)).append("\r\n");
            return Write(lines) ? static_cast<int>(path.size()) : 0;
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
        if (lossy || pathBytes.empty()) {
            ++lost_;
            return 0;
        }
        std::string lines;
        if (duration >= 0 || (utf8Out_ && !title.empty())) {
            std::string titleBytes = utf8Out_ ? base::AnsiToUtf8(title) : std::string(title);
            lines = base::Format("#EXTINF:%d,", duration < 0 ? -1 : duration) + formats_detail::OneLine(titleBytes) +
                    "\r\n";
        }
        lines.append(formats_detail::OneLine(pathBytes)).append("\r\n");
        return Write(lines) ? static_cast<int>(path.size()) : 0;
    } catch (...) {
        return 0;
    }
}

bool CM3uFile::ReadText(CPlainFile& file, std::wstring_view path, bool utf8, std::wstring& text,
                        TextEncoding* encoding, bool* byteOrderMark) {
    text.clear();
    if (!file.Open(path, Mode::kRead)) return false;
    const uint64_t size = file.Size();
    if (size > kMaxFileBytes) {
        file.Close();
        return false;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        size_t n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    file.Close();
    if (byteOrderMark) *byteOrderMark = bytes.starts_with("\xEF\xBB\xBF");
    text = formats::DecodeText(bytes, utf8, encoding);
    return true;
}

int CM3uFile::OpenForRead(std::string_view path) { return OpenForRead(base::ToWide(path)); }

int CM3uFile::OpenForRead(std::wstring_view path) {
    try {
        Close();
        at_ = 0;
        encoding_ = TextEncoding::kSystem;
        return ReadText(*this, path, EndsWithM3u8(path), text_, &encoding_) ? 1 : 0;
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
            if (StartsWithNoCase(line, kInfo)) {
                std::wstring_view info = line.substr(kInfo.size());
                const std::wstring_view length = TrimBlanks(info);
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
        text_.clear();
        return 0;
    }
}
