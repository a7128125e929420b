#pragma once
// Data objects as the three kinds of drag sources offer them, and a driver of a drop target.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "base/ComPtr.h"
#include "tree/DragSource.h"

namespace drop_test {

// The playlist tree's own drag: the unit and internal formats.
base::ComPtr<IDataObject> InternalData();
// A file list as the file manager offers it.
base::ComPtr<IDataObject> FileListData(const std::vector<std::string>& paths);
// Another plug-in's item carrying the 32-bit value.
base::ComPtr<IDataObject> ExternalData(DWORD value);

// Enter, then over at each point (client coordinates of hwnd), the source allowing these
// effects; returns the last effect.
DWORD DragTo(IDropTarget* target, IDataObject* data, HWND hwnd, const std::vector<POINT>& points,
             DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE);
// Enter and over at the point, then drop; returns the drop's effect.
DWORD DropAt(IDropTarget* target, IDataObject* data, HWND hwnd, POINT point, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE);

}  // namespace drop_test
