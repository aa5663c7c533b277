// Send Structure on the scripted port and the virtual clock.

#include "core/link/upload.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/link/checksum.h"
#include "core/link/structure_codes.h"
#include "download_test_support.h"
#include "scripted_instrument.h"
#include "simulated_port.h"

namespace tessaro {
namespace {

using testing::FakePort;
using testing::ScriptedInstrument;

// Only type, name and ID are set, and every other field keeps its default. In these trees type 1
// is an object, 2 a block, 5 a fuse and 23 a measurement.
TStructItemData Item(int type, std::string name, int id) {
    TStructItemData data;
    data.Type = type;
    data.Name = std::move(name);
    data.ID = id;
    return data;
}

// root > object O > block B > fuses F1, F2 with a measurement between them.
struct HouseTree {
    StructureDocument document{"All"};
    // These point at nodes the document returned from InsertChild. Tests use them as keys into the
    // NumberItems map and compare them with FindById.
    StructureNode* object = nullptr;
    StructureNode* block = nullptr;
    StructureNode* f1 = nullptr;
    StructureNode* measurement = nullptr;
    StructureNode* f2 = nullptr;
    HouseTree() {
        StructureNode& root = document.CreateRoot(Item(0, "All", 0));
        object = &document.InsertChild(root, Item(1, "O", 1));
        block = &document.InsertChild(*object, Item(2, "B", 2));
        // The stored IDs 3, 4 and 5 are checked later to show that the upload does not renumber
        // the document.
        f1 = &document.InsertChild(*block, Item(5, "F1", 3));
        measurement = &document.InsertChild(*block, Item(23, "Loop", 4));
        f2 = &document.InsertChild(*block, Item(5, "F2", 5));
    }
};

// Keeps the order in which the writes were sent. It is used to count item lines ("MAS;" for
// one-line models, "MAS\r" for multi-line models) and to see whether clearing ("MCM") happened.
std::vector<std::string> WritesStartingWith(const FakePort& port, std::string_view prefix) {
    std::vector<std::string> found;
    for (const std::string& write : port.writes) {
        if (write.starts_with(prefix)) found.push_back(write);
    }
    return found;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Types 22, 32, 35 and 23 have no code and give "". The listed types survive a round trip through
// the code, and the unknown code 99 maps back to type 22.
TEST(StructureCodes, TableWorksBothWays) {
    EXPECT_EQ(StructureCodeOf(5), "5");
    EXPECT_EQ(StructureCodeOf(31), "4");
    EXPECT_EQ(StructureCodeOf(42), "7");
    for (const int noCode : {22, 32, 35, 23})
        EXPECT_EQ(StructureCodeOf(noCode), "") << noCode;
    for (const int type : {1, 2, 3, 6, 14, 17, 30, 33, 41, 42})
        EXPECT_EQ(TypeOfStructureCode(std::stoi(StructureCodeOf(type))), type) << type;
    EXPECT_EQ(TypeOfStructureCode(99), 22);
}

// Siblings are counted without the measurement: F1 is fuse 1 and F2 is fuse 2 even though the
// measurement sits between them. Neither the root nor the measurement gets an address.
TEST(NumberItems, MeasurementsAreSkippedAndGetNoNumber) {
    HouseTree tree;
    const ItemAddresses addresses = NumberItems(*tree.document.Root());
    EXPECT_EQ(addresses.at(tree.object), (ItemAddress{1, 0, 0, 0}));
    EXPECT_EQ(addresses.at(tree.block), (ItemAddress{1, 1, 0, 0}));
    EXPECT_EQ(addresses.at(tree.f1), (ItemAddress{1, 1, 1, 0}));
    EXPECT_EQ(addresses.at(tree.f2), (ItemAddress{1, 1, 2, 0}));
    EXPECT_FALSE(addresses.contains(tree.measurement));
    EXPECT_FALSE(addresses.contains(tree.document.Root()));
}

TEST(NumberItems, ItemsBelowTheFourthLevelKeepTheirStoredNumbers) {
    HouseTree tree;
    StructureNode& rcd = tree.document.InsertChild(*tree.f1, Item(6, "R", 8));
    TStructItemData deep = Item(14, "Socket", 9);
    deep.MutableSettings().Loc1 = "7";
    deep.MutableSettings().Loc2 = "8";
    deep.MutableSettings().Loc3 = "9";
    deep.MutableSettings().Loc4 = "10";
    StructureNode& fifth = tree.document.InsertChild(rcd, std::move(deep));
    const ItemAddresses addresses = NumberItems(*tree.document.Root());
    EXPECT_EQ(addresses.at(&rcd), (ItemAddress{1, 1, 1, 1}));
    EXPECT_EQ(addresses.at(&fifth), (ItemAddress{7, 8, 9, 10}));
}

// Trace: O is object 1, B2 is the second block (2), F is the first fuse under B2 (1) and R2 is the
// second child of that fuse (2), so the address is 1.2.1.2.
TEST(NumberItems, FourthLevelTakesEachAncestorsNumber) {
    HouseTree tree;
    StructureNode& second = tree.document.InsertChild(*tree.object, Item(2, "B2", 6));
    StructureNode& fuse = tree.document.InsertChild(second, Item(5, "F", 7));
    tree.document.InsertChild(fuse, Item(6, "R1", 8));
    StructureNode& rcd = tree.document.InsertChild(fuse, Item(6, "R2", 9));
    EXPECT_EQ(NumberItems(*tree.document.Root()).at(&rcd), (ItemAddress{1, 2, 1, 2}));
}

TEST(ItemLines, OneLineAndMultiLineEncodings) {
    // Without the check flag the line has three address fields, then the code, then the name. With
    // the flag it has four address fields, and "00;!" plus a checksum follow the name.
    EXPECT_EQ(OneLineItem({1, 2, 3, 0}, 5, "F3", false), "MAS;1;2;3;5;F3\r");
    EXPECT_EQ(OneLineItem({1, 2, 3, 4}, 5, "F3", true), "MAS;1;2;3;4;5;F3;00;!1F11\r");
    // Type 22 has no structure code, so its code field stays empty between the semicolons.
    EXPECT_EQ(OneLineItem({1, 0, 0, 0}, 22, "X", false), "MAS;1;0;0;;X\r");
    // A ";" or a line break would shift the fields the instrument reads.
    EXPECT_EQ(OneLineItem({1, 0, 0, 0}, 1, "A;B\r\nC", false), "MAS;1;0;0;1;A B  C\r");

    TStructItemData fuse = Item(5, "Fuse", 3);
    // In the multi-line data field the type goes out as two hex digits (05), followed by each
    // measure as two hex digits: 1, 0, 0x10, 255 and 2 become 01, 00, 10, FF and 02.
    fuse.Measures = {1, 0, 0x10, 255, 2};
    // The parent number given to MultiLineItem ("FFFF") fills the second slot, between the two
    // "FFF0" lines.
    EXPECT_EQ(MultiLineItem("FFFF", fuse), "MAS\rFFF0\rFFFF\rFFF0\rFuse\r05010010FF02\r");
    // Names longer than 13 characters are cut to 16.
    fuse.Name = "ABCDEFGHIJKLMNOPQRS";
    EXPECT_TRUE(MultiLineItem("1A", fuse).find("\rABCDEFGHIJKLMNOP\r") != std::string::npos);
    // A 15-character name is over 13 but not over 16, so it passes whole.
    fuse.Name = "ABCDEFGHIJKLMNO";
    EXPECT_TRUE(MultiLineItem("1A", fuse).find("\rABCDEFGHIJKLMNO\r") != std::string::npos);
}

// With an empty levels string the instrument takes three levels, so the rcd under F1 is rejected.
// Levels "4" allows it but not a fifth level, and "9" allows both.
TEST(UploadLimits, LevelsAndChildren) {
    HouseTree tree;
    StructureNode& rcd = tree.document.InsertChild(*tree.f1, Item(6, "R", 9));
    const StructureNode& root = *tree.document.Root();
    EXPECT_NE(CheckUploadLimits(root, NumberItems(root), ""), "");
    EXPECT_TRUE(CheckUploadLimits(root, NumberItems(root), "").find("three levels") !=
                std::string::npos);
    EXPECT_EQ(CheckUploadLimits(root, NumberItems(root), "4"), "");
    tree.document.InsertChild(rcd, Item(6, "R5", 10));
    EXPECT_TRUE(CheckUploadLimits(root, NumberItems(root), "4").find("four levels") !=
                std::string::npos);
    EXPECT_EQ(CheckUploadLimits(root, NumberItems(root), "9"), "");

    StructureDocument wide("All");
    StructureNode& wideRoot = wide.CreateRoot(Item(0, "All", 0));
    StructureNode& object = wide.InsertChild(wideRoot, Item(1, "O", 1));
    // 199 blocks under one object is the most allowed. The 200th block below triggers the exact
    // message.
    for (int i = 0; i < 199; ++i)
        wide.InsertChild(object, Item(2, "B", 2 + i));
    EXPECT_EQ(CheckUploadLimits(wideRoot, NumberItems(wideRoot), ""), "");
    wide.InsertChild(object, Item(2, "B", 500));
    EXPECT_EQ(CheckUploadLimits(wideRoot, NumberItems(wideRoot), ""),
              "Maximum 199 Childs of any structure Item is allowed!");
}

// Each test gets a fresh fake port on a manual clock and a session that records feedback.
// confirmed_ and clearAnswer_ decide the user's answers. storedAsked_ stays -1 unless clearStored
// is actually asked, which lets tests see whether the question came up.
class SendStructureTest : public ::testing::Test {
protected:
    ManualClock clock_;
    FakePort port_{clock_};
    RecordingLinkFeedback feedback_;
    LinkSession session_{port_, clock_, feedback_};
    LinkState state_;
    UploadQuestions questions_;
    bool confirmed_ = true;
    ClearAnswer clearAnswer_ = ClearAnswer::kYes;
    int storedAsked_ = -1;

    SendStructureTest() {
        questions_.confirmSend = [this] { return confirmed_; };
        questions_.clearStored = [this](int stored) {
            storedAsked_ = stored;
            return clearAnswer_;
        };
    }

    // A one-line instrument: clearing goes through "%" lines; items answer as `itemReply` says.
    std::unique_ptr<ScriptedInstrument> OneLine(
        const std::string& levels,
        std::function<std::string(int item)> itemReply = [](int) { return "SER\r"; }) {
        // The model is selected in the link state, and the instrument reports a matching model
        // text. The levels string decides how deep a tree the instrument accepts.
        SelectModel(state_, "VX13");
        auto instrument = std::make_unique<ScriptedInstrument>(port_, "VX 13BT", levels);
        // count is kept in the mutable lambda and grows on every "MAS;" write, including repeats
        // of the same item. itemReply therefore sees the attempt number, not the item's position.
        instrument->script = [this, itemReply, count = 0](const std::string& written) mutable {
            // The "%" lines are progress lines sent while clearing. The final "SER" ends the
            // clear.
            if (written == "MCM\r") return std::string("%30\r%100\rSER\r");
            if (written.starts_with("MAS;")) return itemReply(++count);
            return std::string();
        };
        return instrument;
    }

    UploadOutcome Send(const StructureDocument& document) {
        return SendStructure(session_, state_, document, questions_);
    }
};

// The measurement is skipped, so four items go out. They are framed by "MFM;1" and "MFM;0" after
// the clear and before the exit. The object, block and fuse carry codes 1, 3 and 5.
TEST_F(SendStructureTest, OneLineModelClearsFramesAndSendsEveryItem) {
    HouseTree tree;
    auto instrument = OneLine("");
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.itemsStored, 4);
    const std::vector<std::string> expected = {"MRD\r",
                                               "MWH\r",
                                               "MCM\r",
                                               "MFM;1\r",
                                               "MAS;1;0;0;1;O\r",
                                               "MAS;1;1;0;3;B\r",
                                               "MAS;1;1;1;5;F1\r",
                                               "MAS;1;1;2;5;F2\r",
                                               "MFM;0\r",
                                               "MEX\r"};
    EXPECT_EQ(port_.writes, expected);
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgSuccesExec_35"});
    // The main progress bar ends at 100, and the port is closed once the upload finishes.
    EXPECT_EQ(feedback_.mainBar, 100);
    EXPECT_FALSE(port_.IsOpen());
    // The document keeps its identifiers and stays unmodified.
    EXPECT_EQ(tree.f2->data.ID, 5);
    EXPECT_EQ(tree.document.FindById(3), tree.f1);
    EXPECT_FALSE(tree.document.modified);
}

// With four levels allowed, R under F2 gets address 1.1.2.1. Its line is sent in the checked form
// with code 23.
TEST_F(SendStructureTest, FourLevelInstrumentGetsCheckedLines) {
    HouseTree tree;
    tree.document.InsertChild(*tree.f2, Item(6, "R", 9));
    auto instrument = OneLine("4");
    EXPECT_TRUE(Send(tree.document).succeeded);
    EXPECT_TRUE(Contains(port_.writes, "MAS;1;1;2;1;23;R;00;!3CF7\r"));
}

// The limit check runs after identification and before "MCM". Nothing is cleared or sent, only one
// message is reported, and the exit is still written.
TEST_F(SendStructureTest, TooDeepTreeStopsBeforeTheMemoryIsCleared) {
    HouseTree tree;
    tree.document.InsertChild(*tree.f1, Item(6, "R", 9));
    auto instrument = OneLine("");
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(WritesStartingWith(port_, "MCM").empty());
    EXPECT_TRUE(WritesStartingWith(port_, "MAS").empty());
    ASSERT_EQ(feedback_.messages.size(), 1u);
    EXPECT_TRUE(feedback_.messages[0].find("more than three levels") != std::string::npos);
    EXPECT_EQ(port_.writes.back(), "MEX\r");
}

// Declining the send leaves only wake-up, identification and exit, and produces no message.
TEST_F(SendStructureTest, AnsweringNoSendsNothing) {
    HouseTree tree;
    auto instrument = OneLine("");
    confirmed_ = false;
    EXPECT_FALSE(Send(tree.document).succeeded);
    EXPECT_EQ(port_.writes, (std::vector<std::string>{"MRD\r", "MWH\r", "MEX\r"}));
    EXPECT_TRUE(feedback_.messages.empty());
}

// The third item gets "SER99". The upload stops, writes "-\r" and reports two of four stored.
// "SER0" counts as accepted.
TEST_F(SendStructureTest, MemoryFullStopsAndSaysHowManyWereStored) {
    HouseTree tree;
    auto instrument = OneLine("", [](int item) { return item == 3 ? "SER99\r" : "SER0\r"; });
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.itemsStored, 2);
    EXPECT_EQ(WritesStartingWith(port_, "MAS;").size(), 3u);
    EXPECT_TRUE(Contains(port_.writes, "-\r"));
    EXPECT_EQ(feedback_.messages,
              (std::vector<std::string>{"msgMemoryFull_35", "msgStrucNotSendSucces",
                                        "msgItemsStored_70 2 / 4"}));
}

// Attempts 2 to 8 all get "SER4". The block is sent once and repeated six times (7 writes), then
// counted as refused. F1 (attempt 9) and F2 still go out, giving 3 stored, and no "-\r" abort is
// written.
TEST_F(SendStructureTest, RefusedItemIsRepeatedSixTimesThenTheRestGoesOn) {
    HouseTree tree;
    auto instrument =
        OneLine("", [](int item) { return item >= 2 && item <= 8 ? "SER4\r" : "SER\r"; });
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.itemsRefused, 1);
    EXPECT_EQ(outcome.itemsStored, 3);
    EXPECT_EQ(WritesStartingWith(port_, "MAS;1;1;0;3;B\r").size(), 7u);
    EXPECT_TRUE(Contains(port_.writes, "MAS;1;1;2;5;F2\r"));
    EXPECT_FALSE(Contains(port_.writes, "-\r"));
    EXPECT_EQ(feedback_.messages,
              (std::vector<std::string>{"msgStrucNotSendSucces", "msgItemsStored_70 3 / 4"}));
}

