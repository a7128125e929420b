#pragma once
// The drop target of the tag batch dialog: units dragged from the playlist (their format says
// so; the view's selection is what is added) and file lists from the file manager.
#include <windows.h>
#include <ole2.h>

#include <atomic>

class CTagBatchDlg;

class CTagBatchDropTarget : public IDropTarget {
public:
    static CTagBatchDropTarget* New(CTagBatchDlg* dialog, UINT unitFormat);  // reference count 1
    // The dialog is going away: later calls from the platform do nothing.
    void Detach() { dialog_ = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDropTarget
    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

private:
    CTagBatchDropTarget(CTagBatchDlg* dialog, UINT unitFormat) : dialog_(dialog), unitFormat_(unitFormat) {}
    virtual ~CTagBatchDropTarget() = default;
    bool Offers(IDataObject* data, CLIPFORMAT format) const;

    std::atomic<ULONG> refs_{1};
    CTagBatchDlg* dialog_ = nullptr;
    UINT unitFormat_ = 0;
    bool acceptable_ = false;
};
