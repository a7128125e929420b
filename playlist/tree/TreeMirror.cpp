/*
 * Keeps a copy of the control's item structure, with siblings in a doubly linked list under each
 * parent. Insert and Erase must see every change in order. When one cannot be followed, valid_
 * turns false and later changes are ignored until Clear starts afresh.
 */
#include "tree/TreeMirror.h"

void CTreeMirror::Insert(HTREEITEM item, HTREEITEM parent, HTREEITEM insertAfter) {
    if (!valid_ || !item) return;
    // Top-level items are stored with a null parent.
    if (parent == TVI_ROOT) parent = nullptr;
    // An unknown parent or a handle already present shows that a change was missed.
    if ((parent && !nodes_.count(parent)) || nodes_.count(item)) {
        valid_ = false;
        return;
    }
    HTREEITEM prev = nullptr;
    if (insertAfter == TVI_FIRST) {
        prev = nullptr;
    } else if (insertAfter == TVI_LAST || insertAfter == nullptr) {
        prev = LastOf(parent);
    } else {
        auto it = nodes_.find(insertAfter);
        if (insertAfter == TVI_SORT || insertAfter == TVI_ROOT || it == nodes_.end() || it->second.parent != parent) {
            valid_ = false;  // the control's placement is not followed here
            return;
        }
        prev = insertAfter;
    }
    Node node;
    node.parent = parent;
    node.prev = prev;
    // Read before the neighbours are relinked: inserting B after A in A, C takes C from A's next.
    node.next = prev ? nodes_[prev].next : FirstOf(parent);
    nodes_[item] = node;
    if (prev)
        nodes_[prev].next = item;
    else
        FirstOf(parent) = item;
    if (node.next)
        nodes_[node.next].prev = item;
    else
        LastOf(parent) = item;
}

void CTreeMirror::Erase(HTREEITEM item) {
    // A null item counts as the root, and clearing makes an invalid mirror valid again.
    if (!item || item == TVI_ROOT) {
        Clear();
        return;
    }
    if (!valid_) return;
    auto it = nodes_.find(item);
    if (it == nodes_.end()) {
        valid_ = false;  // an item that was never seen
        return;
    }
    const Node node = it->second;
    if (node.prev)
        nodes_[node.prev].next = node.next;
    else
        FirstOf(node.parent) = node.next;
    if (node.next)
        nodes_[node.next].prev = node.prev;
    else
        LastOf(node.parent) = node.prev;
    std::vector<HTREEITEM> doomed;
    // Collected before erasing, because the walk reads next links from nodes still in the map.
    CollectSubtree(item, doomed);
    for (HTREEITEM d : doomed) nodes_.erase(d);
}

void CTreeMirror::Clear() {
    nodes_.clear();
    first_ = last_ = nullptr;
    valid_ = true;
}

void CTreeMirror::CollectSubtree(HTREEITEM item, std::vector<HTREEITEM>& items) const {
    auto it = nodes_.find(item);
    if (it == nodes_.end()) return;
    items.push_back(item);
    for (HTREEITEM c = it->second.first; c; c = nodes_.at(c).next) CollectSubtree(c, items);
}