// The second item gets no reply. Sending stops after two item lines, and the message gives the
// stored count as the range 1-2 because the unanswered item is uncertain.
TEST_F(SendStructureTest, SilenceWhileSendingIsACommunicationFailure) {
    HouseTree tree;
    auto instrument = OneLine("", [](int item) { return item == 2 ? "" : "SER\r"; });
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(WritesStartingWith(port_, "MAS;").size(), 2u);
    // The second item may have been stored before its answer was lost.
    EXPECT_EQ(outcome.itemsStored, 1);
    EXPECT_EQ(outcome.itemsUnconfirmed, 1);
    EXPECT_EQ(feedback_.messages,
              (std::vector<std::string>{"msgCommunFail_35", "msgStrucNotSendSucces",
                                        "msgItemsStored_70 1-2 / 4"}));
}

// The cancel is requested from inside the script, while the block's answer is awaited. The upload
// still writes "-\r", closes the frame with "MFM;0" and exits.
TEST_F(SendStructureTest, CancelWhileWaitingForAnAnswerEndsTheUploadOnTheInstrument) {
    HouseTree tree;
    auto instrument = OneLine("", [this](int item) {
        if (item != 2) return std::string("SER\r");
        session_.RequestCancel();
        return std::string();
    });
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_FALSE(outcome.succeeded);
    const std::vector<std::string> tail(port_.writes.end() - 4, port_.writes.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"MAS;1;1;0;3;B\r", "-\r", "MFM;0\r", "MEX\r"}));
    EXPECT_EQ(feedback_.messages,
              (std::vector<std::string>{"msgStrucNotSendSucces", "msgItemsStored_70 1-2 / 4"}));
}

