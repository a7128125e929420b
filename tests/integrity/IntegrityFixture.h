#pragma once
// The commands fixture (a real view fed by the host's generator) with what the list's integrity
// tests add: numbered tracks, the saved list read back, and the lifetime checking mode on.
#include <shlobj.h>

#include "CommandsFixture.h"
#include "StaleRowCheck.h"
#include "formats/MvlFile.h"

namespace integrity_test {

class IntegrityTest : public commands_test::CommandsTest {
protected:
    void SetUp() override {
        CommandsTest::SetUp();
        // Outside the temporary folder, whose files saving and the tag batch import leave out.
        view_test::RemoveTree(folder_);
        char documents[MAX_PATH] = {};
        ::SHGetSpecialFolderPathA(nullptr, documents, CSIDL_PERSONAL, TRUE);
        folder_ = base::JoinPath(documents, "integrity_lib");
        view_test::RemoveTree(folder_);
        ::CreateDirectoryA(folder_.c_str(), nullptr);
        TestSetUnitChecking(TRUE);
    }
    void TearDown() override {
        EXPECT_EQ(TestUnitViolations(), 0u) << TestFirstUnitViolation();
        CommandsTest::TearDown();
        TestSetUnitChecking(FALSE);
        TestReleaseQuarantine();
    }

    // Files "<stem>NN<extension>" in the test's library, titled by their stems (WAV data: the
    // tag batch dialog takes only names it can write tags into, such as ".mp3").
    std::vector<std::string> Tracks(const std::string& stem, int count, const char* extension = ".wav") {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const std::string name = base::Format("%s%02d", stem.c_str(), i);
            paths.push_back(File(name + extension));
            Track(paths.back(), name);
        }
        return paths;
    }

    // The paths of the file entries of a saved .mvl, in order (local units: kind sum 2 is a folder).
    std::vector<std::string> SavedPaths() {
        const std::string path = File("saved.mvl");
        EXPECT_EQ(View().SaveToFile(path), 1);
        std::vector<std::string> paths;
        CMvlFile file;
        if (file.OpenForRead(path) != 1) return paths;
        MVL_ENTRY_INFO entry;
        while (file.ReadEntry(entry))
            if (!entry.text.empty() && entry.kindSum != kNodeFolder) paths.push_back(entry.text);
        return paths;
    }

    std::vector<std::string> RowPaths() {
        std::vector<std::string> paths;
        for (const TREE_ROW_SNAPSHOT& row : Tree().SnapshotRows())
            if (row.unit && row.unit->nodeKind == kNodeFile) paths.push_back(row.unit->path);
        return paths;
    }

    // The row showing a file, by its name without extension.
    FACTORY_UNIT_INFO* UnitNamed(const std::string& name) {
        HTREEITEM row = Row(name);
        return row ? Tree().RowUnit(row) : nullptr;
    }

private:
    StaleRowCheck staleRows_;  // a deleted row's handle reaching the control fails the test
};

}  // namespace integrity_test
