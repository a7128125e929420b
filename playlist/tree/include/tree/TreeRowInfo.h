#pragma once
// The item data of every playlist tree row: the three column texts (workers write them while the
// user-interface thread paints) and the row's unit, of which the record holds a reference (a row
// never points at a freed unit).
//
// No record has a lock of its own: each takes one of the process's shared set (RowRecordLocks),
// chosen by its address. Every read and write of a text, the unit or the node kind holds it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "roDivuzi.h"

struct TREE_ROW_INFO {
    static constexpr int kColumns = 3;

    TREE_ROW_INFO();
    // Copies texts, unit, reserved value and text colour; the node kind is not copied.
    TREE_ROW_INFO(const TREE_ROW_INFO& other);
    TREE_ROW_INFO& operator=(const TREE_ROW_INFO& other);
    ~TREE_ROW_INFO();

    std::string Text(int column) const;         // empty for a column out of range
    bool SetText(int column, std::string text);  // false for a column out of range
    void SetTexts(std::string_view text0, std::string_view text1, std::string_view text2);
    FACTORY_UNIT_INFO* Unit() const;
    UnitRef UnitHeld() const;
    void SetUnit(FACTORY_UNIT_INFO* unit);
    int NodeKind() const;
    void SetNodeKind(int kind);

    // The record's lock, one of the shared set: the same whichever module reads the record.
    SRWLOCK* Lock() const;
    UnitRef unit;
    int reserved = 0;
    COLORREF textColor;
    int nodeKind = 0;  // 1 file row, 2 folder row; decides what deleting the row frees

private:
    // The three texts, separated by NULs: in the record itself while they fit in eight bytes
    // (a row's number alone does: most rows never show more), else in one block of their own.
    // A hundred thousand rows hold three texts each; three strings would take 96 bytes a row.
    // The blocks are cells of the core's text pools (a heap block each cost its header and
    // rounding), but for the rare texts too long to count in blockSize_.
    static constexpr size_t kLocalTexts = 8;
    union Texts {
        char local[kLocalTexts];  // unused bytes are NULs
        char* block;              // each text ended by a NUL
    };
    // A block taken out of the record, to be freed outside the lock.
    struct Block {
        char* data = nullptr;
        uint16_t size = 0;  // the pool's cell size; 0 for a heap block
    };
    static void Free(Block block);

    // The texts' parts (under the lock).
    void Split(std::string_view (&parts)[kColumns]) const;
    // Stores the parts; the block it replaces is handed back.
    Block Store(const std::string_view (&parts)[kColumns]);

    bool textsLocal_ = true;
    // The block's size, in which texts are rewritten in place (a numbering pass writes every
    // row's number) and with which it goes back to its pool; 0 in the record itself or for a
    // heap block.
    uint16_t blockSize_ = 0;
    Texts texts_{};
};
static_assert(sizeof(TREE_ROW_INFO) == 32, "a record a row: keep it small");