// Each case builds its own clock, port and session so writes and messages do not carry over.
// "SER3" gives an error with its number, a line that is neither progress nor status counts as a
// communication failure, and silence gives only the not-sent message.
TEST_F(SendStructureTest, ClearingFailures) {
    struct Case {
        std::string reply;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"%10\rSER3\r", {"Error: #3", "msgStructNotSent_70"}},
        {"%10\rHELLO\r", {"msgCommunFail_35", "msgStructNotSent_70"}},
        {"", {"msgStructNotSent_70"}},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        FakePort port(clock);
        RecordingLinkFeedback feedback;
        LinkSession session(port, clock, feedback);
        LinkState state;
        SelectModel(state, "VX13");
        ScriptedInstrument instrument(port, "VX 13BT", "");
        instrument.script = [&](const std::string& written) {
            return written == "MCM\r" ? c.reply : std::string("SER\r");
        };
        HouseTree tree;
        UploadQuestions yes;
        yes.confirmSend = [] { return true; };
        EXPECT_FALSE(SendStructure(session, state, tree.document, yes).succeeded) << c.reply;
        EXPECT_TRUE(WritesStartingWith(port, "MAS").empty()) << c.reply;
        EXPECT_EQ(feedback.messages, c.messages) << c.reply;
        EXPECT_FALSE(port.IsOpen());
    }
}

