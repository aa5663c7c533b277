/*
 * Builds a rich-text label that lists three first steps, each as a translated menu path beside a
 * description, and keeps the label centred in the document area's viewport. The label is a child
 * of the viewport and filters the viewport's events, so every resize centres it again.
 */
#include "ui/start_hint.h"

#include <QEvent>
#include <QMdiArea>

#include "ui/app_context.h"

namespace tessaro::ui {
namespace {

// Removes accelerator ampersands and trailing dots from the menu caption, so "&Open..." reads as
// "Open".
QString MenuText(const AppContext& context, std::string_view key) {
    QString text = context.Text(key);
    text.remove('&');
    while (text.endsWith('.'))
        text.chop(1);
    return text.trimmed();
}

}  // namespace

QString StartHint::MenuPath(const AppContext& context, std::string_view menuKey,
                            std::string_view commandKey) {
    return MenuText(context, menuKey) + QString::fromUtf8(" \u203A ") +
           MenuText(context, commandKey);
}

StartHint::StartHint(const AppContext& context, QMdiArea* area) : QLabel(area->viewport()) {
    setObjectName("StartHint");
    struct Step {
        std::string_view menu, command, what;
    };
    const Step steps[] = {
        {"mmFile_15", "mmFileOpen_15", "labStartOpen_50"},
        {"mmStructure_15", "mmStructNew_15", "labStartNew_50"},
        {"mmInstrument_15", "mmInstrDwnLoad_15", "labStartDownload_50"},
    };
    // Every translated text is HTML-escaped before it goes into the markup, so a caption holding <
    // or & keeps the table intact.
    QString html = "<p style='font-size:13pt'><b>" +
                   context.Text("msgStartHint_50").toHtmlEscaped() +
                   "</b></p><table cellspacing='6'>";
    for (const Step& step : steps) {
        html += "<tr><td><b>" + MenuPath(context, step.menu, step.command).toHtmlEscaped() +
                "</b></td><td>" + context.Text(step.what).toHtmlEscaped() + "</td></tr>";
    }
    setText(html + "</table>");
    setTextFormat(Qt::RichText);
    setMargin(18);
    setAutoFillBackground(true);
    setStyleSheet("QLabel#StartHint { background: palette(base); border-radius: 8px; }");
    area->viewport()->installEventFilter(this);
    Center();
}

bool StartHint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) Center();
    return QLabel::eventFilter(watched, event);
}

void StartHint::Center() {
    // The size is refreshed first, because centring needs the label's final width and height.
    adjustSize();
    const QSize area = parentWidget()->size();
    // Clamping at 0 keeps the top-left corner visible when the viewport is smaller than the label;
    // e.g. a 300-wide label in a 200-wide viewport sits at x = 0 rather than -50.
    move(std::max(0, (area.width() - width()) / 2), std::max(0, (area.height() - height()) / 2));
}

}  // namespace tessaro::ui
