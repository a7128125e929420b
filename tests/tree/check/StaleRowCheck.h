#pragma once
// The tree's checking mode for a test: while one of these lives, a message that would hand a
// tree control the handle of a deleted row fails the running test, as it would crash on Windows
// (there the control reads freed memory; under Wine it only refuses the handle). Any test of the
// trees or the view switches it on by holding one, as a member of its fixture, with the target
// tree_stale_row_check among its libraries.
#include <gtest/gtest.h>

#include "tree/RowHandleCheck.h"

class StaleRowCheck {
public:
    StaleRowCheck() : previous_(tree::SetStaleRowHandler(&Fail)) {}
    ~StaleRowCheck() { tree::SetStaleRowHandler(previous_); }
    StaleRowCheck(const StaleRowCheck&) = delete;
    StaleRowCheck& operator=(const StaleRowCheck&) = delete;

private:
    static void Fail(HWND, UINT message, HTREEITEM row) {
        ADD_FAILURE() << "the handle " << row << " of a deleted row reached the tree control (message 0x" << std::hex
                      << message << ")";
    }

    tree::StaleRowHandler previous_;
};
