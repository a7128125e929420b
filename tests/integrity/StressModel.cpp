/*
 * Holds a tree of entries under a hidden root and applies list edits to it as plain pointer
 * surgery. Each node owns its children and points back to its parent, so an edit that moves a node
 * must set both links. Forests are deep-copied on the way in, and Rows flattens the tree into rows
 * that carry pointers to the live nodes. Callers hand those pointers back to Remove, KeepOnly and
 * Move. Clear, Replace and KeepOnly destroy the old nodes, so rows taken before them must not be
 * used afterwards; Move and Sort keep the nodes and only relocate them.
 */
#include "StressModel.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "base/Text.h"

namespace stress {

// The root is never a row itself; its null parent is what ends the upward walks.
ListModel::ListModel() { root_.folder = true; }

void ListModel::Clear() { root_.children.clear(); }

std::unique_ptr<Node> ListModel::Copy(const Node& node, Node* parent) {
    auto copy = std::make_unique<Node>();
    copy->folder = node.folder;
    copy->path = node.path;
    copy->parent = parent;
    // Children get the new node as parent, so the copy holds no pointer into the source tree.
    for (const auto& child : node.children) copy->children.push_back(Copy(*child, copy.get()));
    return copy;
}

void ListModel::Append(const Forest& trees) {
    for (const auto& tree : trees) root_.children.push_back(Copy(*tree, &root_));
}

void ListModel::Replace(const Forest& trees) {
    Forest copies;
    // The copies are complete before the swap, so the old entries are still intact while the trees
    // are read.
    for (const auto& tree : trees) copies.push_back(Copy(*tree, &root_));
    root_.children.swap(copies);
}

void ListModel::Preorder(const Node& node, int depth, std::vector<ModelRow>& rows, int viewMode) {
    for (const auto& child : node.children) {
        if (!child->folder || viewMode == 0)
            rows.push_back(ModelRow{viewMode == 0 ? depth : 0, child->folder, child->path, child.get()});
        // The walk goes into folders in file view too, where the folder has no row of its own but
        // its files do.
        Preorder(*child, depth + 1, rows, viewMode);
    }
}

std::vector<ModelRow> ListModel::Rows(int viewMode) const {
    std::vector<ModelRow> rows;
    Preorder(root_, 0, rows, viewMode);
    return rows;
}

std::vector<const Node*> ListModel::Files() const {
    std::vector<const Node*> files;
    for (const ModelRow& row : Rows(1)) files.push_back(row.node);
    return files;
}

size_t ListModel::EntryCount() const { return Rows(0).size(); }

namespace {

// A copy without the folders that hold no file.
std::unique_ptr<Node> Pruned(const Node& node, Node* parent) {
    if (!node.folder) return ListModel::Copy(node, parent);
    auto copy = std::make_unique<Node>();
    copy->folder = true;
    copy->path = node.path;
    copy->parent = parent;
    for (const auto& child : node.children)
        if (auto kept = Pruned(*child, copy.get())) copy->children.push_back(std::move(kept));
    // Children are pruned first, so a folder that holds only empty folders ends up empty and
    // yields null as well.
    return copy->children.empty() ? nullptr : std::move(copy);
}

bool Below(const Node* node, const std::set<const Node*>& folders) {
    // Starts at the parent, so a chosen node does not count as being below itself.
    for (const Node* up = node->parent; up; up = up->parent)
        if (folders.count(up)) return true;
    return false;
}

}  // namespace

Forest ListModel::Saved() const {
    Forest saved;
    for (const auto& child : root_.children)
        if (auto kept = Pruned(*child, nullptr)) saved.push_back(std::move(kept));
    return saved;
}

// The node must hang below the root, since its parent is dereferenced and the search result is
// used unchecked. The detached node keeps its old parent pointer until the caller sets a new one.
std::unique_ptr<Node> ListModel::Detach(Node* node) {
    auto& siblings = node->parent->children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& child) { return child.get() == node; });
    std::unique_ptr<Node> detached = std::move(*it);
    siblings.erase(it);
    return detached;
}

