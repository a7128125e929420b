#pragma once
// Public interface of the player's core library (roDivuzi.dll): kernel window and the routing of
// kernel messages between plug-ins named by text, the environment, configuration, colour themes,
// window snapping, units and audio. Plug-ins include this header only.
//
// Strings are 8-bit in the system code page (949) unless a name says Wide.
// Objects are owned by the host; plug-ins never free them.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef RODIVUZI_BUILD
#define RODIVUZI_API __declspec(dllexport)
#else
#define RODIVUZI_API __declspec(dllimport)
#endif

// ---------------------------------------------------------------------------------------------
// Kernel messages

// Message box icon kinds of MavrinMsgBox.
enum MavrinMsgIcon { kMsgIconInfo = 0, kMsgIconWarning = 1, kMsgIconError = 2, kMsgIconQuestion = 3 };

// Flags of GetMonitorRect (6 = nearest monitor, work area).
enum : int { kMonitorNearest = 0x2, kMonitorWorkArea = 0x4 };

// Tree markers as the units' insert-after field holds them (32-bit forms of TVI_FIRST, TVI_LAST).
constexpr UINT kInsertFirst = 0xFFFF0001u;
constexpr UINT kInsertLast = 0xFFFF0002u;

// ---------------------------------------------------------------------------------------------
// Units

enum UnitNodeKind { kNodeFile = 1, kNodeFolder = 2 };
enum UnitSourceKind { kSourceLocal = 0, kSourceArchive = 1, kSourceStream = 2, kSourceOnlineMusic = 3, kSourceOnlineVideo = 4 };

// Image kinds (icon index in UnitList.bmp).
enum UnitImageKind {
    kImageMp3 = 0, kImageWav = 1, kImageOgg = 2, kImageAudioCd = 3, kImageWma = 6, kImageAsf = 7,
    kImageFolderOpen = 9, kImageFolderClosed = 10, kImageArchive = 11, kImageAlbum = 12, kImageBroadcast = 13,
    kImageFavouriteClosed = 14, kImageFavouriteOpen = 15
};

// Stream information of a URL unit (filled by CAudio::GetMetadataInfo); texts 2 and 8 form the
// stream title. User-interface thread only.
struct STREAM_INFO {
    std::string text[10];
};

struct FACTORY_UNIT_INFO;

// Where a unit record is in its life. Only the factory adopts units; a record made elsewhere (a
// private copy) stays unmanaged and its references never free it.
enum UnitLife : int { kUnitUnmanaged = 0, kUnitLive = 1, kUnitRemoved = 2, kUnitFreed = 3 };

constexpr size_t kRowRecordLocks = 64;  // RowRecordLocks

extern "C" {
// Frees a removed unit whose last reference went (called by UnitRef; never call it directly).
RODIVUZI_API void UnitReleased(FACTORY_UNIT_INFO* unit);
// Records an access to a freed unit (possible only while the tests' checking mode keeps freed
// units poisoned in quarantine).
RODIVUZI_API void UnitFreedAccess(const FACTORY_UNIT_INFO* unit, const char* where);
// The lock of every unit's texts: one for the factory's units and their private copies. Each
// holding is a copy or an assignment of one short text, so units do not need a lock each.
RODIVUZI_API CRITICAL_SECTION* UnitTextLock();
// The shared locks of the playlist tree's row records (kRowRecordLocks; each record takes one by
// its address): one table in the process, so that every module that reads a record (the plug-in
// makes them, a test may read them) takes the same lock, and a record need not point at its own.
RODIVUZI_API SRWLOCK* RowRecordLocks();
// Unit records and their texts come from the core's pools (cells in large slabs: a hundred
// thousand heap blocks of each cost the heap's header and rounding on every one). Null when out
// of memory. A record or a text goes back with the size it was allocated with.
RODIVUZI_API void* UnitRecordAllocate(size_t size);
RODIVUZI_API void UnitRecordFree(void* record, size_t size);
RODIVUZI_API char* UnitTextAllocate(size_t size);
RODIVUZI_API void UnitTextFree(char* block, size_t size);
}

