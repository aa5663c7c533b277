#pragma once

#include <QAbstractItemModel>

#include "core/structure/structure_document.h"

namespace tessaro::ui {

// The document's tree as a Qt model, one column ("Structure_15"). It follows the core tree
// through the observer interface, so edits never rebuild the view.
class StructureTreeModel : public QAbstractItemModel, public StructureObserver {
    Q_OBJECT

public:
    StructureTreeModel(StructureDocument& document, QString header, QObject* parent = nullptr);
    ~StructureTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    StructureNode* NodeOf(const QModelIndex& index) const;
    // The node's index; a node deeper than the view shows is represented by its deepest shown
    // ancestor.
    QModelIndex IndexOf(const StructureNode* node) const;

    // Qt's tree view lays out expanded levels recursively, so a file holding a chain thousands
    // of levels deep would overflow the stack. Editing stops at level 10; the view shows this
    // many levels, and everything below them stays in the document (saved, judged, exported,
    // and shown in the result table of the deepest shown item with SUB Items).
    static constexpr int kDeepestShownLevel = tessaro::kDeepestShownLevel;

    // The state image that marks attachments, drawn beside the type image.
    static constexpr int kStateImageRole = Qt::UserRole + 1;
    // The item's verdict code, as its tree icon shows it.
    static constexpr int kVerdictRole = Qt::UserRole + 2;
    // 1 or 7 when a measurement below the item was judged worse than the item; else 5.
    static constexpr int kBranchMarkRole = Qt::UserRole + 3;

private:
    void ItemAboutToBeInserted(const StructureNode& parent, size_t index) override;
    void ItemInserted(const StructureNode& parent, size_t index) override;
    void ItemAboutToBeRemoved(const StructureNode& parent, size_t index) override;
    void ItemRemoved(const StructureNode& parent, size_t index) override;
    void ItemAboutToBeMoved(const StructureNode& item, const StructureNode& newParent,
                            size_t newIndex) override;
    void ItemMoved(const StructureNode& item) override;
    void ItemChanged(const StructureNode& item) override;
    void TreeAboutToBeReset() override;
    void TreeReset() override;

    static bool ChildrenShown(const StructureNode& node) {
        return node.Level() < kDeepestShownLevel;
    }

    StructureDocument& document_;
    QString header_;
    bool moveStarted_ = false;
    bool insertHidden_ = false;
    bool removeHidden_ = false;
};

}  // namespace tessaro::ui
