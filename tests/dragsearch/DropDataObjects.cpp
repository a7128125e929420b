/*
 * Builds the data objects that the drop tests offer and plays the part of the platform's drag loop
 * against a drop target. Each builder fills a fresh object with bytes under one or two clipboard
 * formats and returns it as a plain IDataObject. The drivers turn client points into screen points
 * and call the target in the loop's order: enter, over, drop.
 */
#include "DropDataObjects.h"

#include <shlobj.h>

#include <cstring>

#include "tree/DragTree.h"

namespace drop_test {

namespace {

base::ComPtr<CDragDataObject> NewData() { return base::ComPtr<CDragDataObject>::Attach(CDragDataObject::New()); }

base::ComPtr<IDataObject> AsData(base::ComPtr<CDragDataObject> data) {
    return base::ComPtr<IDataObject>::Attach(data.detach());
}

POINTL Screen(HWND hwnd, POINT client) {
    ::ClientToScreen(hwnd, &client);
    return POINTL{client.x, client.y};
}

}  // namespace

base::ComPtr<IDataObject> InternalData() {
    auto data = NewData();
    const char marker[] = "Mavrin_Playlist_DropSource";
    const DWORD zero = 0;
    // The size counts the closing null, so the 26 characters are offered as 27 bytes.
    data->OfferBytes(::RegisterClipboardFormatA(CDragTree::kUnitFormatName), marker, sizeof(marker));
    data->OfferBytes(::RegisterClipboardFormatA(CDragTree::kInternalFormatName), &zero, sizeof(zero));
    return AsData(data);
}

base::ComPtr<IDataObject> FileListData(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) list += path + '\0';
    // A second null ends the list: {"a", "bc"} becomes a, 0, b, c, 0, 0, which is 6 bytes after
    // the header.
    list += '\0';
    std::vector<char> bytes(sizeof(DROPFILES) + list.size());
    DROPFILES header{};
    // The paths start right after the header. The other fields stay zero, and a zero fWide says
    // that the paths are ANSI.
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(bytes.data(), &header, sizeof(header));
    std::memcpy(bytes.data() + sizeof(header), list.data(), list.size());
    auto data = NewData();
    data->OfferBytes(CF_HDROP, bytes.data(), bytes.size());
    return AsData(data);
}

base::ComPtr<IDataObject> ExternalData(DWORD value) {
    auto data = NewData();
    data->OfferBytes(::RegisterClipboardFormatA(CDragTree::kExternalFormatName), &value, sizeof(value));
    return AsData(data);
}

DWORD DragTo(IDropTarget* target, IDataObject* data, HWND hwnd, const std::vector<POINT>& points, DWORD allowed) {
    DWORD effect = allowed;
    target->DragEnter(data, MK_LBUTTON, Screen(hwnd, points.front()), &effect);
    for (size_t i = 1; i < points.size(); ++i) {
        // The effect goes in as what the source allows and comes out as the target's answer, so it
        // is refilled before every call. Otherwise one refusal would carry over to the next point.
        effect = allowed;
        target->DragOver(MK_LBUTTON, Screen(hwnd, points[i]), &effect);
    }
    return effect;
}

DWORD DropAt(IDropTarget* target, IDataObject* data, HWND hwnd, POINT point, DWORD allowed) {
    // The answer of the drag is ignored and Drop is called even after a refusal, so a test can
    // check that the target itself then does nothing.
    DragTo(target, data, hwnd, {point}, allowed);
    DWORD effect = allowed;
    target->Drop(data, 0, Screen(hwnd, point), &effect);
    return effect;
}

}  // namespace drop_test
