#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>

#include "shell_fixture.h"
#include "ui/document_window.h"
#include "ui/link/com_port_dialog.h"

namespace tessaro::ui {
namespace {

// The simulated instrument with a stored installation, on a pty, for one test.
class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const char* extra) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const std::string command = std::string("exec ") + VXSIM_PATH + " --scenario " +
                                        VXSIM_SCENARIOS + "/house.ini " + extra;
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            device_ += c;
        close(out[0]);
    }
    ~SimulatedInstrument() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    QString Device() const { return QString::fromStdString(device_); }

private:
    pid_t pid_ = -1;
    std::string device_;
};

TEST_F(ShellTest, DownloadOpensTheInstrumentsInstallationInANewWindow) {
    SimulatedInstrument instrument("");
    window_->PortDialog()->PortBox()->setEditText(instrument.Device());
    window_->PortDialog()->accept();

    window_->DownloadResults();

    std::vector<std::string> texts;
    for (const auto& shown : messages_.shown)
        texts.push_back(shown.text.toStdString());
    EXPECT_TRUE(texts.empty()) << texts.front();
    ASSERT_EQ(window_->Documents().size(), 1);
    TfrmChildForm* document = window_->Documents().front();
    EXPECT_EQ(document->parentWidget()->windowTitle(), "DownLoad1");
    EXPECT_EQ(document->Document().Root()->ChildCount(), 1u);
    EXPECT_EQ(document->Document().Root()->Child(0).data.Name, "House Miller");
    EXPECT_FALSE(document->DownloadTemporaryFile().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(document->DownloadTemporaryFile().toStdString()));
    EXPECT_TRUE(window_->Action("tbnDownload")->isEnabled());
}

TEST_F(ShellTest, ADownloadWithoutAnswerLeavesNoWindow) {
    SimulatedInstrument instrument("--silent");
    window_->PortDialog()->PortBox()->setEditText(instrument.Device());
    window_->PortDialog()->accept();

    window_->DownloadResults();

    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, context_->Text("msgConnectError_35"));
    EXPECT_TRUE(window_->Documents().isEmpty());
}

}  // namespace
}  // namespace tessaro::ui
