#pragma once
// The view's tag reading, the host's background duration reading and the view's numbering
// pass, each watched through its test seam for the length of a test (test_support::ReadWatch).
#include "ReadWatch.h"
#include "TagReader.h"
#include "ViewShared.h"
#include "roDivuziTestHooks.h"

namespace view_test {

struct ViewReads : test_support::ReadWatch {
    ViewReads() { playlist_view::SetTagReadHook(&ReadWatch::Hook, static_cast<ReadWatch*>(this)); }
    ~ViewReads() { playlist_view::SetTagReadHook(nullptr, nullptr); }
};

struct HostReads : test_support::ReadWatch {
    HostReads() { TestSetDurationReadHook(&ReadWatch::Hook, static_cast<ReadWatch*>(this)); }
    ~HostReads() { TestSetDurationReadHook(nullptr, nullptr); }
};

// The numbering pass, seen as the step "numbered" once it has walked the rows.
struct NumberingWatch : test_support::ReadWatch {
    NumberingWatch() { playlist_view::NumberingSeam().Set(&ReadWatch::Hook, static_cast<ReadWatch*>(this)); }
    ~NumberingWatch() { playlist_view::NumberingSeam().Set(nullptr, nullptr); }
};

}  // namespace view_test
