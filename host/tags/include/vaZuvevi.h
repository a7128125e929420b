#pragma once
// vaZuvevi: the player's tag parser. Reads titles, tags, durations and stream information of
// MP3 (ID3v1, ID3v2.2/2.3/2.4), Ogg Vorbis (and Opus), FLAC, WAV (LIST INFO) and WMA/ASF
// files, and writes tags back into them.
//
// Text: every path and text is 8-bit in the system code page (949). Characters a tag holds that
// the code page cannot express come back as '?'.
//
// Returned strings: each call that returns text returns a pointer into the handle's own buffer;
// it is never null ("" when there is nothing) and stays valid until the next call on the same
// handle or until the handle is closed. Copy it if you need it longer. One handle is used by one
// thread at a time; different handles may be used from different threads at once.
//
// Writing: TagParserSetData changes the handle's copy of the tags; TagParserApplyFile writes them
// into the file. The new file is written beside the original and then moved over it, so a failed
// write leaves the original as it was. Apply fails (returns 0) when the file changed since it was
// opened, or when another program holds it open without sharing deletion (the playing file).
// Files too damaged to rewrite without losing something (sizes that do not fit, tags that cannot
// be read) are refused the same way.
//
// Storage: MP3 files get an ID3v2.3 tag (an ID3v2.4 tag stays 2.4), texts in ISO-8859-1 when
// plain ASCII and UTF-16 with a byte order mark otherwise, and an ID3v1 tag in the system code
// page (genre by its ID3v1 number, 255 when it has none). Ogg Vorbis, Ogg Opus and FLAC keep
// Vorbis comments in UTF-8 (TITLE, ARTIST, ALBUM, DATE, GENRE, COMMENT, TRACKNUMBER); WAV the
// LIST INFO chunk in UTF-8 (INAM, IART, IPRD, ICRD, IGNR, ICMT, ITRK; read as UTF-8 when valid,
// else in the system code page); WMA the content description (title, author, description) and
// WM/AlbumTitle, WM/Year, WM/Genre, WM/TrackNumber. A text read with '?' for characters the code
// page lacks and written back unchanged keeps its real characters.
#ifdef VAZUVEVI_BUILD
#define VAZUVEVI_API __declspec(dllexport)
#else
#define VAZUVEVI_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TagParserFile* TagParserHandle;

// Field numbers of TagParserGetData / TagParserSetData.
// 0 to 6: the common fields, for every format. For MP3 they read the ID3v2 value, or the ID3v1
// value when ID3v2 has none, and writing them sets both tags.
enum {
    kTagTitle = 0,
    kTagArtist = 1,
    kTagAlbum = 2,
    kTagYear = 3,
    kTagGenre = 4,
    kTagComment = 5,
    kTagTrack = 6,
    // 8 to 18: ID3v2 frames of MP3 files only (other formats answer "", and setting them returns 0).
    kId3Artist = 8,         // TPE1
    kId3Album = 9,          // TALB
    kId3Year = 10,          // TYER (v2.3) / TDRC (v2.4)
    kId3Genre = 11,         // TCON
    kId3Comment = 12,       // COMM, empty description
    kId3Track = 13,         // TRCK
    kId3Composer = 14,      // TCOM
    kId3OriginalArtist = 15,// TOPE
    kId3Copyright = 16,     // TCOP
    kId3Url = 17,           // WXXX, empty description
    kId3EncodedBy = 18,     // TENC
    kTagFieldCount = 19
};

// Numbers of TagParserGetFileInfo.
enum {
    kInfoFormat = 1,       // "MP3", "OGG", "FLAC", "WAV", "WMA"
    kInfoBitRate = 2,      // kilobits per second (average for variable bit rates)
    kInfoSampleRate = 3,   // hertz
    kInfoChannels = 4,     // channel count
    kInfoDuration = 5,     // whole seconds
    kInfoDurationMs = 6,   // milliseconds
    kInfoText = 9          // e.g. "MPEG-1 Layer 3, 128 kbps, 44100 Hz, Joint Stereo"
};

// Title styles of TagParserGetDescription. Each style except kTitleStylePattern stands for a
// fixed pattern; the flags apply to every style.
enum {
    kTitleStylePattern = 0,          // the pattern argument decides
    kTitleStyleTitleArtist = 1,      // "%title%[ - %artist%]"
    kTitleStyleArtistAlbumTitle = 2, // "[%artist% - ][%album% - ]%title%"
    kTitleStyleFileName = 3          // "%filename%"
};

// Pattern syntax: literal text with fields by name between percent signs:
//   %title% %artist% %album% %year% %genre% %comment% %track% %composer%
//   %filename% (the file name without folder and extension) %ext% (the extension)
// Names are matched ignoring case; an unknown %name% stays as written. "[" and "]" enclose an
// optional part that is left out when any field inside it is empty. "%%", "%[" and "%]" give a
// literal "%", "[" and "]".
//
// Pattern flags:
enum {
    kPatternFileNameWhenEmpty = 0x1, // every field the pattern uses is empty: the file name
    kPatternTrimSpaces = 0x2,        // field values and the result lose surrounding white space
    kPatternTitleFromFileName = 0x4  // an empty title field reads as the file name
};

// Recommended defaults for the host configuration.
#define kDefaultTitleStyle kTitleStylePattern
#define kDefaultTitlePattern "[%artist% - ]%title%"
#define kDefaultPatternFlags (kPatternFileNameWhenEmpty | kPatternTrimSpaces | kPatternTitleFromFileName)

// Keeps the host's audio object (not used beyond that). Non-zero on success.
VAZUVEVI_API int TagParserInitialize(void* audio);
VAZUVEVI_API void TagParserFinalize(void);

// Opens a music file; 0 when it cannot be read or is not a supported format. The file itself is
// not held open between calls.
VAZUVEVI_API TagParserHandle TagParserOpenFile(const char* path);
VAZUVEVI_API void TagParserCloseFile(TagParserHandle handle);

// The row title by style, pattern (used with kTitleStylePattern; null means the default) and flags.
VAZUVEVI_API const char* TagParserGetDescription(TagParserHandle handle, int title_style, const char* title_pattern,
                                                 unsigned pattern_flags);
VAZUVEVI_API const char* TagParserGetFileInfo(TagParserHandle handle, int number);
VAZUVEVI_API const char* TagParserGetData(TagParserHandle handle, int field);
// An empty or null text removes the field. Non-zero when the field exists for the file's format.
VAZUVEVI_API int TagParserSetData(TagParserHandle handle, int field, const char* text);
// Writes the changed tags; non-zero on success (also when nothing changed).
VAZUVEVI_API int TagParserApplyFile(TagParserHandle handle);

#ifdef __cplusplus
}
#endif
