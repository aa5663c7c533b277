// Times what a user waits for with a whole-site document in the desktop program: the open
// command until the first screen of the result table is painted, then selecting the root with
// "SUB Items" until the table is painted again. Runs offscreen:
//   QT_QPA_PLATFORM=offscreen open_site_timing FILE.TSR
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/document_memory.h"
#include "ui/app_context.h"
#include "ui/document_window.h"
#include "ui/main_window.h"
#include "ui/message_service.h"
#include "ui/results/result_grid.h"
#include "ui/results/result_panel.h"

namespace {

// Message boxes would wait for a click; the timing run only notes them.
class NotingMessages : public tessaro::ui::MessageService {
public:
    void Information(const QString& caption, const QString& text) override {
        std::fprintf(stderr, "message: %s: %s\n", qPrintable(caption), qPrintable(text));
    }
    tessaro::Answer Question(const QString& caption, const QString& text, bool) override {
        std::fprintf(stderr, "question (answered No): %s: %s\n", qPrintable(caption),
                     qPrintable(text));
        return tessaro::Answer::No;
    }
    int Choose(const QString& caption, const QString& text, const QStringList&) override {
        std::fprintf(stderr, "choice (cancelled): %s: %s\n", qPrintable(caption),
                     qPrintable(text));
        return -1;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // As the desktop program starts.
    tessaro::platform::UseHugePagesForDocuments();
    if (argc != 2) {
        std::fprintf(stderr, "usage: open_site_timing FILE.TSR\n");
        return 2;
    }
    QApplication application(argc, argv);
    auto context = tessaro::ui::CreateAppContext();
    NotingMessages messages;
    tessaro::ui::TfrmMainForm window(*context, messages);
    if (!window.StartUp()) return 1;
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    tessaro::ui::TfrmChildForm* document = window.OpenDocument(QString::fromLocal8Bit(argv[1]));
    if (document == nullptr) return 1;
    QApplication::processEvents();
    document->Results()->grab();  // paints what is on screen
    const qint64 open = clock.elapsed();

    // From a single measurement to the whole site.
    const tessaro::StructureNode* leaf = document->Document().Root();
    while (leaf->ChildCount() > 0)
        leaf = &leaf->Child(0);
    document->Results()->SetSubItems(true);
    document->SelectNode(leaf);
    QApplication::processEvents();
    document->Results()->grab();
    clock.restart();
    document->SelectNode(document->Document().Root());
    QApplication::processEvents();
    document->Results()->grab();
    const qint64 select = clock.elapsed();

    clock.restart();
    QScrollBar* scrollBar = document->Results()->Grid()->verticalScrollBar();
    for (int page = 0; page < 20; ++page) {
        scrollBar->setValue(scrollBar->value() + scrollBar->pageStep());
        document->Results()->grab();
    }
    const qint64 scroll = clock.elapsed();

    std::printf("open to first table screen: %lld ms\n", static_cast<long long>(open));
    std::printf("root with SUB Items: %lld ms (%d rows)\n", static_cast<long long>(select),
                document->Results()->Table().RowCount());
    std::printf("20 pages down, each painted: %lld ms\n", static_cast<long long>(scroll));
    document->Document().modified = false;
    return 0;
}
