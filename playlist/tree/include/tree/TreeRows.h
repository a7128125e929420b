#pragma once
// The tree's own record of its rows, the one map from row to record: the shape of the control's
// item tree, each row's selected and expanded state and stable ID, and the playlist's row
// record. Wine checks every item handle of a message with a linear search, so a walk of a large
// tree by messages is quadratic; this map answers the walks, the selection and the handle checks
// without the control.
//
// Threads: the map changes on the user-interface thread only, holding the lock exclusively; that
// thread reads it without the lock. Workers reach rows' records through WithRecord, which holds
// it shared, so a record is never freed under a worker that found it.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Lock.h"
#include "tree/CellPool.h"
#include "tree/TreeRowInfo.h"

class CTreeRows {
public:
    struct Node {
        HTREEITEM parent = nullptr;  // null at top level
        HTREEITEM prev = nullptr;    // siblings
        HTREEITEM next = nullptr;
        UINT id = 0;                 // never given to another row of this tree
        bool selected = false;       // the row's TVIS_SELECTED; the control keeps only the caret
        bool expanded = false;       // the control's TVIS_EXPANDED, followed here
        bool hasRecord = false;      // false for a row the playlist tree did not insert
        // Its first and last child are kept apart (FirstChild, LastChild): most rows have none,
        // and a hundred thousand rows carried two empty links each.
        bool hasChildren = false;
        // Lives in the map's node (no allocation of its own); its fields are guarded by its lock,
        // not by the map's.
        mutable TREE_ROW_INFO record;
    };
    // The nodes are cells of the map's own pool, not a heap block each.
    using Storage = std::unordered_map<HTREEITEM, Node, std::hash<HTREEITEM>, std::equal_to<HTREEITEM>,
                                       tree::CellAllocator<std::pair<const HTREEITEM, Node>>>;
    // A row's node out of the map, its record still alive: made before its row (Prepare), or
    // taken out with it (Erase). key() is the row's handle.
    using Held = Storage::node_type;
    // Rows taken out, parents before children.
    using Erased = std::vector<Held>;

    static TREE_ROW_INFO* RecordOf(Held& held) { return held && held.mapped().hasRecord ? &held.mapped().record : nullptr; }

    // Structure (user-interface thread).
    // A node with a record for a row about to be inserted, so that the record's address can be
    // the row's item data.
    Held Prepare();
    // Links a new item under parent (null: top level) after prev (null: first), in the prepared
    // node when one is given; null when the item is known already or parent or prev is not where
    // it should be.
    Node* Insert(HTREEITEM item, HTREEITEM parent, HTREEITEM prev, Held* prepared = nullptr);
    // Takes out the item with its subtree; null or TVI_ROOT takes out every row.
    Erased Erase(HTREEITEM item);
    // Room for this many rows more, made at once rather than by growing.
    void Reserve(size_t more);
    // Relinks the children of parent (null: top level) in this order.
    void Reorder(HTREEITEM parent, const std::vector<HTREEITEM>& children);

    // Queries (user-interface thread).
    Node* Find(HTREEITEM item);
    const Node* Find(HTREEITEM item) const;
    bool Contains(HTREEITEM item) const { return item && nodes_.count(item) != 0; }
    // Whether the handle still names the row that had this ID.
    bool IsRow(HTREEITEM item, UINT id) const;
    UINT IdOf(HTREEITEM item) const;
    // The item data the control holds for the row: its record, unless set otherwise.
    LPARAM Param(HTREEITEM item) const;
    void SetParam(HTREEITEM item, LPARAM value);
    size_t Size() const { return nodes_.size(); }
    HTREEITEM First() const { return top_.first; }
    HTREEITEM Last() const { return top_.last; }  // the last top-level row
    // The first and last child of a row (null: of the top level); null when it has none.
    HTREEITEM FirstChild(HTREEITEM parent) const;
    HTREEITEM LastChild(HTREEITEM parent) const;
    // The control's next and previous visible items (children of collapsed rows are skipped).
    HTREEITEM NextVisible(HTREEITEM item) const;
    HTREEITEM PrevVisible(HTREEITEM item) const;
    int Depth(HTREEITEM item) const;
    // Visits every item in pre-order with its node and depth.
    template <typename Fn>
    void ForEachPreOrder(Fn&& fn) const;
    // The item and every item below it, depth first.
    void CollectSubtree(HTREEITEM item, std::vector<HTREEITEM>& items) const;

    // Any thread: fn(record or null) with the lock held shared.
    template <typename Fn>
    auto WithRecord(HTREEITEM item, Fn&& fn) const;

private:
    struct Children {
        HTREEITEM first = nullptr;
        HTREEITEM last = nullptr;
    };
    // A parent's children, made when it has none yet (null: the top level).
    Children& ChildrenOf(HTREEITEM parent) { return parent ? children_[parent] : top_; }
    // Null for a row without children.
    const Children* FindChildren(HTREEITEM parent) const;
    // After its children changed: drops the entry of a parent left without any.
    void ChildrenChanged(HTREEITEM parent);
    void Unlink(Node& node);

    mutable base::SrwLock lock_;
    Storage nodes_;
    // Item data other than the row's record (rows the tree did not insert, or data set since):
    // few, so kept apart from the nodes.
    std::unordered_map<HTREEITEM, LPARAM> params_;
    Children top_;
    std::unordered_map<HTREEITEM, Children> children_;  // rows that have children
    UINT nextId_ = 1;
};

template <typename Fn>
void CTreeRows::ForEachPreOrder(Fn&& fn) const {
    // One look-up a row: the climb back up starts from the node just visited.
    HTREEITEM item = top_.first;
    const Node* node = item ? &nodes_.at(item) : nullptr;
    int depth = 0;
    while (node) {
        fn(item, *node, depth);
        if (node->hasChildren) {
            item = children_.at(item).first;
            node = &nodes_.at(item);
            ++depth;
            continue;
        }
        while (node) {
            if (node->next) {
                item = node->next;
                node = &nodes_.at(item);
                break;
            }
            item = node->parent;
            node = item ? &nodes_.at(item) : nullptr;
            --depth;
        }
    }
}

template <typename Fn>
auto CTreeRows::WithRecord(HTREEITEM item, Fn&& fn) const {
    std::shared_lock hold(lock_);
    auto it = item ? nodes_.find(item) : nodes_.end();
    return fn(it == nodes_.end() || !it->second.hasRecord ? nullptr : &it->second.record);
}
