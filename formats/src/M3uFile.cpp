#include "formats/M3uFile.h"

#include <cstring>

#include "LineText.h"
#include "base/Text.h"

namespace {
constexpr std::string_view kHeader = "#EXTM3U";
constexpr std::string_view kInfo = "#EXTINF:";
}  // namespace

int CM3uFile::WriteHeader(std::string_view path) {
    try {
        Close();
        if (path.empty()) return 0;
        ::SetFileAttributesA(std::string(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!Open(path, Mode::kReplace)) return 0;
        Write(std::string(kHeader) + "\r\n");
        return 1;
    } catch (...) {
        return 0;
    }
}

int CM3uFile::WriteEntry(int duration, std::string_view title, std::string_view path) {
    if (path.empty()) return 0;
    try {
        std::string lines;
        if (duration >= 0) lines = base::Format("%s%d,", kInfo.data(), duration) + formats_detail::OneLine(title) + "\r\n";
        lines.append(formats_detail::OneLine(path)).append("\r\n");
        return Write(lines) ? static_cast<int>(path.size()) : 0;
    } catch (...) {
        return 0;
    }
}

int CM3uFile::OpenForRead(std::string_view path) {
    try {
        Close();
        buffer_.Empty();
        if (!Open(path, Mode::kRead)) return 0;
        buffer_.Reserve(static_cast<size_t>(Size()));
        char chunk[CReadBuffer::kStep];
        while (size_t got = Read(chunk, sizeof chunk)) buffer_.Append(chunk, got);
        Close();
        if (!buffer_.View().starts_with(kHeader)) {
            buffer_.Empty();
            return 0;
        }
        std::string_view header;
        NextLine(header);
        return 1;
    } catch (...) {
        Close();
        buffer_.Empty();
        return 0;
    }
}

// Takes the next line from the buffer, without its line end; false when none is left.
bool CM3uFile::NextLine(std::string_view& line) {
    if (buffer_.IsEmpty()) return false;
    ptrdiff_t lf = buffer_.Find("\n");
    size_t length = lf < 0 ? buffer_.Length() : static_cast<size_t>(lf);
    line_.assign(buffer_.Data(), length);
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    buffer_.Drop(lf < 0 ? length : length + 1);
    line = line_;
    return true;
}

int CM3uFile::ReadEntry(M3U_ENTRY_INFO& entry) {
    try {
        entry = M3U_ENTRY_INFO{};
        std::string_view line;
        do {
            if (!NextLine(line)) return 0;
        } while (line.empty());
        if (line.starts_with(kInfo)) {
            std::string_view rest = line.substr(kInfo.size());
            entry.duration = formats_detail::ParseDecimal(rest);
            size_t comma = rest.find(',');
            if (comma != std::string_view::npos) entry.title = rest.substr(comma + 1);
            do {
                if (!NextLine(line)) return 0;
            } while (line.empty());
        }
        entry.path = line;
        return 1;
    } catch (...) {
        buffer_.Empty();
        return 0;
    }
}