// The ";" is replaced by a blank only in the sent line. The outcome lists the original name, the
// first message names it, and the document keeps it unchanged.
TEST_F(SendStructureTest, NamesThatWouldShiftFieldsAreSentWithBlanks) {
    HouseTree tree;
    tree.f1->data.Name = "L1;L2";
    auto instrument = OneLine("");
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_TRUE(Contains(port_.writes, "MAS;1;1;1;5;L1 L2\r"));
    EXPECT_EQ(outcome.cleanedNames, std::vector<std::string>{"L1;L2"});
    EXPECT_EQ(feedback_.messages.front(), "msgNameCharsReplaced_70 L1;L2");
    EXPECT_EQ(tree.f1->data.Name, "L1;L2");
}

// Neither model writes anything to the port. VX02 reports a connection error, while VX10 reports
// nothing at all.
TEST_F(SendStructureTest, FamilyBAndUnsupportedModels) {
    HouseTree tree;
    SelectModel(state_, "VX02");
    EXPECT_FALSE(Send(tree.document).succeeded);
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgConnectError_35"});
    EXPECT_TRUE(port_.writes.empty());

    feedback_.messages.clear();
    SelectModel(state_, "VX10");
    EXPECT_FALSE(Send(tree.document).succeeded);
    EXPECT_TRUE(feedback_.messages.empty());
    EXPECT_TRUE(port_.writes.empty());
}

