/*
 * A tree view for one document window that drags its selected item as a custom MIME payload of the
 * owner's Serial() and the item ID, and accepts such drops from this window or another. On a drop
 * it finds the source window through findDocument_, checks that the window still has that item
 * selected, and passes the move to DragDropWithUndo. It reports the outcome through DropFinished.
 * SetMoveMode chooses between reordering and moving into the target, and the drop indicator's
 * colour shows the mode. Enter, F2 and Del lead to renaming and deleting through the owner window.
 */
#include "ui/structure/structure_tree_view.h"

#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "core/structure/tree_editing.h"
#include "core/structure/undoable_edits.h"
#include "ui/document_window.h"
#include "ui/icons.h"
#include "ui/structure/structure_tree_model.h"

namespace tessaro::ui {

StructureTreeView::StructureTreeView(TfrmChildForm& owner, DocumentFinder findDocument,
                                     QWidget* parent)
    : QTreeView(parent), owner_(owner), findDocument_(std::move(findDocument)) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setIndentation(25);
    setIconSize(kTreeIconSize);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    // Starts in the into-item mode, which also sets the style sheet.
    SetMoveMode(false);
}

void StructureTreeView::SetMoveMode(bool down) {
    moveMode_ = down;
    // The drop indicator shows the mode: blue while items are reordered, green while they are
    // moved into another item.
    const QString colour = down ? "#1565c0" : "#2e7d32";
    setStyleSheet(QString("QTreeView { show-decoration-selected: 1; }"
                          "QTreeView::drop-indicator { border: 2px solid %1; }")
                      .arg(colour));
}

void StructureTreeView::startDrag(Qt::DropActions) {
    StructureNode* item = owner_.SelectedNode();
    if (!item || item->IsRoot()) return;
    auto* mime = new QMimeData;
    mime->setData(kMimeType,
                  QByteArray::number(owner_.Serial()) + ":" + QByteArray::number(item->data.ID));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(
        model()->data(currentIndex(), Qt::DecorationRole).value<QIcon>().pixmap(20, 20));
    // The drop side sets IgnoreAction and carries out the move itself, so the result of exec is
    // not used here.
    drag->exec(Qt::MoveAction);
}

StructureTreeView::DragSource StructureTreeView::SourceOf(const QMimeData* mime) const {
    if (!mime || !mime->hasFormat(kMimeType)) return {};
    const QList<QByteArray> parts = mime->data(kMimeType).split(':');
    if (parts.size() != 2) return {};
    TfrmChildForm* document = findDocument_(parts[0].toInt());
    if (!document) return {};
    // The dragged item is the source tree's selected item.
    StructureNode* item = document->SelectedNode();
    // A payload whose ID no longer matches the source's selection is refused.
    if (!item || item->data.ID != parts[1].toInt()) return {};
    return {document, item};
}

StructureNode* StructureTreeView::TargetAt(const QPoint& position) const {
    return owner_.TreeModel()->NodeOf(indexAt(position));
}

void StructureTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (SourceOf(event->mimeData()).document) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void StructureTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // The base call runs first for auto-scroll and the drop indicator; the accept or ignore
    // decided below overrides its verdict.
    QTreeView::dragMoveEvent(event);
    const DragSource source = SourceOf(event->mimeData());
    StructureNode* target = TargetAt(event->position().toPoint());
    if (!source.document || !target) {
        event->ignore();
        return;
    }
    const DragRequest request{source.document->Document(), *source.item, owner_.Document(), target,
                              moveMode_};
    // DragOver decides, for the current mode, whether this source item may go onto this target.
    if (DragOver(request)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void StructureTreeView::dropEvent(QDropEvent* event) {
    const DragSource source = SourceOf(event->mimeData());
    StructureNode* target = TargetAt(event->position().toPoint());
    // The drop is accepted as IgnoreAction, so Qt removes no source row itself; the model learns
    // of the change from the document.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A read-only document neither gives an item away nor takes one in.
    if (!source.document || !target || source.document->IsReadOnly() || owner_.IsReadOnly()) return;
    const DragRequest request{source.document->Document(), *source.item, owner_.Document(), target,
                              moveMode_};
    const EditResult result = DragDropWithUndo(request);
    emit DropFinished(result.Succeeded(),
                      QString::fromLatin1(result.MessageKey().data(),
                                          static_cast<qsizetype>(result.MessageKey().size())));
    // Selects the resulting item, which may now be in this document after a move from another
    // window.
    if (result.Succeeded() && result.item) {
        owner_.SelectNode(result.item);
    }
}

void StructureTreeView::keyPressEvent(QKeyEvent* event) {
    // Enter moves on to the name box, where the user renames the item.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        owner_.NameBox()->isEnabled()) {
        owner_.NameBox()->setFocus();
        return;
    }
    // Del works like the tree popup's Delete Item: on any item but the root, after the question.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        const StructureNode* node = owner_.SelectedNode();
        // Del on the root or with no selection is consumed without effect.
        if (node && !node->IsRoot()) owner_.DeleteSelectedItem();
        return;
    }
    // F2 renames: the name box, its text ready to be replaced.
    if (event->key() == Qt::Key_F2 && owner_.NameBox()->isEnabled()) {
        owner_.NameBox()->setFocus();
        owner_.NameBox()->lineEdit()->selectAll();
        return;
    }
    QTreeView::keyPressEvent(event);
}

}  // namespace tessaro::ui
