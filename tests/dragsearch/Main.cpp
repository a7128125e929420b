// Drag and drop needs OLE on the test thread, as the host's user-interface thread has it.
#include <gtest/gtest.h>
#include <ole2.h>

#include "StaleRowCheck.h"

int main(int argc, char** argv) {
    const HRESULT ole = ::OleInitialize(nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    // Every tree of every case in the checking mode.
    const StaleRowCheck staleRows;
    const int result = RUN_ALL_TESTS();
    if (SUCCEEDED(ole)) ::OleUninitialize();
    return result;
}
