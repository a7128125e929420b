/*
 * Parses attribute text into numbers, lists, rectangles and colours, and turns anchored rectangles
 * into window coordinates. ParseAnchoredRect relies on ParseIntList, which relies on ParseInt, so
 * all three share the same trimming and strictness. Resolving works in 64 bits and clamps only
 * when the edges are stored.
 */
#include "Geometry.h"

#include <charconv>

namespace zirozo {

namespace {

// Coordinates stay far inside int so that no sum below can overflow.
constexpr long long kLimit = 1 << 24;

int Clamped(long long v) { return static_cast<int>(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v); }

}  // namespace

// A non-positive size is added to the full reference size, not to the space left after the
// position. With x 10 and width -20 in a window 100 wide, left is 10, the width is 80 and right is
// 90.
RECT AnchoredRect::Resolve(SIZE reference) const {
    long long left = x < 0 ? static_cast<long long>(reference.cx) + x : x;
    long long top = y < 0 ? static_cast<long long>(reference.cy) + y : y;
    long long w = width <= 0 ? static_cast<long long>(reference.cx) + width : width;
    long long h = height <= 0 ? static_cast<long long>(reference.cy) + height : height;
    RECT r;
    r.left = Clamped(left);
    r.top = Clamped(top);
    // A size still negative after resolving counts as zero, so right never falls left of left.
    r.right = Clamped(left + (w > 0 ? w : 0));
    r.bottom = Clamped(top + (h > 0 ? h : 0));
    return r;
}

static std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool ParseInt(std::string_view text, int& out) {
    text = Trim(text);
    // from_chars accepts a minus sign but not a plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be a number: "12px" fails and leaves out unchanged.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    out = value;
    return true;
}

// Numbers read before a bad entry stay in out: "1,2,x" stores 1 and 2 and returns 2.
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
    // A local array keeps a partial list from reaching out.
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
        // COLORREF keeps red in the low byte, so "#FF8000" becomes 0x0080FF.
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
