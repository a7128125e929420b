#pragma once
// The item data of every playlist tree row: the three column texts under the row's own lock
// (workers write them while the user-interface thread paints) and the row's unit, of which the
// record holds a reference (a row never points at a freed unit).
#include <windows.h>

#include <string>

#include "base/Lock.h"
#include "roDivuzi.h"

struct TREE_ROW_INFO {
    static constexpr int kColumns = 3;

    TREE_ROW_INFO();
    // Copies texts, unit, reserved value and text colour; the node kind is not copied.
    TREE_ROW_INFO(const TREE_ROW_INFO& other);
    TREE_ROW_INFO& operator=(const TREE_ROW_INFO& other);

    std::string Text(int column) const;         // empty for a column out of range
    bool SetText(int column, std::string text);  // false for a column out of range
    FACTORY_UNIT_INFO* Unit() const;
    UnitRef UnitHeld() const;
    void SetUnit(FACTORY_UNIT_INFO* unit);
    int NodeKind() const;
    void SetNodeKind(int kind);

    mutable base::CriticalSection lock;
    std::string text[kColumns];
    UnitRef unit;
    int reserved = 0;
    COLORREF textColor;
    int nodeKind = 0;  // 1 file row, 2 folder row; decides what deleting the row frees
};