// A text field of a unit. Workers and the user-interface thread share the texts, so each is read
// and written under the units' lock: reading gives a copy, writing swaps in a text made outside it.
//
// The text lives in a block of the core's pool (its length, then its bytes), and an empty text
// has none: a unit has four texts, most of them empty or short, and a hundred thousand units held
// a string of 32 bytes for each.
class UnitText {
public:
    UnitText() noexcept = default;
    UnitText(const UnitText&) = delete;
    ~UnitText() { Release(block_); }
    UnitText& operator=(const UnitText& other) {
        if (this != &other) set(other.get());
        return *this;
    }
    UnitText& operator=(const std::string& value) {
        set(value);
        return *this;
    }
    UnitText& operator=(const char* value) {
        set(value ? std::string_view(value) : std::string_view());
        return *this;
    }
    std::string get() const {
        CRITICAL_SECTION* lock = UnitTextLock();
        ::EnterCriticalSection(lock);
        std::string copy = block_ ? std::string(block_ + sizeof(size_t), Length(block_)) : std::string();
        ::LeaveCriticalSection(lock);
        return copy;
    }
    void set(std::string_view value) {
        char* block = nullptr;
        if (!value.empty()) {
            block = UnitTextAllocate(sizeof(size_t) + value.size());
            if (!block) throw std::bad_alloc();
            const size_t length = value.size();
            std::memcpy(block, &length, sizeof length);
            std::memcpy(block + sizeof(size_t), value.data(), length);
        }
        CRITICAL_SECTION* lock = UnitTextLock();
        ::EnterCriticalSection(lock);
        std::swap(block_, block);
        ::LeaveCriticalSection(lock);
        Release(block);  // the old text, outside the lock
    }
    // get() into a caller's buffer, which keeps its room: a walk over every unit allocates once.
    void CopyTo(std::string& out) const {
        CRITICAL_SECTION* lock = UnitTextLock();
        ::EnterCriticalSection(lock);
        if (block_)
            out.assign(block_ + sizeof(size_t), Length(block_));
        else
            out.clear();
        ::LeaveCriticalSection(lock);
    }
    operator std::string() const { return get(); }
    bool empty() const {
        CRITICAL_SECTION* lock = UnitTextLock();
        ::EnterCriticalSection(lock);
        const bool none = block_ == nullptr;
        ::LeaveCriticalSection(lock);
        return none;
    }
    friend bool operator==(const UnitText& a, std::string_view b) { return a.get() == b; }

private:
    static size_t Length(const char* block) {
        size_t length;
        std::memcpy(&length, block, sizeof length);
        return length;
    }
    static void Release(char* block) {
        if (block) UnitTextFree(block, sizeof(size_t) + Length(block));
    }

    char* block_ = nullptr;
};

// The six online info strings of source kinds 3 and 4. Other units (nearly all) never have any,
// so the strings exist only once one is written; reading an absent one gives an empty text.
class UnitOnlineInfo {
public:
    static constexpr int kCount = 6;
    UnitOnlineInfo() = default;
    UnitOnlineInfo(const UnitOnlineInfo& other) { *this = other; }
    UnitOnlineInfo& operator=(const UnitOnlineInfo& other) {
        if (this != &other)
            texts_ = other.texts_ ? std::make_unique<std::array<std::string, kCount>>(*other.texts_) : nullptr;
        return *this;
    }
    const std::string& operator[](int i) const {
        static const std::string empty;
        return texts_ ? (*texts_)[i] : empty;
    }
    std::string& operator[](int i) {
        if (!texts_) texts_ = std::make_unique<std::array<std::string, kCount>>();
        return (*texts_)[i];
    }
    bool empty() const { return !texts_; }

private:
    std::unique_ptr<std::array<std::string, kCount>> texts_;
};

// The UTF-16 path of a unit that has one. Nearly every unit has none, so the text exists only
// once one is written: a hundred thousand units held an empty string of 32 bytes each. Reads as
// the std::wstring it holds (empty when none).
class UnitWidePath {
public:
    UnitWidePath() = default;
    UnitWidePath(const UnitWidePath& other) { *this = other; }
    UnitWidePath& operator=(const UnitWidePath& other) {
        if (this != &other) text_ = other.text_ ? std::make_unique<std::wstring>(*other.text_) : nullptr;
        return *this;
    }
    UnitWidePath& operator=(std::wstring_view text) {
        text_ = text.empty() ? nullptr : std::make_unique<std::wstring>(text);
        return *this;
    }
    UnitWidePath& operator=(const std::wstring& text) { return *this = std::wstring_view(text); }
    UnitWidePath& operator=(const wchar_t* text) { return *this = std::wstring_view(text ? text : L""); }
    const std::wstring& get() const {
        static const std::wstring none;
        return text_ ? *text_ : none;
    }
    operator const std::wstring&() const { return get(); }
    operator std::wstring_view() const { return get(); }
    bool empty() const { return !text_; }
    size_t size() const { return get().size(); }
    const wchar_t* c_str() const { return get().c_str(); }
    void clear() { text_.reset(); }
    friend bool operator==(const UnitWidePath& a, std::wstring_view b) { return std::wstring_view(a.get()) == b; }

private:
    std::unique_ptr<std::wstring> text_;
};

