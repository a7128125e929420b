/*
 * Translates between genre numbers and names, and turns ID3v2 genre text into a plain name. A
 * single table serves both directions: a number is an index into it, a name is searched for in it.
 * Text that cannot be resolved comes back unchanged, so no genre is lost by asking.
 */
#include "Genres.h"

#include <windows.h>

#include <cwctype>
#include <iterator>

namespace tags {

namespace {
// The position is the genre number stored in files ("Rock" is 17), so entries must never be moved,
// removed or inserted in the middle.
const wchar_t* const kGenres[] = {
    L"Blues", L"Classic Rock", L"Country", L"Dance", L"Disco", L"Funk", L"Grunge", L"Hip-Hop", L"Jazz", L"Metal",
    L"New Age", L"Oldies", L"Other", L"Pop", L"R&B", L"Rap", L"Reggae", L"Rock", L"Techno", L"Industrial",
    L"Alternative", L"Ska", L"Death Metal", L"Pranks", L"Soundtrack", L"Euro-Techno", L"Ambient", L"Trip-Hop",
    L"Vocal", L"Jazz+Funk", L"Fusion", L"Trance", L"Classical", L"Instrumental", L"Acid", L"House", L"Game",
    L"Sound Clip", L"Gospel", L"Noise", L"AlternRock", L"Bass", L"Soul", L"Punk", L"Space", L"Meditative",
    L"Instrumental Pop", L"Instrumental Rock", L"Ethnic", L"Gothic", L"Darkwave", L"Techno-Industrial",
    L"Electronic", L"Pop-Folk", L"Eurodance", L"Dream", L"Southern Rock", L"Comedy", L"Cult", L"Gangsta",
    L"Top 40", L"Christian Rap", L"Pop/Funk", L"Jungle", L"Native American", L"Cabaret", L"New Wave",
    L"Psychadelic", L"Rave", L"Showtunes", L"Trailer", L"Lo-Fi", L"Tribal", L"Acid Punk", L"Acid Jazz", L"Polka",
    L"Retro", L"Musical", L"Rock & Roll", L"Hard Rock", L"Folk", L"Folk-Rock", L"National Folk", L"Swing",
    L"Fast Fusion", L"Bebob", L"Latin", L"Revival", L"Celtic", L"Bluegrass", L"Avantgarde", L"Gothic Rock",
    L"Progressive Rock", L"Psychedelic Rock", L"Symphonic Rock", L"Slow Rock", L"Big Band", L"Chorus",
    L"Easy Listening", L"Acoustic", L"Humour", L"Speech", L"Chanson", L"Opera", L"Chamber Music", L"Sonata",
    L"Symphony", L"Booty Bass", L"Primus", L"Porn Groove", L"Satire", L"Slow Jam", L"Club", L"Tango", L"Samba",
    L"Folklore", L"Ballad", L"Power Ballad", L"Rhythmic Soul", L"Freestyle", L"Duet", L"Punk Rock", L"Drum Solo",
    L"A capella", L"Euro-House", L"Dance Hall", L"Goa", L"Drum & Bass", L"Club-House", L"Hardcore", L"Terror",
    L"Indie", L"BritPop", L"Negerpunk", L"Polsk Punk", L"Beat", L"Christian Gangsta Rap", L"Heavy Metal",
    L"Black Metal", L"Crossover", L"Contemporary Christian", L"Christian Rock", L"Merengue", L"Salsa",
    L"Thrash Metal", L"Anime", L"JPop", L"Synthpop"};
constexpr int kGenreCount = static_cast<int>(std::size(kGenres));

// Accepts one to three decimal digits only. The length limit keeps the value at 999 or less, so
// the sum cannot overflow, and `out` is untouched on failure.
bool ParseNumber(const std::wstring& text, int& out) {
    if (text.empty() || text.size() > 3) return false;
    int n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        n = n * 10 + (c - L'0');
    }
    out = n;
    return true;
}
}  // namespace

std::wstring GenreName(int number) { return number >= 0 && number < kGenreCount ? kGenres[number] : L""; }

// A linear search in which the first match wins. The result 255 lies outside the table, so
// GenreName turns it back into "".
int GenreNumber(const std::wstring& name) {
    for (int i = 0; i < kGenreCount; ++i)
        if (::CompareStringOrdinal(name.c_str(), -1, kGenres[i], -1, TRUE) == CSTR_EQUAL) return i;
    return 255;
}

std::wstring ResolveId3Genre(const std::wstring& text) {
    int n = 0;
    if (ParseNumber(text, n)) {
        std::wstring name = GenreName(n);
        // A number without a name, such as "999", stays as the text it was.
        return name.empty() ? text : name;
    }
    // The shortest reference is "(n)", three characters.
    if (text.size() < 3 || text[0] != L'(') return text;
    size_t close = text.find(L')');
    if (close == std::wstring::npos) return text;
    std::wstring inner = text.substr(1, close - 1);
    std::wstring rest = text.substr(close + 1);
    if (!rest.empty() && rest[0] != L'(') return rest;  // "(17)Rock": the text refines the number
    if (inner == L"RX") return L"Remix";
    if (inner == L"CR") return L"Cover";
    // Several references in a row give the first one: "(17)(18)" has inner "17" and rest "(18)",
    // so the result is "Rock". An unknown number such as "(200)" falls through and keeps its text.
    if (ParseNumber(inner, n) && !GenreName(n).empty()) return GenreName(n);
    return text;
}

}  // namespace tags
