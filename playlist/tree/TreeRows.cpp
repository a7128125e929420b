/*
 * Keeps the rows of a tree, keyed by item handle: nodes_ holds the links, id and record of a row,
 * children_ the first and last child of a parent, and top_ the ends of the top level. Insert,
 * Unlink and Reorder change both sides of a link together, and the visible-row walks then follow
 * those links and flags. Changes to the set and order of rows are made under lock_, but the checks
 * before them and the lookups take no lock, so the code counts on one thread making the changes.
 */
#include "tree/TreeRows.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {
// The key of a node made ahead of its row; no item has it.
const HTREEITEM kPreparedKey = reinterpret_cast<HTREEITEM>(~std::uintptr_t(0));
}  // namespace

// The node is built inside the map and taken straight out, so that its memory is ready before the
// item handle is known. Insert then merely gives it its key. The record keeps its address through
// both moves.
CTreeRows::Held CTreeRows::Prepare() {
    std::unique_lock hold(lock_);
    Held held = nodes_.extract(nodes_.try_emplace(kPreparedKey).first);
    held.mapped().hasRecord = true;
    return held;
}

// Answers nullptr, with nothing changed and `prepared` still the caller's, when the item is null
// or known, the parent is unknown, or prev is not a child of that parent. A null prev puts the row
// first.
CTreeRows::Node* CTreeRows::Insert(HTREEITEM item, HTREEITEM parent, HTREEITEM prev, Held* prepared) {
    // Each neighbour is looked up once (a long load inserts every row here); the map's elements
    // keep their addresses when it grows.
    if (!item || nodes_.count(item)) return nullptr;
    Node* parentNode = parent ? Find(parent) : nullptr;
    if (parent && !parentNode) return nullptr;
    Node* prevNode = prev ? Find(prev) : nullptr;
    if (prev && (!prevNode || prevNode->parent != parent)) return nullptr;
    std::unique_lock hold(lock_);
    Children& children = ChildrenOf(parent);
    HTREEITEM& first = children.first;
    HTREEITEM& last = children.last;
    Node* added;
    if (prepared && *prepared) {
        // A key can be changed while its node is outside the map, so this comes before the insert.
        prepared->key() = item;
        added = &nodes_.insert(std::move(*prepared)).position->second;
    } else {
        added = &nodes_[item];
    }
    Node& node = *added;
    // A handle value may come back after an erase; the new id lets IsRow tell the later row from
    // the earlier one.
    node.id = nextId_++;
    node.parent = parent;
    node.prev = prev;
    // Read before the neighbours are changed. For siblings A, C and prev A: next becomes C, then
    // A.next and C.prev become the item.
    node.next = prevNode ? prevNode->next : first;
    if (prevNode)
        prevNode->next = item;
    else
        first = item;
    if (Node* next = Find(node.next))
        next->prev = item;
    else
        last = item;
    if (parentNode) parentNode->hasChildren = true;
    return &node;
}

// The hasChildren flag spares leaves the search in children_. An unknown parent gives nullptr too.
const CTreeRows::Children* CTreeRows::FindChildren(HTREEITEM parent) const {
    if (!parent) return &top_;
    const Node* node = Find(parent);
    if (!node || !node->hasChildren) return nullptr;
    auto it = children_.find(parent);
    return it == children_.end() ? nullptr : &it->second;
}

HTREEITEM CTreeRows::FirstChild(HTREEITEM parent) const {
    const Children* children = FindChildren(parent);
    return children ? children->first : nullptr;
}

HTREEITEM CTreeRows::LastChild(HTREEITEM parent) const {
    const Children* children = FindChildren(parent);
    return children ? children->last : nullptr;
}

// Brings hasChildren and children_ back in step after the list changed: an emptied entry goes and
// the flag is cleared. The top level has neither, so a null parent needs nothing.
void CTreeRows::ChildrenChanged(HTREEITEM parent) {
    if (!parent) return;
    auto it = children_.find(parent);
    const bool any = it != children_.end() && it->second.first;
    if (!any && it != children_.end()) children_.erase(it);
    if (Node* node = Find(parent)) node->hasChildren = any;
}

void CTreeRows::Unlink(Node& node) {
    Children& children = ChildrenOf(node.parent);
    if (node.prev)
        nodes_[node.prev].next = node.next;
    else
        children.first = node.next;
    if (node.next)
        nodes_[node.next].prev = node.prev;
    else
        children.last = node.prev;
    node.prev = node.next = nullptr;
    // Comes last: it judges by the list's new ends and may erase the entry that holds them.
    ChildrenChanged(node.parent);
}

