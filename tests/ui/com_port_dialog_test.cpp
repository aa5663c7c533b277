#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "core/common/clock.h"
#include "core/common/file_io.h"
#include "shell_fixture.h"
#include "simulated_instrument.h"
#include "ui/link/com_port_dialog.h"

namespace tessaro::ui {
namespace {

// Esc and the title bar's close during a search stop it as "Cancel AF" does; the dialog stays,
// so the main window cannot start a transfer on the port the search is using.
TEST_F(ShellTest, EscOrCloseDuringAutoFindCancelTheSearchAndKeepTheDialog) {
    struct Case {
        const char* what;
        std::function<void(TfrmCOM_Port*)> act;
    };
    const Case cases[] = {
        {"Esc",
         [](TfrmCOM_Port* dialog) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(dialog, &press);
         }},
        {"close", [](TfrmCOM_Port* dialog) { dialog->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedInstrument silent("--model VX13 --silent");
        TfrmCOM_Port* dialog = window_->PortDialog();
        dialog->PortBox()->setEditText(silent.Device());
        dialog->setModal(true);
        dialog->show();
        QApplication::processEvents();
        const size_t messagesBefore = messages_.shown.size();
        bool visibleAfter = false;
        bool acted = false;
        QTimer::singleShot(300, dialog, [&] {
            c.act(dialog);
            acted = true;
            visibleAfter = dialog->isVisible();
        });
        dialog->AutoFind();
        ASSERT_TRUE(acted);
        EXPECT_TRUE(visibleAfter) << "the dialog went away while the search ran";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->Searching());
        EXPECT_FALSE(window_->Port().IsOpen());
        EXPECT_EQ(messages_.shown.size(), messagesBefore) << "a cancelled search says nothing";
        EXPECT_EQ(dialog->PortBox()->currentText(), silent.Device());
        dialog->reject();  // no search now: Cancel closes
        EXPECT_FALSE(dialog->isVisible());
    }
}

// The model a search finds is the main window's model: Send follows it (a record-by-record
// instrument takes no structure).
TEST_F(ShellTest, AModelFoundByTheSearchDecidesTheCommands) {
    Trigger("mmStructNew");
    ASSERT_TRUE(window_->Action("tbnSend")->isEnabled());
    SimulatedInstrument other("--model VX10");
    TfrmCOM_Port* dialog = window_->PortDialog();
    dialog->PortBox()->setEditText(other.Device());
    dialog->AutoFind();
    EXPECT_EQ(window_->Link().selectedKey, "VX10");
    EXPECT_EQ(window_->ModelKey(), "VX10");
    EXPECT_FALSE(window_->Action("tbnSend")->isEnabled());
    EXPECT_TRUE(window_->Action("tbnDownload")->isEnabled());
    dialog->reject();
}

// The adapter is known to automatic identification only: the search finds the port but marks
// no model for it.
TEST_F(ShellTest, TheSearchDoesNotTakeTheAdapterForAModel) {
    SimulatedInstrument adapter("--model VX34");
    TfrmCOM_Port* dialog = window_->PortDialog();
    dialog->PortBox()->setEditText(adapter.Device());
    dialog->AutoFind();
    EXPECT_EQ(window_->Link().instrument.ModelText, "VX 34");
    EXPECT_EQ(window_->Link().selectedKey, "VX13");
    EXPECT_EQ(window_->ModelKey(), "VX13");
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_NE(label->text(), "VX 34") << "the dialog names the adapter as the model";
    dialog->reject();
}

// Auto Find in the real dialog, against the simulated instrument on a pty.
TEST_F(ShellTest, AutoFindFindsTheSimulatedInstrumentOnATypedDevice) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t simulator = fork();
    if (simulator == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(VXSIM_PATH, VXSIM_PATH, "--model", "VX13", "--busy", "1",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string device;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        device += c;
    close(out[0]);
    ASSERT_FALSE(device.empty());

    TfrmCOM_Port* dialog = window_->PortDialog();
    dialog->PortBox()->setEditText(QString::fromStdString(device));
    context_->settings->WriteString("LinkLog", "1");  // the user asked for the link log
    dialog->AutoFind();
    kill(simulator, SIGTERM);
    waitpid(simulator, nullptr, 0);

    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(context_->paths.ResultsFolder())) {
        if (entry.path().filename().string().starts_with("AutoFind-"))
            log = ReadFileBytes(entry.path()).value_or("");
    }
    EXPECT_TRUE(log.starts_with("# Tessaro link log")) << log;
    EXPECT_NE(log.find(" < "), std::string::npos) << "what the instrument said is in the log";

    ASSERT_FALSE(messages_.shown.empty());
    const QString shown = messages_.shown.back().text;
    EXPECT_TRUE(shown.contains(QString::fromStdString(device))) << shown.toStdString();
    EXPECT_EQ(window_->Link().selectedKey, "VX13");
    EXPECT_EQ(window_->Link().instrument.ModelText, "VX 13");

    if (const char* folder = std::getenv("TESSARO_SCREENSHOTS")) {
        dialog->show();
        QApplication::processEvents();
        dialog->grab().save(QString::fromLocal8Bit(folder) + "/com-port-dialog.png");
    }
    dialog->accept();
    EXPECT_EQ(context_->settings->ReadString("COMDevice", ""), device);
    EXPECT_EQ(context_->settings->ReadInteger("BaudRate", -1), 0);
}

// A search that finds nothing gives back what was selected, a typed device included.
TEST_F(ShellTest, AFailedAutoFindKeepsTheTypedDevice) {
    const QString typed = "/nonexistent/tessaro-tty";
    // Every port of the machine is tried as well; virtual time lets their waits pass at once.
    context_->clock = std::make_unique<ManualClock>(Clock::Milliseconds(5));
    TfrmCOM_Port* dialog = window_->PortDialog();
    dialog->PortBox()->setEditText(typed);
    dialog->show();
    QApplication::processEvents();
    const int widthBefore = dialog->width();
    dialog->AutoFind();
    QApplication::processEvents();
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().text, context_->Text("msgConnectError_35"));
    EXPECT_EQ(dialog->PortBox()->currentText(), typed);
    EXPECT_EQ(dialog->width(), widthBefore) << "the search left the dialog wider";
    dialog->reject();
}

}  // namespace
}  // namespace tessaro::ui
