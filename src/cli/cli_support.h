#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/link/link_feedback.h"
#include "core/link/serial_port.h"
#include "core/results/display_markup.h"
#include "core/results/document_pass.h"
#include "core/storage/document_reader.h"
#include "core/text/language_texts.h"

namespace tessaro::cli {

// The texts of the command line: the language the desktop program would start with.
const LanguageTexts& CliTexts();
// The language section those texts come from ("ENGLISH", "DEUTSCH").
const std::string& CliLanguageKey();

// A whole decimal number given as an argument ("--item 12"); nothing for anything else.
std::optional<int> WholeArgument(std::string_view value);

// The size limits of documents and packed documents, from the user's settings.
const StorageLimits& CliStorageLimits();

// Reading options as the desktop program opens a document.
ReadOptions CliReadOptions();

// A document that was read only in part: what was read is still shown or used, the warning
// goes to stderr and the command ends with this code. Attachment files that a dead save left
// on the wrong item are warned about too.
inline constexpr int kExitIncomplete = 3;
void WarnIncomplete(std::ostream& err, const std::string& file, const ReadResult& read);

// A read or downloaded document made ready as after Open in the desktop: results decoded and
// verdicts carried up the tree. Gives the texts and decoder its display lines are made with and
// whether any result could not be decoded (WarnUndecodable says so on stderr).
struct PreparedResults {
    results::ResultTexts texts;
    results::DocumentResults decoded;
    bool undecodable = false;
    // Display lines in the command line's texts, fixed pitch and default column width. The
    // maker refers to these texts and to the document's region: both must outlive it.
    results::DisplayLineMaker LineMaker(const StructureDocument& document);
};
PreparedResults PrepareResults(StructureDocument& document);
// Reads a document with CliReadOptions and makes its results ready while it is read: the same
// document and results as ReadDocument followed by PrepareResults, in less time and memory. A
// command that then reads every row of a table keeps the display lines made while reading.
ReadResult ReadWithResults(StructureDocument& document, const std::filesystem::path& file,
                           PreparedResults& prepared,
                           results::KeepDisplayLines keep = results::KeepDisplayLines::No);
void WarnUndecodable(std::ostream& err);

// "tessaro-cli: MESSAGE" on err; returns the exit code.
int Fail(std::ostream& err, const std::string& message, int code = 1);

// Why an input file cannot be used: "the file does not exist", or why it cannot even be looked
// at (a folder the user may not enter); empty when it is there.
std::string InputProblem(const std::filesystem::path& file);

// The message for a document that could not be read: "tessaro-cli COMMAND: FILE: what (line N)".
int FailUnreadable(std::ostream& err, const std::string& command, const std::string& file,
                   const ReadResult& read);

// Texts are 8-bit (Windows-1252); JSON wants UTF-8.
std::string ToUtf8(const std::string& bytes);
inline nlohmann::json ToJsonText(const std::string& bytes) {
    return ToUtf8(bytes);
}

// Link messages go to stderr as the English text of their key.
class CliLinkFeedback : public LinkFeedback {
public:
    explicit CliLinkFeedback(std::ostream& err) : err_(err) {}
    void ShowProgress(std::string_view, bool, bool) override {}
    void HideProgress() override {}
    void CloseProgress() override {}
    void SetMainBar(int) override {}
    void SetSecondBar(std::optional<int>) override {}
    void Message(std::string_view textKey, std::string_view suffix) override;
    void PlainMessage(const std::string& text) override;
    bool Silent() const { return silent_; }

private:
    std::ostream& err_;
    bool silent_ = true;
};

}  // namespace tessaro::cli
