/*
 * Exposes the structure document's node tree as a one-column Qt item model whose internal pointers
 * are the StructureNode objects themselves. The root is the only top-level row. Children are
 * listed only for nodes above kDeepestShownLevel, and IndexOf maps deeper nodes to their deepest
 * shown ancestor. The model observes the document for its whole lifetime and turns each pair of
 * before and after notifications into the matching Qt begin and end calls, keeping flags that
 * record whether the begin was issued.
 */
#include "ui/structure/structure_tree_model.h"

#include <QFont>

#include "core/results/document_pass.h"
#include "core/structure/item_types.h"
#include "ui/icons.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

StructureTreeModel::StructureTreeModel(StructureDocument& document, QString header, QObject* parent)
    : QAbstractItemModel(parent), document_(document), header_(std::move(header)) {
    // Removed again in the destructor, so the document never calls into a destroyed model.
    document_.AddObserver(this);
}

StructureTreeModel::~StructureTreeModel() {
    document_.RemoveObserver(this);
}

StructureNode* StructureTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<StructureNode*>(index.internalPointer()) : nullptr;
}

QModelIndex StructureTreeModel::IndexOf(const StructureNode* node) const {
    if (!node) return {};
    // Climbs to the deepest shown level; e.g. if the limit were 3, a level-5 node would climb two
    // parents and report its level-3 ancestor.
    for (int level = node->Level(); level > kDeepestShownLevel; --level)
        node = node->Parent();
    // The root has no parent and is row 0 of the invisible top.
    const int row = node->Parent() ? static_cast<int>(node->IndexInParent()) : 0;
    return createIndex(row, 0, const_cast<StructureNode*>(node));
}

QModelIndex StructureTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        return (row == 0 && document_.Root()) ? createIndex(0, 0, document_.Root()) : QModelIndex();
    }
    StructureNode* node = NodeOf(parent);
    // Children of nodes at the deepest shown level are never indexed, matching the 0 that rowCount
    // gives for them.
    if (static_cast<size_t>(row) >= node->ChildCount() || !ChildrenShown(*node)) return {};
    return createIndex(row, 0, &node->Child(static_cast<size_t>(row)));
}

QModelIndex StructureTreeModel::parent(const QModelIndex& child) const {
    const StructureNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int StructureTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return document_.Root() ? 1 : 0;
    const StructureNode* node = NodeOf(parent);
    return ChildrenShown(*node) ? static_cast<int>(node->ChildCount()) : 0;
}

int StructureTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant StructureTreeModel::data(const QModelIndex& index, int role) const {
    const StructureNode* node = NodeOf(index);
    if (!node) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return FromBytes(node->IsRoot() ? document_.RootText() : node->Text());
        case Qt::DecorationRole:
            if (node->IsRoot()) return {};
            // The icon combines the shown image type, the attachment state, the verdict and the
            // branch mark; the root has none.
            return ItemTreeIcon(ShownImageType(node->data.Type, node->data.Rare().GraphString),
                                node->stateImage == kStateImageHasAttachments, node->data.Verdict,
                                results::BranchMark(*node));
        case kVerdictRole:
            return node->data.Verdict;
        case kBranchMarkRole:
            return results::BranchMark(*node);
        case kStateImageRole:
            return node->stateImage;
        case Qt::ToolTipRole:
            return node->IsRoot() ? QVariant() : QVariant(FromBytes(node->Text()));
        default:
            return {};
    }
}

QVariant StructureTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return header_;
    return {};
}

Qt::ItemFlags StructureTreeModel::flags(const QModelIndex& index) const {
    // The invisible top accepts drops; every real row can be dragged and dropped on.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void StructureTreeModel::ItemAboutToBeInserted(const StructureNode& parent, size_t index) {
    // An insert under a parent whose children are hidden changes no model rows, so no begin is
    // issued, and the flag tells ItemInserted to skip the end.
    insertHidden_ = !ChildrenShown(parent);
    if (!insertHidden_)
        beginInsertRows(IndexOf(&parent), static_cast<int>(index), static_cast<int>(index));
}

void StructureTreeModel::ItemInserted(const StructureNode&, size_t) {
    if (!insertHidden_) endInsertRows();
}

void StructureTreeModel::ItemAboutToBeRemoved(const StructureNode& parent, size_t index) {
    removeHidden_ = !ChildrenShown(parent);
    if (!removeHidden_)
        beginRemoveRows(IndexOf(&parent), static_cast<int>(index), static_cast<int>(index));
}

void StructureTreeModel::ItemRemoved(const StructureNode&, size_t) {
    if (!removeHidden_) endRemoveRows();
}

void StructureTreeModel::ItemAboutToBeMoved(const StructureNode& item,
                                            const StructureNode& newParent, size_t newIndex) {
    moveStarted_ = false;
    // A move is reported as a row move only when both parents show children and Qt accepts it;
    // otherwise the whole model is reset.
    if (ChildrenShown(*item.Parent()) && ChildrenShown(newParent)) {
        const QModelIndex sourceParent = IndexOf(item.Parent());
        const int row = static_cast<int>(item.IndexInParent());
        // Qt counts the destination row in the old shape of the destination parent.
        int destination = static_cast<int>(newIndex);
        // E.g. moving row 1 to new index 3 under the same parent gives destination 4, since Qt
        // counts the source row as still present.
        if (item.Parent() == &newParent && destination > row) ++destination;
        moveStarted_ = beginMoveRows(sourceParent, row, row, IndexOf(&newParent), destination);
    }
    if (!moveStarted_) beginResetModel();
}

void StructureTreeModel::ItemMoved(const StructureNode&) {
    if (moveStarted_) {
        endMoveRows();
    } else {
        endResetModel();
    }
}

void StructureTreeModel::ItemChanged(const StructureNode& item) {
    const QModelIndex index = IndexOf(&item);
    // A node below the shown levels refreshes the row of its shown ancestor.
    emit dataChanged(index, index);
}

void StructureTreeModel::TreeAboutToBeReset() {
    beginResetModel();
}

void StructureTreeModel::TreeReset() {
    endResetModel();
}

}  // namespace tessaro::ui
