#include "Geometry.h"

#include <charconv>

namespace zirozo {

RECT AnchoredRect::Resolve(SIZE reference) const {
    RECT r;
    r.left = x < 0 ? reference.cx + x : x;
    r.top = y < 0 ? reference.cy + y : y;
    int w = width <= 0 ? reference.cx + width : width;
    int h = height <= 0 ? reference.cy + height : height;
    r.right = r.left + (w > 0 ? w : 0);
    r.bottom = r.top + (h > 0 ? h : 0);
    return r;
}

static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool ParseInt(std::string_view text, int& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    out = value;
    return true;
}

int ParseIntList(std::string_view text, int* out, int count) {
    int n = 0;
    while (n < count && !text.empty()) {
        size_t comma = text.find(',');
        if (!ParseInt(text.substr(0, comma), out[n])) break;
        ++n;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return n;
}

bool ParseAnchoredRect(std::string_view text, AnchoredRect& out) {
    int v[4];
    if (ParseIntList(text, v, 4) != 4) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseColor(std::string_view text, COLORREF& out) {
    text = Trim(text);
    unsigned value = 0;
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
        if (text.size() != 6) return false;
        auto [end, ec] = std::from_chars(text.data(), text.data() + 6, value, 16);
        if (ec != std::errc() || end != text.data() + 6) return false;
        out = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        return true;
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > 0xFFFFFF) return false;
    out = value;
    return true;
}

}  // namespace zirozo
