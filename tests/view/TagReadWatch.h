#pragma once
// The view's tag reading and the host's background duration reading, each watched through its
// test seam for the length of a test (test_support::ReadWatch).
#include "ReadWatch.h"
#include "TagReader.h"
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

}  // namespace view_test
