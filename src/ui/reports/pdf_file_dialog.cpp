/*
 * Asks for a save path for a report as PDF.
 */
#include "ui/reports/pdf_file_dialog.h"

#include <QFileDialog>

#include "ui/app_context.h"

namespace tessaro::ui {

QString AskPdfPath(QWidget* parent, const AppContext& context) {
    QString path = QFileDialog::getSaveFileName(parent, context.Text("PrevSavePdf_20"), QString(),
                                                context.Text("PrevPdfFilter_30"));
    // "report" becomes "report.pdf", and "Out.PDF" is kept as it is. An empty (cancelled) path
    // stays empty.
    if (!path.isEmpty() && !path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
    return path;
}

}  // namespace tessaro::ui
