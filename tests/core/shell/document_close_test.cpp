/*
 * Drives MayCloseDocument through a scripted host that records each question it is asked and
 * counts saves and deletions of the download's temporary file. Each table row sets whether the
 * document was ever saved, whether it changed and whether a save works. It then checks the outcome
 * and the three counters. A second test checks the question text, and that a loading document is
 * refused without any question.
 */
#include "core/shell/document_close.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

struct FakeDocument : DocumentCloseHost {
    bool loading = false, saved = true, modified = false, saveSucceeds = true;
    // Answers are handed out in the order the questions come. at() throws when more questions are
    // asked than answers were given, so an unexpected question fails the test.
    std::vector<Answer> answers;
    std::vector<std::string> asked;
    int saves = 0, temporaryDeletes = 0;

    bool IsLoading() const override { return loading; }
    bool IsSaved() const override { return saved; }
    bool IsModified() const override { return modified; }
    void ClearModified() override { modified = false; }
    std::string DisplayName() const override { return "Hall"; }
    Answer AskYesNoCancel(const std::string& key, const std::string& suffix) override {
        asked.push_back(key + suffix);
        const Answer answer = answers.at(asked.size() - 1);
        return answer;
    }
    bool Save() override {
        ++saves;
        // Only a successful save marks the document saved and unchanged, so a failing save leaves
        // the state that made the close ask.
        if (saveSucceeds) saved = true, modified = false;
        return saveSucceeds;
    }
    void DeleteDownloadTemporaryFile() override { ++temporaryDeletes; }
};

TEST(DocumentClose, AnsweringTheQuestions) {
    struct Case {
        const char* name;
        bool saved, modified, saveSucceeds;
        std::vector<Answer> answers;
        bool closes;
        size_t questions;
        int saves, temporaryDeletes;
    };
    using A = Answer;
    // Rows with saved false stand for a document that was never saved. It is asked about even when
    // unchanged, and answering No deletes the temporary download file instead of saving.
    const Case cases[] = {
        {"saved and unchanged", true, false, true, {}, true, 0, 0, 0},
        {"changes: yes", true, true, true, {A::Yes}, true, 1, 1, 0},
        {"changes: yes, the save fails", true, true, false, {A::Yes}, false, 1, 1, 0},
        {"changes: no", true, true, true, {A::No}, true, 1, 0, 0},
        {"changes: cancel", true, true, true, {A::Cancel}, false, 1, 0, 0},
        {"new: no asks nothing more", false, true, true, {A::No}, true, 1, 0, 1},
        {"new: yes saves once", false, true, true, {A::Yes}, true, 1, 1, 0},
        {"new: save as cancelled", false, true, false, {A::Yes}, false, 1, 1, 0},
        {"new: cancel", false, false, true, {A::Cancel}, false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        FakeDocument document;
        document.saved = c.saved;
        document.modified = c.modified;
        document.saveSucceeds = c.saveSucceeds;
        document.answers = c.answers;
        EXPECT_EQ(MayCloseDocument(document), c.closes) << c.name;
        EXPECT_EQ(document.asked.size(), c.questions) << c.name;
        EXPECT_EQ(document.saves, c.saves) << c.name;
        EXPECT_EQ(document.temporaryDeletes, c.temporaryDeletes) << c.name;
    }
}

TEST(DocumentClose, QuestionTextAndLoadingRefusal) {
    FakeDocument document;
    document.saved = false;
    document.answers = {Answer::No};
    MayCloseDocument(document);
    // The question key is followed by a blank line and the display name.
    EXPECT_EQ(document.asked.at(0), "msgWantSaveFile_50\n\nHall");

    FakeDocument loading;
    loading.loading = true;
    loading.modified = true;
    EXPECT_FALSE(MayCloseDocument(loading));
    EXPECT_TRUE(loading.asked.empty());
}

}  // namespace
}  // namespace tessaro