// The VX01 instrument is woken and identified, then the upload exits without clearing or sending.
TEST_F(SendStructureTest, ConnectOnlyModelSendsNothing) {
    HouseTree tree;
    SelectModel(state_, "VX01");
    ScriptedInstrument instrument(port_, "VX 01", "");
    EXPECT_FALSE(Send(tree.document).succeeded);
    EXPECT_EQ(port_.writes, (std::vector<std::string>{"MRD\r", "MWH\r", "MEX\r"}));
}

// An older model: items are numbered by the instrument, children name their parent's number.
class MultiLineUpload : public SendStructureTest {
protected:
    // nextNumber_ starts at 0x20, so the instrument hands out "20", "21" and so on, one per item
    // line. stored_ is the count that "MNS" reports. status_ gives the status line for the nth
    // item write.
    std::unique_ptr<ScriptedInstrument> instrument_;
    int nextNumber_ = 0x20;
    int stored_ = 0;
    std::function<std::string(int item)> status_ = [](int) { return "SER\r"; };

    void SetUp() override {
        SelectModel(state_, "VX04");
        instrument_ = std::make_unique<ScriptedInstrument>(port_, "VX 04", "");
        // "MNS" answers the stored count followed by "SER". Each "MAS\r" item answers the hex
        // number given to it, then its status.
        instrument_->script = [this, count = 0](const std::string& written) mutable {
            if (written == "MNS\r") return std::to_string(stored_) + "\rSER\r";
            if (written == "MCM\r") return std::string("SER\r");
            if (written.starts_with("MAS\r")) return Hex(nextNumber_++) + "\r" + status_(++count);
            return std::string();
        };
    }
};

