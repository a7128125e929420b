#pragma once
// The stress test's reference model of the playlist: a plain tree of folder and file entries in
// the host's list order, with the operations the view offers, applied as their rules say.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace stress {

struct Node {
    bool folder = false;
    std::string path;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;  // folders only
};

using Forest = std::vector<std::unique_ptr<Node>>;

// One row as the view should show it.
struct ModelRow {
    int depth = 0;
    bool folder = false;
    std::string path;
    Node* node = nullptr;
};

class ListModel {
public:
    ListModel();

    void Clear();
    // Copies of the trees, at the end of the top level.
    void Append(const Forest& trees);
    void Replace(const Forest& trees);
    // Folder view (0): every entry in pre-order with its depth; file view (1): the files.
    std::vector<ModelRow> Rows(int viewMode) const;
    std::vector<const Node*> Files() const;
    size_t EntryCount() const;
    // What a saved .mvl brings back: the files with the folders around them (a folder with no
    // file below it is not written).
    Forest Saved() const;

    // The removal of the selected rows (a folder goes with everything below it).
    void Remove(const std::vector<Node*>& selected);
    // Keeps only the selected rows and the contents of selected folders; a kept entry whose
    // folder goes becomes top level. The order within each folder is the host's to choose.
    void KeepOnly(const std::vector<Node*>& selected);
    // The selected rows, in visible order, moved above (mark 1) or below (mark 3) a file row
    // that is neither selected nor below a selected folder. In file view the moved files take
    // the folder of the entry they follow (the top level at the very front).
    void Move(const std::vector<Node*>& selected, Node* target, int mark, int viewMode);
    // The later entries of a file path listed more than once (ignoring case) go, and each folder
    // that had files below it and is left with none.
    void RemoveDuplicates();
    // Each folder's entries (and the top level) ordered by file name (key 0) or full path (key 3).
    void Sort(int key);

    // Whether the forest holds the same entries under the same folders, whatever their order.
    static bool SameUpToOrder(const Forest& a, const Forest& b);
    const Forest& Top() const { return root_.children; }
    // Builds a forest from folder view rows (depth, kind, path).
    static Forest FromRows(const std::vector<ModelRow>& rows);

    static std::unique_ptr<Node> Copy(const Node& node, Node* parent);

private:
    static void Preorder(const Node& node, int depth, std::vector<ModelRow>& rows, int viewMode);
    static std::string Canonical(const Node& node);
    std::unique_ptr<Node> Detach(Node* node);

    Node root_;
};

}  // namespace stress
