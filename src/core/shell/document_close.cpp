/*
 * Decides whether a document window may close by asking through DocumentCloseHost, which supplies
 * the state, dialogs and saving.
 */
#include "core/shell/document_close.h"

#include "core/text/language_texts.h"

namespace tessaro {

std::string CloseQuestionSuffix(const std::string& displayName) {
    return "\n\n" + displayName;
}

bool MayCloseDocument(DocumentCloseHost& host) {
    // A document still loading cannot close, and nothing is asked.
    if (host.IsLoading()) return false;
    const std::string suffix = CloseQuestionSuffix(host.DisplayName());
    if (!host.IsSaved()) {
        switch (host.AskYesNoCancel(std::string(LanguageKey("msgWantSaveFile_50")), suffix)) {
            case Answer::Yes:
                // A Save that fails, or whose Save As is cancelled, keeps the document open.
                if (!host.Save()) return false;
                break;
            case Answer::No:
                // Clears the modified flag that the second question reads.
                host.ClearModified();
                host.DeleteDownloadTemporaryFile();
                break;
            case Answer::Cancel:
                return false;
        }
    }
    if (host.IsModified()) {
        switch (host.AskYesNoCancel(std::string(LanguageKey("msgWantSaveChanges_50")), suffix)) {
            case Answer::Yes:
                if (!host.Save()) return false;
                break;
            case Answer::No:
                break;
            case Answer::Cancel:
                return false;
        }
    }
    return true;
}

}  // namespace tessaro
