/*
 * Stores the tree's nodes in slabs addressed by slot number and converts slots to handles and
 * back. The low bit of a slot's generation tells whether it is in use: Allocate makes it odd, Free
 * and Clear make it even, and Find accepts a handle only while its generation matches. Slabs stay
 * where they are as more are added, so a node reference survives later allocations. Short texts
 * sit inside the node and longer ones on the heap, while image numbers too large for 16 bits go to
 * wideImages_.
 */
#include "treecontrol/TreeNodes.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

namespace treecontrol {

namespace {
// A handle: the control's tag (16 bits, never 0 or the special handles' 0xFFFF), the slot's
// generation (24 bits) and the slot (24 bits). Another control's handles differ in the tag.
static_assert(sizeof(HTREEITEM) == 8, "handles carry a tag, a generation and a slot");
// Both limits serve as the 24-bit masks of the handle's fields as well as bounds.
constexpr uint32_t kGenerationLimit = 0xFFFFFFu;
constexpr Index kSlotLimit = 0xFFFFFFu;

// Tags run from 1 to 0x7FFE and then start again. Relaxed order is enough, as only the counter's
// own value matters.
uint16_t NextTag() {
    static std::atomic<uint32_t> counter{0};
    return static_cast<uint16_t>(counter.fetch_add(1, std::memory_order_relaxed) % 0x7FFEu + 1u);
}
}  // namespace

// The first allocation yields slot 0, and live_ is reset so that the root is not counted as an
// item.
CTreeNodes::CTreeNodes() : tag_(NextTag()) {
    // Slot 0 is the root, live for the control's life.
    const Index root = Allocate();
    (void)root;
    live_ = 0;
}

CTreeNodes::~CTreeNodes() { Clear(); }

// Takes a freed slot if there is one, else the next unused one. Returns kNone when memory or slot
// numbers run out, with capacity_ unchanged.
Index CTreeNodes::Allocate() {
    Index i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        // The low bits are zero when every slab is full, so a new one is needed before slot
        // capacity_ can be used.
        if ((capacity_ & kSlabMask) == 0) {
            if (capacity_ >= kSlotLimit - kSlabSize) return kNone;
            std::unique_ptr<TreeNode[]> slab(new (std::nothrow) TreeNode[kSlabSize]);
            if (!slab) return kNone;
            try {
                slabs_.push_back(std::move(slab));
            } catch (...) {
                return kNone;
            }
        }
        i = capacity_++;
    }
    TreeNode& node = (*this)[i];
    // Read before the node is reset, which would wipe it. A freed slot at 6 comes back as 7; close
    // to the 24-bit limit the count restarts at 1.
    const uint32_t generation = node.generation + 1 >= kGenerationLimit ? 1 : node.generation + 1;
    node = TreeNode{};
    node.generation = generation | 1u;
    ++live_;
    return i;
}

// Does nothing for the root or a slot already free. It does not touch links or children, so the
// caller has to unlink the node and deal with its subtree.
void CTreeNodes::Free(Index i) {
    if (!Live(i) || i == kRoot) return;
    TreeNode& node = (*this)[i];
    ClearText(node);
    DropWide(i);
    node.generation += 1;  // even: free
    node.visibleOrder = -1;
    --live_;
    // A full free list is not worth a failed push: the slot is then simply not reused.
    try {
        free_.push_back(i);
    } catch (...) {
    }
}

// Frees every item in one pass but keeps the slabs and the root. The free list is rebuilt from all
// slots, which also recovers any that Free could not record.
void CTreeNodes::Clear() {
    for (Index i = 1; i < capacity_; ++i) {
        TreeNode& node = (*this)[i];
        // A free slot is already even; adding 1 would make it look used.
        if (!(node.generation & 1u)) continue;
        ClearText(node);
        node.generation += 1;
        node.visibleOrder = -1;
    }
    free_.clear();
    wideImages_.clear();
    live_ = 0;
    // Slots keep their generations, so that no old handle becomes valid again; they are reused
    // from the top down.
    try {
        free_.reserve(capacity_ > 0 ? capacity_ - 1 : 0);
        // Pushes the highest slot first, so the lowest ends up at the back, where Allocate takes
        // from: with capacity 4 the list is 3, 2, 1 and slot 1 goes out first.
        for (Index i = capacity_; i-- > 1;) free_.push_back(i);
    } catch (...) {
    }
    // The root's child links would otherwise still name freed slots. Capacity is 0 if the very
    // first allocation failed.
    if (capacity_ > 0) {
        TreeNode& root = (*this)[kRoot];
        root.first = root.last = kNone;
    }
}

