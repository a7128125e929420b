#pragma once
// The items of one tree control: nodes in slabs, named by handles that carry their slot's
// generation, so that a stale or foreign handle is told apart from a live one in O(1).
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace treecontrol {

using Index = uint32_t;
constexpr Index kNone = 0xFFFFFFFFu;
constexpr Index kRoot = 0;  // the invisible root, parent of the top-level items

// Callback flags (which of the item's fields the parent supplies on demand).
constexpr uint8_t kCallbackText = 0x01;
constexpr uint8_t kCallbackImage = 0x02;
constexpr uint8_t kCallbackSelectedImage = 0x04;
constexpr uint8_t kCallbackChildren = 0x08;

// 64 bytes: a hundred thousand rows hold one each. Image indices that do not fit in 16 bits
// (kImageAside) are kept by CTreeNodes; read and write them through it.
constexpr int16_t kImageAside = INT16_MIN;

struct TreeNode {
    Index parent = kNone;
    Index first = kNone;
    Index last = kNone;
    Index next = kNone;
    Index prev = kNone;
    uint32_t generation : 24 = 0;  // odd while the slot holds an item
    uint32_t callbacks : 4 = 0;
    uint32_t widthKnown : 1 = 0;
    uint32_t textInline : 1 = 0;   // the text lives in small (up to three characters), not on the heap
    uint32_t mark : 1 = 0;         // scratch for one operation's walk
    UINT state = 0;
    int16_t image = 0;             // kImageAside: CTreeNodes::Image
    int16_t selectedImage = 0;
    int children = 0;          // cChildren; 1 once a child comes, 0 when the last goes
    int visibleOrder = -1;    // row in visible order, -1 while a closed parent hides it
    int16_t level = -1;       // 0 for top-level items
    uint16_t textWidth = 0;   // pixels, valid when widthKnown
    uint8_t integral = 1;
    LPARAM lParam = 0;
    union {
        wchar_t* heap;        // owned; null for empty or callback text
        wchar_t small[4];
    } text{nullptr};

    // The item's own text; null when empty or supplied by the parent.
    const wchar_t* Text() const { return textInline ? text.small : text.heap; }
};
static_assert(sizeof(TreeNode) == 64, "a node a row: keep it small");

class CTreeNodes {
public:
    CTreeNodes();
    ~CTreeNodes();
    CTreeNodes(const CTreeNodes&) = delete;
    CTreeNodes& operator=(const CTreeNodes&) = delete;

    TreeNode& operator[](Index i) { return slabs_[i >> kSlabBits][i & kSlabMask]; }
    const TreeNode& operator[](Index i) const { return slabs_[i >> kSlabBits][i & kSlabMask]; }

    // A fresh live node (links cleared), or kNone when memory runs out.
    Index Allocate();
    // Frees the node's text and its slot; its handle goes stale.
    void Free(Index i);
    // Frees every item but the root at once.
    void Clear();

    HTREEITEM Handle(Index i) const;
    // The node a handle names, or kNone for null, special, stale or foreign handles.
    Index Find(HTREEITEM item) const;
    bool Live(Index i) const { return i < capacity_ && ((*this)[i].generation & 1u); }

    size_t Count() const { return live_; }  // items, the root not counted
    size_t BytesHeld() const;               // slabs and texts

    // The item's image and selected image (TVITEM's iImage and iSelectedImage).
    int Image(Index i) const { return Wide((*this)[i].image, i, false); }
    int SelectedImage(Index i) const { return Wide((*this)[i].selectedImage, i, true); }
    // False when memory runs out for an index beyond 16 bits (the image stays as it was).
    bool SetImage(Index i, int image) { return Narrow((*this)[i].image, i, false, image); }
    bool SetSelectedImage(Index i, int image) { return Narrow((*this)[i].selectedImage, i, true, image); }

    // Stores a copy of the text (a short one inside the node); false when memory runs out.
    static bool SetText(TreeNode& node, const wchar_t* text, size_t length);
    // Stores an 8-bit text of the system's code page; short plain ASCII goes straight in.
    static bool SetNarrowText(TreeNode& node, const char* text, size_t length);
    static void ClearText(TreeNode& node);

private:
    static constexpr unsigned kSlabBits = 12;
    static constexpr Index kSlabSize = Index(1) << kSlabBits;
    static constexpr Index kSlabMask = kSlabSize - 1;

    int Wide(int16_t stored, Index i, bool selected) const;
    bool Narrow(int16_t& stored, Index i, bool selected, int image);
    void DropWide(Index i);

    std::vector<std::unique_ptr<TreeNode[]>> slabs_;
    // Images beyond 16 bits, by slot * 2 + (selected image): few or none.
    std::unordered_map<uint64_t, int> wideImages_;
    std::vector<Index> free_;
    Index capacity_ = 0;
    size_t live_ = 0;
    uint16_t tag_;
};

}  // namespace treecontrol
