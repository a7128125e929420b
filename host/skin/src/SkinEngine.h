#pragma once
// The engine of one skinned window: the loaded items and their bitmaps, painting, the
// mouse (hover, press, drag) and the commands addressed to items by name.
#include <map>
#include <memory>
#include <string>

#include "BitmapCache.h"
#include "SkinLoader.h"
#include "ZIRozo.h"
#include "base/Lock.h"

namespace zirozo {

class SkinEngine;

// The interface handed out by "QueryInterface": stays valid across reloads and looks its
// item up by name on every command.
class ItemProxy final : public ISkinItem {
public:
    ItemProxy(SkinEngine& engine, std::string key) : engine_(engine), key_(std::move(key)) {}
    INT_PTR Command(const char* name, INT_PTR first, INT_PTR second) override;

private:
    SkinEngine& engine_;
    std::string key_;
};

class SkinEngine final : public ItemContext {
public:
    explicit SkinEngine(HWND owner) : owner_(owner) {}
    ~SkinEngine() { Shutdown(); }
    SkinEngine(const SkinEngine&) = delete;
    SkinEngine& operator=(const SkinEngine&) = delete;

    // Reads (or re-reads) the description; the previous skin stays on failure.
    bool Load(const char* skin_file);
    bool SetTheme(const char* theme_file);
    bool WindowProc(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    INT_PTR SendCommand(const char* item, const char* command, void* argument, INT_PTR reserved);
    INT_PTR ItemCommand(const std::string& key, std::string_view command, INT_PTR first, INT_PTR second);
    // Frees the skin now, or once the event being sent to the owner has returned. The object
    // itself outlives this (its owner keeps it) so that stale item interfaces answer 0.
    void Release();

    SIZE ReferenceSize() const override;
    HWND Owner() const override { return owner_; }
    const SkinBitmap* Bitmap(const std::wstring& file) override { return bitmaps_.Get(file); }
    const SkinBitmap* ThemeFace() override { return bitmaps_.ThemeFace(); }

private:
    SkinItem* Find(std::string_view key) const;
    SkinItem* InteractiveItemAt(POINT point) const;
    void Paint(HDC target);
    void InvalidateRect(const RECT& rect) const;
    void PlacePanels();
    void UpdateHover(POINT point);
    void SetHover(const std::string& key);
    void OnButtonDown(POINT point, EventList& events);
    void OnButtonUp(POINT point, EventList& events);
    void OnMouseMove(WPARAM keys, POINT point, EventList& events);
    void EndPress(POINT point, bool released_here, EventList& events);
    void Shutdown();
    // Sends the events to the owner; false when the engine was released meanwhile.
    bool Raise(const EventList& events);

    HWND owner_;
    std::wstring skin_file_;
    SkinDescription skin_;
    BitmapCache bitmaps_;
    std::map<std::string, std::unique_ptr<ItemProxy>> proxies_;
    std::string hover_;    // key of the hovered item
    std::string pressed_;  // key of the pressed item
    bool tracking_leave_ = false;
    bool own_capture_ = false;
    int event_depth_ = 0;
    bool released_ = false;
    base::CriticalSection lock_;
};

}  // namespace zirozo