// O is numbered 20 by the instrument, and B names 20 as its parent and gets 21. Both fuses name
// 21. O names "FFFF" as its parent, no "MFM" frame is used, and the document's IDs stay as they
// were.
TEST_F(MultiLineUpload, ChildrenNameTheNumberTheInstrumentGaveTheirParent) {
    HouseTree tree;
    stored_ = 0;
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(storedAsked_, -1);  // nothing stored: no question
    const auto items = WritesStartingWith(port_, "MAS\r");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[0].starts_with("MAS\rFFF0\rFFFF\rFFF0\rO\r01"));
    EXPECT_TRUE(items[1].starts_with("MAS\rFFF0\r20\rFFF0\rB\r02"));
    EXPECT_TRUE(items[2].starts_with("MAS\rFFF0\r21\rFFF0\rF1\r05"));
    EXPECT_TRUE(items[3].starts_with("MAS\rFFF0\r21\rFFF0\rF2\r05"));
    EXPECT_TRUE(WritesStartingWith(port_, "MFM").empty());
    EXPECT_EQ(tree.block->data.ID, 2);
}

TEST_F(MultiLineUpload, StoredItemsAreClearedKeptOrTheSendCancelled) {
    struct Case {
        ClearAnswer answer;
        bool cleared;
        size_t items;
    };
    // kYes clears and sends all four items, kNo sends them without clearing, and kCancel sends
    // nothing. The question always reports the five stored items.
    for (const Case c : {Case{ClearAnswer::kYes, true, 4}, Case{ClearAnswer::kNo, false, 4},
                         Case{ClearAnswer::kCancel, false, 0}}) {
        // Only the port's writes are reset between cases. The script's count and nextNumber_ keep
        // running, which these checks do not depend on.
        port_.writes.clear();
        HouseTree tree;
        stored_ = 5;
        clearAnswer_ = c.answer;
        Send(tree.document);
        EXPECT_EQ(storedAsked_, 5);
        EXPECT_EQ(!WritesStartingWith(port_, "MCM").empty(), c.cleared);
        EXPECT_EQ(WritesStartingWith(port_, "MAS\r").size(), c.items);
        EXPECT_EQ(port_.writes.back(), "MEX\r");
    }
}

