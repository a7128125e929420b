#include "tree/TreeRowInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Enough locks that workers writing different rows seldom meet; the painter only reads.
static_assert(kRowRecordLocks == 64, "a record's lock is chosen by six bits");
SRWLOCK* Locks() {
    static SRWLOCK* const locks = RowRecordLocks();
    return locks;
}

// Holds one of the locks for a scope, shared or exclusive.
template <void(WINAPI* Acquire)(PSRWLOCK), void(WINAPI* Release)(PSRWLOCK)>
class Holding {
public:
    explicit Holding(SRWLOCK* lock) : lock_(lock) { Acquire(lock_); }
    ~Holding() { Release(lock_); }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    SRWLOCK* lock_;
};
using Shared = Holding<::AcquireSRWLockShared, ::ReleaseSRWLockShared>;
using Exclusive = Holding<::AcquireSRWLockExclusive, ::ReleaseSRWLockExclusive>;

}  // namespace

TREE_ROW_INFO::TREE_ROW_INFO() : textColor(::GetSysColor(COLOR_WINDOWTEXT)) {}

SRWLOCK* TREE_ROW_INFO::Lock() const {
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    return &Locks()[(address >> 4) * 0x9E3779B97F4A7C15ull >> 58];  // the top 6 bits: 0..63
}

TREE_ROW_INFO::TREE_ROW_INFO(const TREE_ROW_INFO& other) : TREE_ROW_INFO() {
    *this = other;
}

TREE_ROW_INFO::~TREE_ROW_INFO() {
    if (!textsLocal_) Free(Block{texts_.block, blockSize_});
}

void TREE_ROW_INFO::Free(Block block) {
    if (!block.data) return;
    if (block.size)
        UnitTextFree(block.data, block.size);
    else
        delete[] block.data;
}

TREE_ROW_INFO& TREE_ROW_INFO::operator=(const TREE_ROW_INFO& other) {
    if (this == &other) return *this;
    std::string copies[kColumns];
    UnitRef otherUnit;
    int otherReserved;
    COLORREF otherColor;
    {
        // Copied out first: the two records may share a lock, which is not recursive.
        Shared hold(other.Lock());
        std::string_view parts[kColumns];
        other.Split(parts);
        for (int i = 0; i < kColumns; ++i) copies[i] = parts[i];
        otherUnit = other.unit;
        otherReserved = other.reserved;
        otherColor = other.textColor;
    }
    const std::string_view parts[kColumns] = {copies[0], copies[1], copies[2]};
    Block old;
    {
        Exclusive hold(Lock());
        old = Store(parts);
        unit.swap(otherUnit);
        reserved = otherReserved;
        textColor = otherColor;
    }
    Free(old);
    return *this;  // the old unit reference goes here, outside the lock
}

void TREE_ROW_INFO::Split(std::string_view (&parts)[kColumns]) const {
    if (!textsLocal_) {
        const char* p = texts_.block;
        for (std::string_view& part : parts) {
            part = std::string_view(p);
            p += part.size() + 1;
        }
        return;
    }
    const char* p = texts_.local;
    const char* const end = texts_.local + kLocalTexts;
    for (std::string_view& part : parts) {
        const char* stop = p;
        while (stop < end && *stop) ++stop;
        part = std::string_view(p, static_cast<size_t>(stop - p));
        p = stop < end ? stop + 1 : end;
    }
}

namespace {

// A block has room for a row number of this many more digits than its texts need, in the steps
// of the pools' cells: the numbering after a load rewrites every row without a new block.
constexpr size_t kNumberRoom = 7;
constexpr size_t kBlockStep = 8;
// Texts gathered on the stack before they are written into their own block.
constexpr size_t kStaging = 512;

void Gather(char* out, const std::string_view (&parts)[TREE_ROW_INFO::kColumns], bool local) {
    for (int i = 0; i < TREE_ROW_INFO::kColumns; ++i) {
        std::memcpy(out, parts[i].data(), parts[i].size());
        out += parts[i].size();
        if (!local || i + 1 < TREE_ROW_INFO::kColumns) *out++ = '\0';
    }
}

}  // namespace

TREE_ROW_INFO::Block TREE_ROW_INFO::Store(const std::string_view (&parts)[kColumns]) {
    size_t size = 0;
    for (const std::string_view& part : parts) size += part.size() + 1;
    const bool local = size - 1 <= kLocalTexts;  // the last text needs no NUL of its own here
    if (!local && !textsLocal_ && size <= blockSize_ && size <= kStaging) {
        // Gathered aside first: the parts may be views of the block.
        char staging[kStaging];
        Gather(staging, parts, false);
        std::memcpy(texts_.block, staging, size);
        return Block{};
    }
    // Built before the old texts go: the parts may be views of them.
    Texts texts{};
    uint16_t pooled = 0;
    if (local) {
        Gather(texts.local, parts, true);
    } else {
        const size_t blockSize = (size + kNumberRoom + kBlockStep - 1) / kBlockStep * kBlockStep;
        if (blockSize <= UINT16_MAX) {
            texts.block = UnitTextAllocate(blockSize);
            if (!texts.block) throw std::bad_alloc();
            pooled = static_cast<uint16_t>(blockSize);
        } else {
            texts.block = new char[size];
        }
        Gather(texts.block, parts, false);
    }
    const Block old = textsLocal_ ? Block{} : Block{texts_.block, blockSize_};
    texts_ = texts;
    textsLocal_ = local;
    blockSize_ = pooled;
    return old;
}

std::string TREE_ROW_INFO::Text(int column) const {
    if (column < 0 || column >= kColumns) return {};
    Shared hold(Lock());
    std::string_view parts[kColumns];
    Split(parts);
    return std::string(parts[column]);
}

bool TREE_ROW_INFO::SetText(int column, std::string value) {
    if (column < 0 || column >= kColumns) return false;
    // A NUL ends a text: what follows one cannot be kept.
    value.resize(std::strlen(value.c_str()));
    Block old;
    {
        Exclusive hold(Lock());
        std::string_view parts[kColumns];
        Split(parts);
        parts[column] = value;
        old = Store(parts);
    }
    Free(old);  // outside the lock
    return true;
}

void TREE_ROW_INFO::SetTexts(std::string_view text0, std::string_view text1, std::string_view text2) {
    // As SetText: a NUL ends a text.
    std::string_view parts[kColumns] = {text0, text1, text2};
    for (std::string_view& part : parts) part = part.substr(0, std::min(part.size(), part.find('\0')));
    Block old;
    {
        Exclusive hold(Lock());
        old = Store(parts);
    }
    Free(old);
}

FACTORY_UNIT_INFO* TREE_ROW_INFO::Unit() const {
    Shared hold(Lock());
    return unit.get();
}

UnitRef TREE_ROW_INFO::UnitHeld() const {
    Shared hold(Lock());
    return unit;
}

void TREE_ROW_INFO::SetUnit(FACTORY_UNIT_INFO* value) {
    UnitRef held(value);
    {
        Exclusive hold(Lock());
        unit.swap(held);
    }
    // The old reference goes here, outside the lock.
}

int TREE_ROW_INFO::NodeKind() const {
    Shared hold(Lock());
    return nodeKind;
}

void TREE_ROW_INFO::SetNodeKind(int kind) {
    Exclusive hold(Lock());
    nodeKind = kind;
}