CTreeRows::Erased CTreeRows::Erase(HTREEITEM item) {
    Erased erased;
    // Collected while the links are whole, since the loop below takes the nodes out of the map.
    std::vector<HTREEITEM> items;
    if (!item || item == TVI_ROOT) {
        items.reserve(nodes_.size());
        ForEachPreOrder([&](HTREEITEM i, const Node&, int) { items.push_back(i); });
    } else {
        CollectSubtree(item, items);
    }
    if (items.empty()) return erased;
    erased.reserve(items.size());
    std::unique_lock hold(lock_);
    // Just the top of the subtree is unlinked; the rows below leave with it, so their links need
    // no mending.
    if (item && item != TVI_ROOT) Unlink(nodes_.at(item));
    for (HTREEITEM gone : items) {
        erased.push_back(nodes_.extract(gone));
        if (!params_.empty()) params_.erase(gone);
        if (erased.back().mapped().hasChildren) children_.erase(gone);
    }
    // When the whole tree goes, Unlink is not called and top_ would still name erased rows.
    if (nodes_.empty()) {
        top_ = Children{};
        children_.clear();
    }
    return erased;  // the nodes are freed with `erased`, outside the lock
}

void CTreeRows::Reserve(size_t more) {
    std::unique_lock hold(lock_);
    // Room for at least twice the rows once it runs out: a reserve of just what a batch needs
    // would rehash every node at every batch of a long load.
    const size_t needed = nodes_.size() + more;
    // With 1000 rows, 1024 buckets, a load factor of 1 and 100 more rows, 1100 exceeds 1024 and
    // room is made for 2000.
    if (static_cast<float>(needed) > static_cast<float>(nodes_.bucket_count()) * nodes_.max_load_factor())
        nodes_.reserve(std::max(needed, nodes_.size() * 2));
}

// `children` must hold exactly the parent's present children: a row left out keeps its old links,
// and an unknown handle would get a new node from nodes_[].
void CTreeRows::Reorder(HTREEITEM parent, const std::vector<HTREEITEM>& children) {
    std::unique_lock hold(lock_);
    Children& kids = ChildrenOf(parent);
    HTREEITEM prev = nullptr;
    for (HTREEITEM child : children) {
        Node& node = nodes_[child];
        node.prev = prev;
        node.next = nullptr;
        if (prev)
            nodes_[prev].next = child;
        else
            kids.first = child;
        prev = child;
    }
    if (children.empty()) kids.first = nullptr;
    kids.last = prev;
    ChildrenChanged(parent);
}

CTreeRows::Node* CTreeRows::Find(HTREEITEM item) {
    if (!item) return nullptr;
    auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : &it->second;
}

const CTreeRows::Node* CTreeRows::Find(HTREEITEM item) const {
    if (!item) return nullptr;
    auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : &it->second;
}

bool CTreeRows::IsRow(HTREEITEM item, UINT id) const {
    const Node* node = Find(item);
    return node && node->id == id;
}

// A value in params_ goes before the record's address.
LPARAM CTreeRows::Param(HTREEITEM item) const {
    const Node* node = Find(item);
    if (!node) return 0;
    if (!params_.empty()) {
        auto it = params_.find(item);
        if (it != params_.end()) return it->second;
    }
    return node->hasRecord ? reinterpret_cast<LPARAM>(&node->record) : 0;
}

void CTreeRows::SetParam(HTREEITEM item, LPARAM value) {
    const Node* node = Find(item);
    if (!node) return;
    // A value equal to the default is not stored, which keeps params_ small and often lets Param
    // skip the search.
    const LPARAM own = node->hasRecord ? reinterpret_cast<LPARAM>(&node->record) : 0;
    if (value == own)
        params_.erase(item);
    else
        params_[item] = value;
}

UINT CTreeRows::IdOf(HTREEITEM item) const {
    const Node* node = Find(item);
    return node ? node->id : 0;
}

HTREEITEM CTreeRows::NextVisible(HTREEITEM item) const {
    const Node* node = Find(item);
    if (!node) return nullptr;
    if (node->expanded && node->hasChildren) return FirstChild(item);
    // At the end of a sibling list the walk climbs to the nearest ancestor with a next sibling;
    // above the top level Find gives nullptr and ends it.
    while (node) {
        if (node->next) return node->next;
        node = Find(node->parent);
    }
    return nullptr;
}

HTREEITEM CTreeRows::PrevVisible(HTREEITEM item) const {
    const Node* node = Find(item);
    if (!node) return nullptr;
    if (!node->prev) return node->parent;
    HTREEITEM up = node->prev;
    // The row above is the last open descendant of the previous sibling, not the sibling itself.
    for (const Node* n = Find(up); n && n->expanded && n->hasChildren; n = Find(up)) up = LastChild(up);
    return up;
}

int CTreeRows::Depth(HTREEITEM item) const {
    int depth = 0;
    for (const Node* node = Find(item); node && node->parent; node = Find(node->parent)) ++depth;
    return depth;
}

// Parents come before their children. The recursion goes as deep as the tree.
void CTreeRows::CollectSubtree(HTREEITEM item, std::vector<HTREEITEM>& items) const {
    const Node* node = Find(item);
    if (!node) return;
    items.push_back(item);
    if (!node->hasChildren) return;
    for (HTREEITEM c = FirstChild(item); c; c = nodes_.at(c).next) CollectSubtree(c, items);
}
