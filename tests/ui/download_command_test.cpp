/*
 * Runs the main window's download and PV-module receive against the simulated instrument, started
 * with a scenario file. Each test types the simulator's device into the port dialog and accepts it
 * before running a command. It then reads the messages the test sink recorded and the document
 * windows the main window holds. Scenarios are the house file, possibly followed by more
 * arguments.
 */
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>

#include "core/common/file_io.h"
#include "core/link/model_table.h"
#include "shell_fixture.h"
#include "simulated_instrument.h"
#include "ui/document_window.h"
#include "ui/link/com_port_dialog.h"
#include "ui/pv/pv_module_window.h"

namespace tessaro::ui {
namespace {

// The simulated instrument with the house's stored installation, and more arguments.
std::string HouseScenario(const std::string& extra) {
    // Builds the simulator's arguments: the house scenario from VXSIM_SCENARIOS, then extra after
    // a space. The PV test passes a second --scenario this way.
    return std::string("--scenario ") + VXSIM_SCENARIOS + "/house.ini " + extra;
}

TEST_F(ShellTest, DownloadOpensTheInstrumentsInstallationInANewWindow) {
    SimulatedInstrument instrument(HouseScenario(""));
    window_->PortDialog()->PortBox()->setEditText(instrument.Device());
    // Accepting the dialog puts the typed device in effect before the command runs.
    window_->PortDialog()->accept();

    window_->DownloadResults();

    std::vector<std::string> texts;
    for (const auto& shown : messages_.shown)
        texts.push_back(shown.text.toStdString());
    // gtest streams the message only on failure, so front() is read only when texts is not empty.
    EXPECT_TRUE(texts.empty()) << texts.front();
    ASSERT_EQ(window_->Documents().size(), 1);
    TfrmChildForm* document = window_->Documents().front();
    EXPECT_EQ(document->parentWidget()->windowTitle(), "DownLoad1");
    // The window list and the close question name the window, not the temporary file.
    window_->RefreshMenus();
    QStringList listed;
    // Visible entries carrying data are taken as the window list. The title must be DownLoad1, not
    // a temporary file name.
    for (QAction* entry : window_->WindowMenu()->actions()) {
        if (entry->isVisible() && entry->data().isValid()) listed << entry->text();
    }
    EXPECT_EQ(listed, QStringList{"DownLoad1"});
    // A Cancel answer keeps the window open. The question is the save text, a blank line, then the
    // title.
    messages_.answers = {Answer::Cancel};
    document->parentWidget()->close();
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().text, context_->Text("msgWantSaveFile_50") + "\n\nDownLoad1");
    messages_.shown.clear();
    // Save proposes the first Object and the day, in the user's "Results" folder.
    const QString proposed = document->ProposedSavePath();
    // The proposed name is the first Object's name, the current date as dd.MM.yyyy, and .TSR,
    // placed in the Results folder.
    EXPECT_EQ(QFileInfo(proposed).absolutePath(),
              QString::fromStdString(context_->paths.ResultsFolder().string()));
    EXPECT_EQ(QFileInfo(proposed).fileName(),
              "House Miller " + QDate::currentDate().toString("dd.MM.yyyy") + ".TSR");
    EXPECT_EQ(document->Document().Root()->ChildCount(), 1u);
    EXPECT_EQ(document->Document().Root()->Child(0).data.Name, "House Miller");
    // The downloaded document is backed by a temporary file that exists on disk.
    EXPECT_FALSE(document->DownloadTemporaryFile().isEmpty());
    EXPECT_TRUE(std::filesystem::exists(document->DownloadTemporaryFile().toStdString()));
    EXPECT_TRUE(window_->Action("tbnDownload")->isEnabled());
}

TEST_F(ShellTest, ADownloadWithoutAnswerLeavesNoWindow) {
    // A silent instrument never answers, so the download gives one connect error and opens no
    // window.
    SimulatedInstrument instrument(HouseScenario("--silent"));
    window_->PortDialog()->PortBox()->setEditText(instrument.Device());
    window_->PortDialog()->accept();

    window_->DownloadResults();

    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, context_->Text("msgConnectError_35"));
    EXPECT_TRUE(window_->Documents().isEmpty());
}

// An instrument without PV modules answers the receive with a count of 0: nothing is said and
// the list being put together stays as it was.
TEST_F(ShellTest, PvReceiveFromAnInstrumentWithoutModulesKeepsTheList) {
    const std::filesystem::path scenario = home_ / "pv_empty.ini";
    // The scenario gives a VX08 of class 70 and lists no modules. WriteFileAtomically returns an
    // empty string on success.
    ASSERT_EQ(
        WriteFileAtomically(scenario, "[instrument]\nmodel=VX08\nclass=70\nmodel_text=VX 08\n"),
        "");
    SimulatedInstrument instrument(HouseScenario("--scenario '" + scenario.string() + "'"));
    window_->PortDialog()->PortBox()->setEditText(instrument.Device());
    window_->PortDialog()->accept();
    SelectModel(window_->Link(), "VX08");

    context_->settings->WriteString(
        kModuleDatabaseSetting,
        (std::filesystem::path(TESSARO_TEST_DATA_DIR) / "pv" / "privat_db.xlsx").string());
    TfrmPVModuls modules(*context_, messages_, window_->Port(), window_->Link(),
                         window_->TransferWindow());
    modules.Reload();
    // Copies database rows 0 and 1 into the instrument list, giving the two modules the receive
    // must keep.
    modules.DatabaseGrid()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 0), true);
    modules.CopyLeft();
    ASSERT_EQ(modules.InstrumentModules().size(), 2u);
    const size_t messagesBefore = messages_.shown.size();

    modules.findChild<QPushButton*>("btnReceiveInstr")->click();

    // The receive answered with a count of 0 leaves both modules and adds no message.
    EXPECT_EQ(modules.InstrumentModules().size(), 2u);
    EXPECT_EQ(messages_.shown.size(), messagesBefore);
}

}  // namespace
}  // namespace tessaro::ui