// One playlist entry, owned by the unit factory.
//
// Sharing rule: identity fields (path, wide path, node kind, unit ID, source kind, online info,
// row attributes) are written before the factory publishes the unit and only read afterwards;
// texts are UnitText (under the unit's lock); every other field a worker may touch is atomic.
// The stream information is the user-interface thread's.
//
// Lifetime: see UnitRef.
struct FACTORY_UNIT_INFO {
    // Guards the texts. One lock serves every unit, so a record does not carry it.
    static inline CRITICAL_SECTION* const lock = UnitTextLock();
    // Members go largest first and the four-byte ones in pairs: a hundred thousand records
    // carried a padding word after each lone one.
    std::atomic<HTREEITEM> hItem{nullptr};    // the unit's row, null while not shown
    std::string path;                         // file path, URL, or the archive/album a member comes from
    UnitWidePath widePath;                    // the path in UTF-16 when it came from a Unicode source
    UnitText title;                           // column 1
    UnitText secondText;                      // column 2: time, "URL", archive or online label
    UnitText infoText;                        // tag field 9
    UnitText pattern;                         // title pattern the title was built with
    UnitOnlineInfo online;                    // online info of source kinds 3 and 4
    STREAM_INFO* streamInfo = nullptr;        // created on first need, owned by the unit
    BOOL hasWidePath = FALSE;
    std::atomic<UINT> duration{0};            // seconds; 0 = not yet known
    int nodeKind = kNodeFile;
    UINT unitId = 0;
    std::atomic<UINT> parentId{0};            // folder unit's ID, 0 at top level
    std::atomic<UINT> insertAfter{kInsertLast};  // unit ID, kInsertFirst or kInsertLast
    std::atomic<int> imageKind{kImageMp3};
    int sourceKind = kSourceLocal;
    std::atomic<UINT> patternFlags{0};
    std::atomic<BOOL> expanded{FALSE};        // folder open
    // Row attributes handed unchanged to the tree's InsertRow. No unit is ever given others than
    // these (and the row's record takes the unit itself), so a record does not carry them.
    static constexpr UINT rowMask = 0;
    static constexpr UINT rowState = 0;
    static constexpr UINT rowStateMask = 0;
    // Lifetime, kept by the factory and UnitRef.
    std::atomic<LONG> references{0};
    std::atomic<int> life{kUnitUnmanaged};

    FACTORY_UNIT_INFO() = default;
    ~FACTORY_UNIT_INFO() { delete streamInfo; }
    // Records live in the core's pool, whichever module makes or frees them.
    static void* operator new(size_t size) {
        void* record = UnitRecordAllocate(size);
        if (!record) throw std::bad_alloc();
        return record;
    }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return UnitRecordAllocate(size); }
    static void operator delete(void* record, size_t size) noexcept { UnitRecordFree(record, size); }
    static void operator delete(void* record, const std::nothrow_t&) noexcept {
        UnitRecordFree(record, sizeof(FACTORY_UNIT_INFO));
    }
    FACTORY_UNIT_INFO(const FACTORY_UNIT_INFO&) = delete;
    FACTORY_UNIT_INFO& operator=(const FACTORY_UNIT_INFO&) = delete;

    bool IsRemoved() const { return life.load() >= kUnitRemoved; }
};