void ListModel::Remove(const std::vector<Node*>& selected) {
    const std::set<const Node*> chosen(selected.begin(), selected.end());
    for (Node* node : selected)
        if (!Below(node, chosen)) Detach(node);
}

void ListModel::RemoveDuplicates() {
    std::set<std::string> seen;
    std::set<const Node*> going;
    std::vector<Node*> doomed;
    for (const ModelRow& row : Rows(0)) {
        if (row.folder) continue;
        std::string key = row.path;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The first entry in pre-order claims the key and stays; every later one with the same key
        // is doomed.
        if (!seen.insert(key).second) {
            going.insert(row.node);
            doomed.push_back(row.node);
        }
    }
    // Files below each folder, and how many of them go.
    std::map<const Node*, std::pair<int, int>> counts;
    for (const ModelRow& row : Rows(0)) {
        if (row.folder) continue;
        // A file counts for each folder above it, not just the nearest, so outer folders are
        // judged by everything below them.
        for (const Node* up = row.node->parent; up && up != &root_; up = up->parent) {
            ++counts[up].first;
            if (going.count(row.node)) ++counts[up].second;
        }
    }
    // A folder with 3 files of which 3 go is doomed too; with 2 of 3 it stays. One that had no
    // files to begin with counts 0 and stays.
    for (const ModelRow& row : Rows(0))
        if (row.folder && counts[row.node].first > 0 && counts[row.node].first == counts[row.node].second)
            doomed.push_back(row.node);
    Remove(doomed);
}

void ListModel::KeepOnly(const std::vector<Node*>& selected) {
    std::set<const Node*> kept;
    std::vector<Node*> pending(selected.begin(), selected.end());
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        // An entry reached twice, by its own selection and through its folder, is expanded once.
        if (!kept.insert(node).second) continue;
        for (const auto& child : node->children) pending.push_back(child.get());
    }
    // Every kept entry in pre-order, then each under its folder when that is kept too.
    std::vector<ModelRow> rows = Rows(0);
    std::vector<std::unique_ptr<Node>> copies;
    std::vector<const Node*> originals;
    for (const ModelRow& row : rows) {
        if (!kept.count(row.node)) continue;
        auto copy = std::make_unique<Node>();
        copy->folder = row.node->folder;
        copy->path = row.node->path;
        originals.push_back(row.node);
        copies.push_back(std::move(copy));
    }
    Forest top;
    std::vector<Node*> placed(copies.size(), nullptr);
    // The raw pointers stay good when ownership moves out of copies below, because the nodes
    // themselves do not move.
    for (size_t i = 0; i < copies.size(); ++i) placed[i] = copies[i].get();
    for (size_t i = 0; i < copies.size(); ++i) {
        const Node* originalParent = originals[i]->parent;
        Node* newParent = &root_;
        // Pre-order puts a folder before its contents, so a kept parent is found among the earlier
        // entries. Without one, the entry goes to the top level.
        for (size_t j = 0; j < i; ++j)
            if (originals[j] == originalParent) newParent = placed[j];
        copies[i]->parent = newParent;
        if (newParent == &root_)
            top.push_back(std::move(copies[i]));
        else
            newParent->children.push_back(std::move(copies[i]));
    }
    root_.children.swap(top);
}