TEST_F(MultiLineUpload, BusyLinesBeforeCountsAndAnswersAreNoAnswers) {
    // "%" lines come before the count, and around the item number. They must be skipped: the count
    // still reads as 5, and the parents still come out as 20 and 21.
    instrument_->script = [this, count = 0](const std::string& written) mutable {
        if (written == "MNS\r") return std::string("%\r%\r5\rSER\r");
        if (written == "MCM\r") return std::string("%50\rSER\r");
        if (written.starts_with("MAS\r")) {
            ++count;
            return "%\r" + Hex(nextNumber_++) + "\r%\rSER\r";
        }
        return std::string();
    };
    HouseTree tree;
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_TRUE(outcome.succeeded) << ::testing::PrintToString(feedback_.messages);
    EXPECT_EQ(storedAsked_, 5);
    EXPECT_EQ(outcome.itemsStored, 4);
    const auto items = WritesStartingWith(port_, "MAS\r");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items[1].starts_with("MAS\rFFF0\r20\rFFF0\rB\r"));
    EXPECT_TRUE(items[3].starts_with("MAS\rFFF0\r21\rFFF0\rF2\r"));
}

TEST_F(MultiLineUpload, ACountThatIsNoNumberSendsNothing) {
    // "OK" is not a number. The upload reports corrupt data before asking or clearing, sends no
    // item and still exits.
    instrument_->script = [](const std::string& written) {
        return written == "MNS\r" ? std::string("OK\rSER\r") : std::string("SER\r");
    };
    HouseTree tree;
    EXPECT_FALSE(Send(tree.document).succeeded);
    EXPECT_EQ(storedAsked_, -1);
    EXPECT_TRUE(WritesStartingWith(port_, "MAS").empty());
    EXPECT_TRUE(WritesStartingWith(port_, "MCM").empty());
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgDataCorrupt_35"});
    EXPECT_EQ(port_.writes.back(), "MEX\r");
}

TEST_F(MultiLineUpload, ChildrenOfARefusedItemAreNotSentUnderAnotherParent) {
    HouseTree tree;
    // Attempts 2 to 8 refuse the block, which uses one first try plus six repeats. F1 and F2 then
    // have no parent number and are refused without being written, so 1 + 7 = 8 item lines go out,
    // with 1 stored and 3 refused.
    status_ = [](int item) { return item >= 2 && item <= 8 ? "SER5\r" : "SER\r"; };
    const UploadOutcome outcome = Send(tree.document);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.itemsStored, 1);
    EXPECT_EQ(outcome.itemsRefused, 3);  // the block and both fuses under it
    EXPECT_EQ(WritesStartingWith(port_, "MAS\r").size(), 8u);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// An older model keeps what it was sent and gives it back to the grouped download.
TEST(UploadRoundTrip, MultiLineStructureComesBackFromTheDownload) {
    // The simulated VX04 replies after 5 ms on the manual clock. It keeps what the upload stored,
    // so the download that follows reads the same tree back.
    ManualClock clock;
    testing::SimulatedPort simulated(
        clock,
        "[instrument]\nmodel=VX04\nclass=50\nmodel_text=VX 04\n[faults]\nreply_delay_ms=5\n");
    RecordingLinkFeedback feedback;
    LinkSession session(simulated.Port(), clock, feedback);
    LinkState state;
    SelectModel(state, "VX04");
    HouseTree tree;
    UploadQuestions questions;
    questions.clearStored = [](int) { return ClearAnswer::kYes; };
    ASSERT_TRUE(SendStructure(session, state, tree.document, questions).succeeded)
        << ::testing::PrintToString(feedback.messages);

    // The folder is removed before and after the download so that files from an earlier run cannot
    // change what is loaded.
    const auto folder = std::filesystem::temp_directory_path() / "tessaro_upload_round_trip";
    std::filesystem::remove_all(folder);
    DownloadOptions options;
    options.resultsFolder = folder;
    options.read.texts = testing::DownloadTexts();
    StructureDocument back("All");
    const DownloadOutcome outcome = DownloadResults(session, state, back, options);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(outcome.loaded) << ::testing::PrintToString(feedback.messages);
    // The order and nesting of the names match the uploaded tree, and the measurement stays absent
    // because it was never sent.
    EXPECT_EQ(testing::TreeText(back), "O #1\n  B #2\n    F1 #5\n    F2 #5\n");
}

}  // namespace
}  // namespace tessaro