// A counted reference to a unit.
//
// The unit lifetime rule: the factory holds one reference to every unit in its lists, and every
// list or row that keeps a unit pointer beyond the current call holds one too (the tree's row
// records, the view's published display order and play order, every worker's snapshot).
// RemoveUnit and its kin take the unit out of the factory's lists at once (it is no longer found
// and is marked removed), but the record is freed only when its last reference goes. So a
// published list can never point at a freed unit; it may point at a removed one, which its
// readers skip (IsRemoved). A bare pointer is good for the call that got it from a holder the
// caller keeps (on the user-interface thread: for the message it handles, as rows are released
// only there).
//
// In the tests' checking mode a unit whose last reference goes is poisoned and kept, and every
// access through a reference checks for the poison (UnitFreedAccess).
class UnitRef {
public:
    UnitRef() noexcept = default;
    UnitRef(FACTORY_UNIT_INFO* unit) noexcept : unit_(unit) { Hold(); }  // NOLINT: a raw pointer converts
    UnitRef(const UnitRef& other) noexcept : unit_(other.unit_) { Hold(); }
    UnitRef(UnitRef&& other) noexcept : unit_(other.unit_) { other.unit_ = nullptr; }
    UnitRef& operator=(const UnitRef& other) noexcept {
        UnitRef copy(other);
        swap(copy);
        return *this;
    }
    UnitRef& operator=(UnitRef&& other) noexcept {
        UnitRef moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~UnitRef() { reset(); }

    void reset() noexcept {
        FACTORY_UNIT_INFO* unit = unit_;
        unit_ = nullptr;
        if (unit && unit->references.fetch_sub(1, std::memory_order_acq_rel) == 1) UnitReleased(unit);
    }
    void swap(UnitRef& other) noexcept { std::swap(unit_, other.unit_); }
    FACTORY_UNIT_INFO* get() const noexcept {
        Check("read");
        return unit_;
    }
    FACTORY_UNIT_INFO* operator->() const noexcept { return get(); }
    operator FACTORY_UNIT_INFO*() const noexcept { return get(); }
    explicit operator bool() const noexcept { return unit_ != nullptr; }

private:
    void Hold() noexcept {
        if (!unit_) return;
        Check("hold");
        unit_->references.fetch_add(1, std::memory_order_relaxed);
    }
    void Check(const char* where) const noexcept {
        if (unit_ && unit_->life.load(std::memory_order_relaxed) == kUnitFreed) UnitFreedAccess(unit_, where);
    }

    FACTORY_UNIT_INFO* unit_ = nullptr;
};

using UNIT_LIST = std::vector<UnitRef>;

// Owns every unit. Lists are handed out as snapshots, so that a worker can walk them while the
// generator adds units; the counted snapshots (UNIT_LIST) also keep their units from being freed.
// One place of ArrangeUnits: the unit (live, or a removed record to make a unit from) and its
// folder's ID.
struct UNIT_PLACE {
    FACTORY_UNIT_INFO* unit = nullptr;
    UINT parentId = 0;
};

class CUnitFactory {
public:
    virtual std::vector<FACTORY_UNIT_INFO*> GetAllUnits() = 0;   // full unit list, in order
    virtual std::vector<FACTORY_UNIT_INFO*> GetWaitUnits() = 0;  // units produced but not yet shown
    virtual FACTORY_UNIT_INFO* FindUnit(UINT unitId) = 0;
    virtual FACTORY_UNIT_INFO* GetActiveUnit() = 0;
    virtual void SetActiveUnit(FACTORY_UNIT_INFO* unit) = 0;
    virtual void SetUnitHandle(FACTORY_UNIT_INFO* unit, HTREEITEM item) = 0;
    virtual int GetUnitImageIndex(FACTORY_UNIT_INFO* unit) = 0;
    virtual void SetUnitImageIndex(FACTORY_UNIT_INFO* unit, int imageKind) = 0;
    virtual void SetUnitParentID(FACTORY_UNIT_INFO* unit, UINT parentId) = 0;
    // Takes the unit out of the lists (it is marked removed and its row handle cleared); the
    // record is freed when the last reference to it goes (UnitRef). FALSE for a unit that is not
    // in the lists, without touching the pointer.
    virtual BOOL RemoveUnit(FACTORY_UNIT_INFO* unit) = 0;
    virtual void RemoveAllUnits() = 0;
    virtual void ClearWaitUnit() = 0;
    virtual void ReadyFirstUnit() = 0;  // the next unit produced becomes the one to play
    virtual size_t GetUnitCount() = 0;
    // Copies every field of `from` into `to` except the row handle and the lock; the stream
    // information is copied into a record of `to`'s own.
    virtual BOOL DeepCopy(const FACTORY_UNIT_INFO* from, FACTORY_UNIT_INFO* to) = 0;
    // Adds a unit made from `from` (row handle null) at the end of both lists. It keeps from's
    // unit ID when no live unit has it, so that kept parent and insert-after IDs stay valid;
    // otherwise it gets a new ID. Returns the unit's ID, 0 on failure.
    virtual UINT PushUnit(const FACTORY_UNIT_INFO& from) = 0;
    // Moves the unit, with the units below it, in the full list just after `anchor`: right after
    // it when the unit's insert-after is kInsertFirst and the anchor is its folder, else after the
    // anchor's subtree. No anchor: to the front for kInsertFirst, else to the end.
    virtual BOOL WedgeDynamicUnit(FACTORY_UNIT_INFO* unit, FACTORY_UNIT_INFO* anchor) = 0;
    // Takes the given units out of the waiting list and leaves the others waiting: a load that
    // ends clears what it showed, not what the generator produced while it ran.
    virtual void ClearWaitUnits(const std::vector<FACTORY_UNIT_INFO*>& shown) = 0;
    // Counted forms of the walks and the look-up, for threads that may meet a removal.
    virtual UNIT_LIST GetAllUnitRefs() = 0;
    virtual UNIT_LIST GetWaitUnitRefs() = 0;
    virtual UnitRef FindUnitRef(UINT unitId) = 0;
    virtual size_t GetWaitUnitCount() = 0;
    // Whether the pointer is a unit in the lists now; the pointer itself is not read.
    virtual BOOL IsLiveUnit(const FACTORY_UNIT_INFO* unit) = 0;
    // RemoveUnit for many units in one pass over the lists (units not in the lists are passed
    // over); the number removed.
    virtual size_t RemoveUnits(const std::vector<FACTORY_UNIT_INFO*>& units) = 0;
    // WedgeDynamicUnit for a run of units in one pass: run[0] goes where WedgeDynamicUnit would
    // put it after `anchor`, and each later unit right after the one before (a folder's units
    // follow it in the run), so that the run ends up in one piece in its order. An anchor that is
    // in the run itself gives the run its place. Units not in the lists are passed over.
    virtual BOOL WedgeDynamicUnits(const std::vector<FACTORY_UNIT_INFO*>& run, FACTORY_UNIT_INFO* anchor) = 0;
    // Makes the full list exactly `order`, in one pass (undo and redo of list edits): units in the
    // lists that are not in it leave them (as RemoveUnits); removed units the caller kept come
    // back into the lists, live again (a copy with a new ID where a live unit has taken the ID;
    // a record the factory never had is copied as PushUnit does). Every unit takes the folder ID
    // given with it and
    // insert-after kInsertLast, so that a rebuild follows the list. `placed` gets the unit now at
    // each place. FALSE, with nothing changed, for a null or repeated entry or without memory.
    virtual BOOL ArrangeUnits(const std::vector<UNIT_PLACE>& order, std::vector<FACTORY_UNIT_INFO*>* placed) = 0;
    // Changes whenever the full list's units, order or folders change: an unchanged number means
    // an unchanged list (titles and other fields aside).
    virtual UINT ListRevision() = 0;
    // SetUnitHandle for many units in one call (a load gives a thousand rows their handles at
    // once): units[i] gets items[i]; the shorter of the two decides.
    virtual void SetUnitHandles(const std::vector<FACTORY_UNIT_INFO*>& units, const std::vector<HTREEITEM>& items) = 0;

protected:
    ~CUnitFactory() = default;
};

// The load worker's walks: over a counted snapshot of the full list or of the waiting list, so
// that the generator may add or remove units meanwhile.
//   FACTORY_UNIT_WAIT_UNIT_BEGIN(factory, unit)
//       ... use unit ...
//   FACTORY_UNIT_WAIT_UNIT_END
#define FACTORY_UNIT_DYNAMIC_UNIT_BEGIN(factory, unit)                                   \
    {                                                                                    \
        const UNIT_LIST unit##Snapshot_ = (factory)->GetAllUnitRefs();                    \
        for (FACTORY_UNIT_INFO* unit : unit##Snapshot_) {
#define FACTORY_UNIT_DYNAMIC_UNIT_END \
    }                                 \
    }
#define FACTORY_UNIT_WAIT_UNIT_BEGIN(factory, unit)                                       \
    {                                                                                     \
        const UNIT_LIST unit##Snapshot_ = (factory)->GetWaitUnitRefs();                    \
        for (FACTORY_UNIT_INFO* unit : unit##Snapshot_) {
#define FACTORY_UNIT_WAIT_UNIT_END \
    }                              \
    }

// Online track record for OpenUnitsPcube: six strings and a kind (3).
struct PCUBEUNIT {
    std::string text[6];
    int kind = 3;
};

// A request to make units from dropped data at a place in the list (InsertData).
struct FACTORY_GENERATOR_INFO {
    HWND owner = nullptr;                // the window that asks
    HDROP drop = nullptr;                // dropped file list; read during the call, not freed
    FACTORY_UNIT_INFO* parent = nullptr;  // folder unit the new units go into; null: top level
    UINT insertAfter = kInsertLast;      // unit ID, kInsertFirst or kInsertLast
    LPARAM reserved = 0;
};

// Opens files, folders, URLs and playlists as units on a generator thread; when done it sends
// kernel message 0x8515 to "playlist" (wParam 0: append the waiting units, 1: rebuild from the
// full list; lParam 0). The generator counts as working from the request until that message
// has been delivered, so that the list never looks settled while units are on their way.
// insertAfter: 0 or kInsertLast = at the end; a unit ID = the new top-level units follow that
// unit in its folder, each after the previous new one; kInsertFirst = first in the list.
class CUnitFactoryMgr {
public:
    virtual BOOL OpenUnits(const std::vector<std::string>& paths, BOOL play, UINT insertAfter = 0,
                           LPARAM reserved = 0) = 0;
    virtual BOOL OpenUnitsUnicode(const std::vector<std::wstring>& paths, BOOL play, UINT insertAfter = 0,
                                  LPARAM reserved = 0) = 0;
    virtual BOOL OpenUrl(const char* url, BOOL play, UINT insertAfter = 0, LPARAM reserved = 0) = 0;
    virtual BOOL OpenUnitsPcube(const std::vector<PCUBEUNIT>& units, BOOL play, UINT insertAfter) = 0;
    // .mvl, .m3u, .m3u8 or .pls; empty path: the automatic playlist. Non-zero when the file was queued
    // for reading.
    virtual BOOL LoadPlaylistFile(const char* path, BOOL play, BOOL replace) = 0;
    virtual BOOL FindUnitPlayUnit(const char* first, const char* second) = 0;
    // The active unit; with fallback and none active, the first file unit of the list.
    virtual FACTORY_UNIT_INFO* GetActiveUnit(BOOL fallback) = 0;
    virtual BOOL IsGeneratorWorking() = 0;
    // Units of dropped files at the request's place.
    virtual BOOL InsertData(const FACTORY_GENERATOR_INFO& info) = 0;
    // A unit made from a name alone: node kind 2 gives a favourite folder (image kind 14).
    virtual BOOL OpenForceUnits(const char* name, int nodeKind) = 0;
    // Sorts the list on the generator thread, each folder's units among themselves, then sends
    // 0x8515 with 1 (rebuild). Keys: 0 file name, 1 random order, 2 title, 3 full path.
    virtual BOOL PrepareSortListThread(int key, WPARAM reserved1 = 0, LPARAM reserved2 = 0) = 0;
    // LoadPlaylistFile for a name the 8-bit code page cannot hold (.m3u8 too).
    virtual BOOL LoadPlaylistFileUnicode(const wchar_t* path, BOOL play, BOOL replace) = 0;
    // GetActiveUnit as a counted reference.
    virtual UnitRef GetActiveUnitRef(BOOL fallback) = 0;

protected:
    ~CUnitFactoryMgr() = default;
};

// Playback. Play starts the unit (it becomes the active unit, and 0x844F goes to "playlist"):
// the unit is decoded and played on the sound device, or, without a device, timed by a clock
// (its duration, 180 s when unknown). At the unit's end the advance state becomes non-zero and
// kernel message 0x8453 goes to "playlist" on the user-interface thread: 1 asks the playlist to
// choose the next unit; 2 means the host follows the shuffled play order itself (0x8531).
// Play and Stop may be called from any thread and never wait for the device or the decoder.
class CAudio {
public:
    virtual BOOL Play(FACTORY_UNIT_INFO* unit) = 0;
    virtual BOOL Stop() = 0;
    virtual void SetCurrentTitle(const char* title) = 0;
    virtual std::string GetCurrentTitle() = 0;
    virtual BOOL GetMetadataInfo(FACTORY_UNIT_INFO* unit, STREAM_INFO* info) = 0;
    virtual void SetAttemptToLogin(BOOL attempt) = 0;
    virtual int GetAdvanceState() = 0;  // non-zero: the end of this unit moves on by itself

protected:
    ~CAudio() = default;
};

// The player's transport (its main window; plug-ins use CAudio).
enum AudioPlayState { kAudioStopped = 0, kAudioPlaying = 1, kAudioPaused = 2 };

struct AUDIO_STATUS {
    int state = kAudioStopped;
    UINT unitId = 0;
    UINT positionMs = 0;
    UINT durationMs = 0;  // 0: not known (a live stream)
    BOOL seekable = FALSE;
    BOOL clock = FALSE;   // no sound device: time passes without sound
};

class CAudioTransport {
public:
    virtual BOOL Pause() = 0;
    virtual BOOL Resume() = 0;
    virtual BOOL Seek(UINT positionMs) = 0;
    virtual void SetVolume(int percent) = 0;  // 0..100, kept in the configuration
    virtual int GetVolume() = 0;
    virtual BOOL GetStatus(AUDIO_STATUS* status) = 0;
    // What the user should be told about playback, "" when nothing; `serial` changes with each
    // new notice.
    virtual std::string GetNotice(UINT* serial) = 0;

protected:
    ~CAudioTransport() = default;
};

// ---------------------------------------------------------------------------------------------
// Configuration, persisted in the registry under HKCU\Software\Orvanta\Mavrin.

// Names of the settings (CConfig::GetInt / GetString). Types and defaults are in roDivuzi's
// configuration table; each Part of the plug-in adds its own.
namespace mavrin_config {
constexpr const char* kSkinFolder = "SkinFolder";              // string, "" = default skin folder
constexpr const char* kSkinError = "SkinError";                // int 0/1: missing-skin message shown
constexpr const char* kViewMode = "ViewMode";                  // int 0 folder view, 1 file view
constexpr const char* kColorTheme = "ColorTheme";              // int, theme index
constexpr const char* kTitleStyle = "TitleStyle";              // int
constexpr const char* kTitlePattern = "TitlePattern";          // string
constexpr const char* kPatternFlags = "PatternFlags";          // int
constexpr const char* kShuffle = "Shuffle";                    // int 0/1
constexpr const char* kRepeatMode = "RepeatMode";              // int 0 none, 1 list, 2 one, 3 folder
constexpr const char* kAutoPlay = "AutoPlay";                  // int 0/1
constexpr const char* kStartFromRemembered = "StartFromRemembered";  // int 0/1
constexpr const char* kExpandAfterLoad = "ExpandAfterLoad";    // int 0/1
constexpr const char* kOpenAlbumPage = "OpenAlbumPage";        // int 0/1
constexpr const char* kLastPlaylistFolder = "LastPlaylistFolder";  // string
constexpr const char* kPlaylistTextColor = "PlaylistTextColor";    // int COLORREF
constexpr const char* kTextColorByUser = "TextColorByUser";    // int 0/1
constexpr const char* kTagsRefreshed = "TagsRefreshed";        // int 0/1
constexpr const char* kCompactIndent = "CompactIndent";        // int 0/1
constexpr const char* kPlaylistFontFace = "PlaylistFontFace";  // string
constexpr const char* kPlaylistFontHeight = "PlaylistFontHeight";  // int
constexpr const char* kStartupHandled = "StartupHandled";      // int 0/1
constexpr const char* kAlertSuppressed = "AlertSuppressed";    // int 0/1
constexpr const char* kVolume = "Volume";                    // int 0..100
// The automatic playlist is saved this long after the last change, and at the latest this long
// after the first change not yet saved (milliseconds).
constexpr const char* kAutoSaveQuietMs = "AutoSaveQuietMs";    // int, 2000
constexpr const char* kAutoSaveLatestMs = "AutoSaveLatestMs";  // int, 10000
}  // namespace mavrin_config

class CConfig {
public:
    // Window rectangle (screen coordinates) and visibility by window name.
    virtual BOOL GetWindowPos(const char* windowName, RECT* rect) = 0;  // empty rectangle when none stored
    virtual void SetWindowPos(const char* windowName, const RECT& rect) = 0;
    virtual BOOL IsWindowVisible(const char* windowName) = 0;
    virtual void SetWindowVisible(const char* windowName, BOOL visible) = 0;
    // Where a window goes when nothing is stored: a rectangle of the given size.
    virtual RECT GetDefaultWindowPos(const char* windowName, SIZE size) = 0;
    // Named settings (mavrin_config); unknown names give the default passed.
    virtual int GetInt(const char* name, int defaultValue = 0) = 0;
    virtual void SetInt(const char* name, int value) = 0;
    virtual std::string GetString(const char* name, const char* defaultValue = "") = 0;
    virtual void SetString(const char* name, const char* value) = 0;

protected:
    ~CConfig() = default;
};

class CColorThemeMgr {
public:
    virtual int GetThemeCount() = 0;
    // The theme bitmap file of a window for a theme index (full path).
    virtual std::string GetBmpFile(int index, const char* windowName) = 0;

protected:
    ~CColorThemeMgr() = default;
};

// Snaps a window's edges to the monitor's work area and the player's other windows while it is
// moved or resized. Calls: OnNcLButtonDown at the press, then OnMoving or OnResizing per step.
class CMagneticEffect {
public:
    virtual void OnNcLButtonDown(POINT screenPoint) = 0;
    virtual void OnMoving(RECT* windowRect) = 0;
    virtual void OnResizing(RECT* windowRect) = 0;

protected:
    ~CMagneticEffect() = default;
};

// ---------------------------------------------------------------------------------------------
// Exported functions

extern "C" {

// Routing
RODIVUZI_API void SetKernelWnd(HWND kernel);
RODIVUZI_API HWND GetKernelWnd();
// Binds a plug-in name to its window ("_kernel" is the kernel window itself).
RODIVUZI_API BOOL RegisterPlugin(const char* name, HWND window);
RODIVUZI_API void UnregisterPlugin(const char* name);
// The window a plug-in name is bound to, or null.
RODIVUZI_API HWND GetPluginWnd(const char* name);
// Delivers synchronously and returns the target's result (0 when the target is unknown).
RODIVUZI_API LRESULT SendCallFunction(const char* target, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message; non-zero when it was queued.
RODIVUZI_API BOOL PostCallFunction(const char* target, UINT message, WPARAM wParam, LPARAM lParam);

// Environment
RODIVUZI_API void SetLanguageResource();
// The module whose string table holds host string id.
RODIVUZI_API HINSTANCE GetCenterInstance(UINT id);
RODIVUZI_API std::string GetResourceString(HINSTANCE module, UINT id);
RODIVUZI_API const char* GetAppTitle();
// Host-styled message box: icon kind 0 to 3, button count 1 or 2; returns 1 when confirmed.
RODIVUZI_API int MavrinMsgBox(HWND owner, int iconKind, const char* text, int buttonCount, int reserved1 = 0,
                              int reserved2 = 0, int reserved3 = 0, int reserved4 = 0);
// The platform's message box, shown through the host so that tests can answer it.
RODIVUZI_API int MavrinSystemMsgBox(HWND owner, const char* text, const char* caption, UINT type);
RODIVUZI_API int MavrinGetOsVersion();
RODIVUZI_API BOOL GetMonitorRect(const RECT* windowRect, RECT* monitorRect, int flags);
RODIVUZI_API HCURSOR GetMvCursor(int kind);
RODIVUZI_API HWND GetCenterHwnd();
RODIVUZI_API std::string GetLongPathNameEx(const char* path);
RODIVUZI_API BOOL SelectDirectory(HWND owner, const char* title, std::string* folder);
// Registers (add non-zero) or forgets a modeless dialog, whose keys the player's message loop
// hands to it through IsModelessDialogMessage.
RODIVUZI_API void ActivateModalessDialog(HWND dialog, BOOL add);
RODIVUZI_API BOOL IsModelessDialogMessage(MSG* msg);
RODIVUZI_API std::string GetRealSkinPath();   // the skin folder in use
RODIVUZI_API std::string GetUnitTime(UINT seconds);  // "m:ss", or "h:mm:ss" from one hour

// Objects
RODIVUZI_API CConfig* GetConfig();
RODIVUZI_API CColorThemeMgr* GetColorThemeMgr();
RODIVUZI_API CMagneticEffect* GetMagnetic(HWND window);
RODIVUZI_API CUnitFactory* GetUnitFactory();
RODIVUZI_API CUnitFactoryMgr* GetUnitFactoryMgr();
RODIVUZI_API CAudio* GetAudio();
RODIVUZI_API CAudioTransport* GetAudioTransport();
// The player's exit, after Stop: waits, at most `timeoutMs`, until the decoding of what played
// has let go of its media, so that the platform's teardown is not still running as the process
// ends. FALSE when it had not by then.
RODIVUZI_API BOOL WaitForAudioDecodingEnd(DWORD timeoutMs);
RODIVUZI_API BOOL IsGeneratorWorking();
// The durations of local file units are read in the background (kernel message 0x853C to
// "playlist" tells of progress, wParam: how many are still to come): how many are still to come
// now; and the player's exit, after which nothing more is read.
RODIVUZI_API size_t GetPendingDurationCount();
RODIVUZI_API void StopDurationReading();

}  // extern "C"