void ListModel::Move(const std::vector<Node*>& selected, Node* target, int mark, int viewMode) {
    const std::set<const Node*> chosen(selected.begin(), selected.end());
    std::vector<Node*> tops;
    // What lies below a selected folder travels with it and must not be moved separately.
    for (Node* node : selected)
        if (!Below(node, chosen) && (viewMode == 0 || !node->folder)) tops.push_back(node);
    auto insertAfter = [&](std::unique_ptr<Node> moved, Node* level, Node* anchor) {
        moved->parent = level;
        auto& siblings = level->children;
        auto at = siblings.begin();
        // The anchor must be a child of this level; with no anchor the node goes to the front.
        if (anchor) at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == anchor; }) + 1;
        siblings.insert(at, std::move(moved));
    };
    if (viewMode == 0) {
        // Into the target's folder, just above or below it, in visible order.
        Node* level = target->parent;
        Node* anchor = nullptr;
        for (Node* node : tops) {
            // Positions are looked up after detaching, since taking a node from the same level
            // shifts its siblings. With a, b, c, d and a and c moved above d, the steps give b, c,
            // a, d and then b, a, c, d.
            std::unique_ptr<Node> moved = Detach(node);
            if (!anchor && mark == 1) {
                auto& siblings = level->children;
                auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == target; });
                moved->parent = level;
                anchor = moved.get();
                siblings.insert(at, std::move(moved));
                continue;
            }
            Node* after = anchor ? anchor : target;
            anchor = moved.get();
            insertAfter(std::move(moved), level, after);
        }
        return;
    }
    // File view: the rows are the files in list order. Each moved file goes just after the row
    // before it (at first the row before the drop position, which may be a moved one itself) and
    // into that row's folder; at the very front, to the top level.
    Node* anchor = target;
    if (mark == 1) {
        const std::vector<ModelRow> files = Rows(1);
        anchor = nullptr;
        // Above the first file there is no row before the target, so the anchor stays null.
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].node == target) anchor = i ? files[i - 1].node : nullptr;
    }
    for (Node* node : tops) {
        if (node == anchor) continue;  // it stays where it is, and the next ones follow it
        std::unique_ptr<Node> moved = Detach(node);
        // The folder is read from the anchor on each pass. With a, b, c, t and a and c moved above
        // t, the anchor is c at first: a goes after c, then c after a, giving b, a, c, t.
        Node* level = anchor ? anchor->parent : &root_;
        Node* placed = moved.get();
        insertAfter(std::move(moved), level, anchor);
        anchor = placed;
    }
}

namespace {

void SortLevel(Node& node, int key) {
    auto text = [key](const Node& entry) {
        return key == 0 ? std::string(base::FileNamePart(entry.path)) : entry.path;
    };
    // Stable, so entries with equal text, ignoring case, keep their order. Folders and files are
    // compared together, not grouped.
    std::stable_sort(node.children.begin(), node.children.end(), [&](const auto& a, const auto& b) {
        return ::lstrcmpiA(text(*a).c_str(), text(*b).c_str()) < 0;
    });
    for (auto& child : node.children) SortLevel(*child, key);
}

}  // namespace

void ListModel::Sort(int key) { SortLevel(root_, key); }

std::string ListModel::Canonical(const Node& node) {
    std::vector<std::string> parts;
    for (const auto& child : node.children) parts.push_back(Canonical(*child));
    // Sorting the children's texts removes their order but keeps repeats, so a file listed twice
    // differs from one listed once. Folder d with b and a gives D:d{F:a{},F:b{},}.
    std::sort(parts.begin(), parts.end());
    std::string text = (node.folder ? "D:" : "F:") + node.path + "{";
    for (const std::string& part : parts) text += part + ",";
    return text + "}";
}

bool ListModel::SameUpToOrder(const Forest& a, const Forest& b) {
    // Both forests go under a nameless folder, so the order of the top level is ignored as well.
    Node left, right;
    left.folder = right.folder = true;
    for (const auto& tree : a) left.children.push_back(Copy(*tree, &left));
    for (const auto& tree : b) right.children.push_back(Copy(*tree, &right));
    return Canonical(left) == Canonical(right);
}

Forest ListModel::FromRows(const std::vector<ModelRow>& rows) {
    Forest top;
    std::vector<Node*> open;  // the folder at each depth
    for (const ModelRow& row : rows) {
        auto node = std::make_unique<Node>();
        node->folder = row.folder;
        node->path = row.path;
        Node* raw = node.get();
        if (row.depth > 0 && static_cast<size_t>(row.depth) <= open.size()) {
            Node* parent = open[static_cast<size_t>(row.depth) - 1];
            node->parent = parent;
            parent->children.push_back(std::move(node));
        } else {
            top.push_back(std::move(node));
        }
        // Drops the entries at this depth and deeper, which can have no more children. For depths
        // 0, 1, 1 the third row cuts the list back to the first, its parent.
        open.resize(static_cast<size_t>(row.depth));
        open.push_back(raw);
    }
    return top;
}

}  // namespace stress
