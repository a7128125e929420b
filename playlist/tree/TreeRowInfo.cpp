#include "tree/TreeRowInfo.h"

TREE_ROW_INFO::TREE_ROW_INFO() : textColor(::GetSysColor(COLOR_WINDOWTEXT)) {}

TREE_ROW_INFO::TREE_ROW_INFO(const TREE_ROW_INFO& other) : TREE_ROW_INFO() {
    *this = other;
}

TREE_ROW_INFO& TREE_ROW_INFO::operator=(const TREE_ROW_INFO& other) {
    if (this == &other) return *this;
    std::string texts[kColumns];
    UnitRef otherUnit;
    int otherReserved;
    COLORREF otherColor;
    {
        base::ScopedCriticalSection hold(other.lock);
        for (int i = 0; i < kColumns; ++i) texts[i] = other.text[i];
        otherUnit = other.unit;
        otherReserved = other.reserved;
        otherColor = other.textColor;
    }
    base::ScopedCriticalSection hold(lock);
    for (int i = 0; i < kColumns; ++i) text[i] = std::move(texts[i]);
    unit.swap(otherUnit);  // the old reference goes outside the lock
    reserved = otherReserved;
    textColor = otherColor;
    return *this;
}

std::string TREE_ROW_INFO::Text(int column) const {
    if (column < 0 || column >= kColumns) return {};
    base::ScopedCriticalSection hold(lock);
    return text[column];
}

bool TREE_ROW_INFO::SetText(int column, std::string value) {
    if (column < 0 || column >= kColumns) return false;
    base::ScopedCriticalSection hold(lock);
    text[column] = std::move(value);
    return true;
}

FACTORY_UNIT_INFO* TREE_ROW_INFO::Unit() const {
    base::ScopedCriticalSection hold(lock);
    return unit.get();
}

UnitRef TREE_ROW_INFO::UnitHeld() const {
    base::ScopedCriticalSection hold(lock);
    return unit;
}

void TREE_ROW_INFO::SetUnit(FACTORY_UNIT_INFO* value) {
    UnitRef held(value);
    {
        base::ScopedCriticalSection hold(lock);
        unit.swap(held);
    }
    // The old reference goes here, outside the lock.
}

int TREE_ROW_INFO::NodeKind() const {
    base::ScopedCriticalSection hold(lock);
    return nodeKind;
}

void TREE_ROW_INFO::SetNodeKind(int kind) {
    base::ScopedCriticalSection hold(lock);
    nodeKind = kind;
}
