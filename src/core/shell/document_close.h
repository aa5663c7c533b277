#pragma once

#include <string>

namespace tessaro {

enum class Answer { Yes, No, Cancel };

// What closing a document asks and does; the window supplies the dialogs and the saving.
class DocumentCloseHost {
public:
    virtual ~DocumentCloseHost() = default;
    virtual bool IsLoading() const = 0;
    virtual bool IsSaved() const = 0;
    virtual bool IsModified() const = 0;
    virtual void ClearModified() = 0;
    // The path's file name without folder and extension, for the questions.
    virtual std::string DisplayName() const = 0;
    virtual Answer AskYesNoCancel(const std::string& textKey, const std::string& suffix) = 0;
    // Saves (Save As for a never-saved document); false when the Save As dialog was cancelled.
    virtual bool Save() = 0;
    virtual void DeleteDownloadTemporaryFile() = 0;
};

// The text that follows the question of "msgWantSaveFile_50" and "msgWantSaveChanges_50": the
// document's name once, on a line of its own below the question, so that no quoting or padding
// of ours ends up between the language's own words.
std::string CloseQuestionSuffix(const std::string& displayName);

// Decides whether the document may close, asking what needs asking. A never-saved document
// asks to be saved; answering No drops the changes and the download's temporary file.
bool MayCloseDocument(DocumentCloseHost& host);

}  // namespace tessaro
