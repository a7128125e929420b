#pragma once
// The shape of the tree control's item tree, kept beside it: Wine checks every item handle
// of a message with a linear search, so a walk of a large tree by messages is quadratic.
// Maintained on the user-interface thread from the insertions and deletions the control
// executes; anything it cannot follow (sorted insertion, sorting) makes it stale until rebuilt.
#include <windows.h>
#include <commctrl.h>

#include <unordered_map>
#include <vector>

class CTreeMirror {
public:
    void Insert(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter);
    void Erase(HTREEITEM item);  // with its subtree; TVI_ROOT or null clears all
    void Clear();
    void MarkStale() { valid_ = false; }
    bool Valid() const { return valid_; }
    size_t Size() const { return nodes_.size(); }

    // Visits every item in pre-order with its depth and whether it has children.
    template <typename Fn>
    void ForEachPreOrder(Fn&& fn) const;
    // The item and every item below it, depth first.
    void CollectSubtree(HTREEITEM item, std::vector<HTREEITEM>& items) const;

private:
    struct Node {
        HTREEITEM parent = nullptr;
        HTREEITEM first = nullptr;
        HTREEITEM last = nullptr;
        HTREEITEM prev = nullptr;
        HTREEITEM next = nullptr;
    };
    HTREEITEM& FirstOf(HTREEITEM parent) { return parent ? nodes_[parent].first : first_; }
    HTREEITEM& LastOf(HTREEITEM parent) { return parent ? nodes_[parent].last : last_; }

    std::unordered_map<HTREEITEM, Node> nodes_;
    HTREEITEM first_ = nullptr;
    HTREEITEM last_ = nullptr;
    bool valid_ = true;
};

template <typename Fn>
void CTreeMirror::ForEachPreOrder(Fn&& fn) const {
    HTREEITEM item = first_;
    int depth = 0;
    while (item) {
        const Node& node = nodes_.at(item);
        fn(item, depth, node.first != nullptr);
        if (node.first) {
            item = node.first;
            ++depth;
            continue;
        }
        while (item) {
            const Node& current = nodes_.at(item);
            if (current.next) {
                item = current.next;
                break;
            }
            item = current.parent;
            --depth;
        }
    }
}
