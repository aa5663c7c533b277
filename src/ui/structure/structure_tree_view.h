#pragma once

#include <QTreeView>
#include <functional>

namespace tessaro {
class StructureDocument;
class StructureNode;
}  // namespace tessaro

namespace tessaro::ui {

class TfrmChildForm;

// The tree of a document window. Drags go between the trees of all open documents; whether a
// drop is accepted and what it does is the core's DragOver and DragDrop.
class StructureTreeView : public QTreeView {
    Q_OBJECT

public:
    using DocumentFinder = std::function<TfrmChildForm*(int serial)>;
    StructureTreeView(TfrmChildForm& owner, DocumentFinder findDocument, QWidget* parent = nullptr);

    void SetMoveMode(bool down);
    static constexpr const char* kMimeType = "application/x-tessaro-structure-item";

signals:
    void DropFinished(bool succeeded, QString messageKey);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct DragSource {
        TfrmChildForm* document = nullptr;
        StructureNode* item = nullptr;
    };
    DragSource SourceOf(const QMimeData* mime) const;
    StructureNode* TargetAt(const QPoint& position) const;

    TfrmChildForm& owner_;
    DocumentFinder findDocument_;
    bool moveMode_ = false;
};

}  // namespace tessaro::ui
