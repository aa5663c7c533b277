#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/link/link_session.h"

namespace tessaro {

enum class DownloadMethod {
    kRecordByRecord,
    kRecordByRecordWithNames,
    kStructureThenGroupedResults,
    kCountedRecordsPlain,
    kCountedRecordsWithGraphs,
    kSingleByteRecords,
    kFromIdentification,
};

enum class UploadMethod {
    kNone,          // the model takes no structure from the program
    kNotSupported,  // family B
    kOneLineItems,
    kMultiLineItems,
    kConnectOnly,   // connects and identifies, sends nothing
    kFromIdentification,
};

// One instrument model: its menu key and caption, the text stored in "InstrModel", its command
// dialect (ProtocolFamily 0 Auto Find, 1 family B and C, 2 older family A, 3 newer family A),
// and how it downloads results and takes a structure.
struct InstrumentModel {
    std::string_view key;
    std::string_view caption;
    std::string_view stored;
    int protocolFamily;
    Dialect dialect;
    DownloadMethod download;
    UploadMethod upload;
};

// Every model in menu order, Auto Find last. The adapter key "VX34" has no menu entry and is
// not in this list (ModelByKey knows it).
std::span<const InstrumentModel> ModelTable();
const InstrumentModel* ModelByKey(std::string_view key);
// The model whose stored text this is; "AutoFind" for a text that matches no row.
const InstrumentModel& ModelByStoredText(std::string_view stored);
inline constexpr std::string_view kAutoFindKey = "AutoFind";

// One row of the identification table: reported model texts and the key they identify.
struct IdentifiedModel {
    std::string_view reportedText;
    std::string_view key;
    int protocolFamily;
    std::string_view label;  // the COM dialog's label when it differs from the caption
    Dialect dialect;         // family A or B part of the table
    bool autoIdentify;       // false for texts only the port search and the model check know
    bool portSearch = true;  // false for the adapter: only automatic identification knows it
};
std::span<const IdentifiedModel> IdentificationTable();
// Looks a reported model text up in one part of the table (whole and case-sensitive), among
// the rows automatic identification knows or those the COM port search knows.
const IdentifiedModel* IdentifyModelText(std::string_view modelText, Dialect part,
                                         bool automaticIdentification);

// The label the COM port dialog shows for a model found by the search.
std::string ModelLabel(std::string_view key, std::string_view reportedText = {});

}  // namespace tessaro