// Tag 1, generation 3 and slot 5 give 0x0001000003000005.
HTREEITEM CTreeNodes::Handle(Index i) const {
    if (i == kNone) return nullptr;
    const uint64_t value = (static_cast<uint64_t>(tag_) << 48) |
                           (static_cast<uint64_t>((*this)[i].generation & kGenerationLimit) << 24) | i;
    return reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(value));
}

// A null handle has tag 0, which no control uses. The slot is checked against capacity_ before it
// is looked up, and the root is never found this way.
Index CTreeNodes::Find(HTREEITEM item) const {
    const uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item));
    if ((value >> 48) != tag_) return kNone;
    const Index i = static_cast<Index>(value & kSlotLimit);
    const uint32_t generation = static_cast<uint32_t>((value >> 24) & kGenerationLimit);
    if (!(generation & 1u) || i >= capacity_ || i == kRoot) return kNone;
    return (*this)[i].generation == generation ? i : kNone;
}

// kImageAside marks a number kept in wideImages_, where slot 5 uses key 10 for the normal image
// and 11 for the selected one.
int CTreeNodes::Wide(int16_t stored, Index i, bool selected) const {
    if (stored != kImageAside) return stored;
    auto it = wideImages_.find(uint64_t(i) * 2 + selected);
    return it == wideImages_.end() ? 0 : it->second;
}

bool CTreeNodes::Narrow(int16_t& stored, Index i, bool selected, int image) {
    const uint64_t key = uint64_t(i) * 2 + selected;
    // The lower bound is exclusive, so that no real image number is mistaken for the marker.
    if (image > kImageAside && image <= INT16_MAX) {
        if (stored == kImageAside) wideImages_.erase(key);
        stored = static_cast<int16_t>(image);
        return true;
    }
    // The map is written before the marker, so a failed insertion leaves the old image in place.
    try {
        wideImages_[key] = image;
    } catch (...) {
        return false;
    }
    stored = kImageAside;
    return true;
}

void CTreeNodes::DropWide(Index i) {
    TreeNode& node = (*this)[i];
    if (node.image == kImageAside) wideImages_.erase(uint64_t(i) * 2);
    if (node.selectedImage == kImageAside) wideImages_.erase(uint64_t(i) * 2 + 1);
    node.image = node.selectedImage = 0;
}

size_t CTreeNodes::BytesHeld() const {
    size_t bytes = slabs_.size() * kSlabSize * sizeof(TreeNode) + free_.capacity() * sizeof(Index);
    for (Index i = 1; i < capacity_; ++i) {
        const TreeNode& node = (*this)[i];
        if ((node.generation & 1u) && !node.textInline && node.text.heap)
            bytes += (wcslen(node.text.heap) + 1) * sizeof(wchar_t);
    }
    return bytes;
}

// textInline tells which form of the text is valid; deleting an inline text would treat its
// characters as a pointer.
void CTreeNodes::ClearText(TreeNode& node) {
    if (!node.textInline) delete[] node.text.heap;
    node.text.heap = nullptr;
    node.textInline = 0;
}

// The old text is released first, so the source must not be the node's own text, and a failed
// allocation leaves the node without one.
bool CTreeNodes::SetText(TreeNode& node, const wchar_t* text, size_t length) {
    ClearText(node);
    if (!text || length == 0) return true;
    // Three characters and a terminator fit in the node: "abc" stays inline, "abcd" takes a heap
    // block of 5.
    if (length < 4) {
        std::memcpy(node.text.small, text, length * sizeof(wchar_t));
        node.text.small[length] = 0;
        node.textInline = 1;
        return true;
    }
    auto* copy = new (std::nothrow) wchar_t[length + 1];
    if (!copy) return false;
    std::memcpy(copy, text, length * sizeof(wchar_t));
    copy[length] = 0;
    node.text.heap = copy;
    return true;
}

// Up to three ASCII characters are widened one by one without a conversion call. An empty text
// ends here too, since the conversion treats length 0 as an error.
bool CTreeNodes::SetNarrowText(TreeNode& node, const char* text, size_t length) {
    if (length < 4) {
        bool plain = true;
        for (size_t k = 0; k < length; ++k) plain = plain && static_cast<unsigned char>(text[k]) < 0x80;
        if (plain) {
            ClearText(node);
            if (length == 0) return true;
            for (size_t k = 0; k < length; ++k) node.text.small[k] = static_cast<wchar_t>(text[k]);
            node.text.small[length] = 0;
            node.textInline = 1;
            return true;
        }
    }
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (needed <= 0) return SetText(node, nullptr, 0);
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), needed);
    // Length is judged again after conversion: four bytes that make two characters are still
    // stored inline.
    return SetText(node, wide.data(), wide.size());
}

}  // namespace treecontrol
