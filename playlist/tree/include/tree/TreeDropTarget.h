#pragma once
// The drop target registered on the playlist tree: decides the kind of drag from the formats
// offered and hands enter, over, leave and drop to the tree.
#include <windows.h>
#include <ole2.h>

#include <atomic>

class CDragTree;

class CTreeDropTarget : public IDropTarget {
public:
    // What the drag in progress carries.
    enum DragKind { kNone = 0, kInternal = 1, kFileList = 2, kExternal = 3 };

    static CTreeDropTarget* New();  // reference count 1
    // The effect an accepted drop of this kind answers: copy for a file list, move otherwise.
    static DWORD EffectFor(int kind);

    // Given once the target is registered on the tree window.
    void SetOwner(CDragTree* tree, UINT unitFormat, UINT internalFormat, UINT externalFormat);
    // The tree is going away: later calls from the platform do nothing.
    void Detach() { tree_ = nullptr; }
    int DragKindInProgress() const { return dragKind_; }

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
    CTreeDropTarget() = default;
    virtual ~CTreeDropTarget() = default;
    // The kind the data offers, in the order external, internal, file list.
    int KindOf(IDataObject* data) const;

    std::atomic<ULONG> refs_{1};
    CDragTree* tree_ = nullptr;
    UINT unitFormat_ = 0;
    UINT internalFormat_ = 0;
    UINT externalFormat_ = 0;
    int dragKind_ = kNone;
};
