/*
 * Holds two constant tables and the lookups over them: the models of the menu, with the adapter
 * kept apart, and the identification table that maps the model texts an instrument reports to
 * model keys. Every lookup walks its table from the top and returns the first match, so row order
 * decides the result. ModelByStoredText falls back to the Auto Find row, and ModelLabel tries an
 * identification row's label first, then two fixed labels, then the model's caption.
 */
#include "core/link/model_table.h"

namespace tessaro {
namespace {

using D = DownloadMethod;
using U = UploadMethod;
// One-letter dialect aliases keep each table row on a single line.
constexpr Dialect A = Dialect::kFamilyA;
constexpr Dialect B = Dialect::kFamilyB;
constexpr Dialect C = Dialect::kFamilyC;

// Each row holds key, caption, stored text, protocol family, dialect, download method and upload
// method, in menu order. The stored text is not always the key: "VX29" stores "VX 29" and "VX31B"
// stores "VX31/31B", so settings text must be resolved with ModelByStoredText, not ModelByKey.
constexpr InstrumentModel kModels[] = {
    {"VX01", "VX 01", "VX01", 3, A, D::kRecordByRecord, U::kConnectOnly},
    {"VX02", "VX 02", "VX02", 1, B, D::kCountedRecordsPlain, U::kNotSupported},
    {"VX03SE", "VX 03SE", "VX03SE", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX04", "VX 04", "VX04", 2, A, D::kStructureThenGroupedResults, U::kMultiLineItems},
    {"VX05", "VX 05", "VX05", 1, B, D::kCountedRecordsPlain, U::kNotSupported},
    {"VX05H", "VX 05H", "VX05H", 1, B, D::kCountedRecordsPlain, U::kNotSupported},
    {"VX05BT", "VX 05BT", "VX05BT", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX05HBT", "VX 05HBT", "VX05HBT", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX06", "VX 06", "VX06", 2, A, D::kStructureThenGroupedResults, U::kMultiLineItems},
    {"VX07", "VX 07", "VX07", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX08", "VX 08", "VX08", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX09", "VX 09", "VX09", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX10", "VX 10", "VX10", 2, A, D::kRecordByRecord, U::kNone},
    {"VX10H", "VX 10H", "VX10H", 2, A, D::kRecordByRecord, U::kNone},
    {"VX11", "VX 11", "VX11", 2, A, D::kRecordByRecord, U::kNone},
    {"VX12", "VX 12", "VX12", 2, A, D::kRecordByRecord, U::kNone},
    {"VX13", "VX 13", "VX13", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX14", "VX 14", "VX14", 1, B, D::kCountedRecordsWithGraphs, U::kNotSupported},
    {"VX15", "VX 15", "VX15", 1, B, D::kCountedRecordsWithGraphs, U::kNotSupported},
    {"VX16", "VX 16", "VX16", 3, A, D::kRecordByRecord, U::kNone},
    {"VX17", "VX 17", "VX17", 3, A, D::kRecordByRecord, U::kNone},
    {"VX18", "VX 18", "VX18", 3, A, D::kRecordByRecord, U::kNone},
    {"VX19M", "VX 19M", "VX19M", 3, A, D::kRecordByRecord, U::kNone},
    {"VX20", "VX 20", "VX20", 2, A, D::kStructureThenGroupedResults, U::kMultiLineItems},
    {"VX21", "VX 21", "VX21", 2, A, D::kStructureThenGroupedResults, U::kMultiLineItems},
    {"VX22", "VX 22", "VX22", 1, B, D::kCountedRecordsPlain, U::kNotSupported},
    {"VX23", "VX23", "VX23", 1, B, D::kCountedRecordsWithGraphs, U::kNotSupported},
    {"VX24M", "VX24M", "VX24M", 3, A, D::kRecordByRecord, U::kNone},
    {"VX25", "VX 25", "VX25", 2, A, D::kRecordByRecord, U::kNone},
    {"VX26", "VX 26", "VX26", 2, A, D::kRecordByRecord, U::kNone},
    {"VX27", "VX 27", "VX27", 2, A, D::kRecordByRecord, U::kNone},
    {"VX28", "VX 28", "VX28", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX29", "VX 29", "VX 29", 1, B, D::kCountedRecordsWithGraphs, U::kNotSupported},
    {"VX30", "VX 30", "VX 30", 1, B, D::kCountedRecordsWithGraphs, U::kNotSupported},
    {"VX31B", "VX 31B", "VX31/31B", 1, B, D::kCountedRecordsPlain, U::kNotSupported},
    {"VX32", "VX 32", "VX32", 3, A, D::kRecordByRecordWithNames, U::kOneLineItems},
    {"VX33", "VX 33", "VX33", 1, C, D::kSingleByteRecords, U::kNone},
    {"AutoFind", "Auto Find", "AutoFind", 0, A, D::kFromIdentification, U::kFromIdentification},
};

// The adapter: found only by automatic identification, no menu entry.
constexpr InstrumentModel kAdapter = {"VX34", "VX 34", "VX34", 3, A, D::kRecordByRecord, U::kNone};

// Several reported texts can name one key; "VX 13", "VX 13B" and "VX 13BT" all give "VX13". The
// "VX 35" to "VX 38-T" rows have autoIdentify false, so only the port search and the model check
// resolve them. The "VX 34" row has portSearch false, so only automatic identification resolves
// it.
constexpr IdentifiedModel kIdentification[] = {
    {"VX 19M", "VX19M", 3, "", A, true},
    {"VX24M", "VX24M", 3, "", A, true},
    {"VX 18", "VX18", 3, "", A, true},
    {"VX 17", "VX17", 3, "", A, true},
    {"VX 16", "VX16", 3, "", A, true},
    {"VX 04", "VX04", 2, "", A, true},
    {"VX 06", "VX06", 2, "", A, true},
    {"VX 10H", "VX10H", 2, "", A, true},
    {"VX 10", "VX10", 2, "", A, true},
    {"VX 11", "VX11", 2, "", A, true},
    {"VX 12", "VX12", 2, "", A, true},
    {"Quenby VX25", "VX25", 2, "", A, true},
    {"Quenby VX26", "VX26", 2, "", A, true},
    {"Quenby VX27", "VX27", 2, "", A, true},
    {"Quenby VX28B", "VX28", 3, "", A, true},
    {"Quenby VX28BT", "VX28", 3, "", A, true},
    {"VX 34", "VX34", 3, "", A, true, false},
    {"VX 13", "VX13", 3, "", A, true},
    {"VX 13B", "VX13", 3, "", A, true},
    {"VX 13BT", "VX13", 3, "", A, true},
    {"VX 07", "VX07", 3, "", A, true},
    {"VX 08", "VX08", 3, "", A, true},
    {"VX 09", "VX09", 3, "", A, true},
    {"VX 01", "VX01", 3, "", A, true},
    {"VX 05BT", "VX05BT", 3, "", A, true},
    {"VX 05HBT", "VX05HBT", 3, "", A, true},
    {"VX 03SE", "VX03SE", 3, "", A, true},
    {"VX 32", "VX32", 3, "Halvard VX 32", A, true},
    {"VX 35", "VX13", 3, "Pellar VX 35 / 36", A, false},
    {"VX 35T", "VX13", 3, "Pellar VX 35 / 36", A, false},
    {"VX 36", "VX13", 3, "Pellar VX 35 / 36", A, false},
    {"VX 36T", "VX13", 3, "Pellar VX 35 / 36", A, false},
    {"VX 37", "VX13", 3, "Ostrel VX 37", A, false},
    {"VX 37T", "VX13", 3, "Ostrel VX 37", A, false},
    {"VX 38", "VX13", 3, "Virmo - VX 38", A, false},
    {"VX 38-T", "VX13", 3, "Virmo - VX 38", A, false},
    {"VX 21", "VX21", 2, "", A, true},
    {"VX 20", "VX20", 2, "", A, true},
    {"VX 14", "VX14", 1, "", B, true},
    {"VX 15", "VX15", 1, "", B, true},
    {"VX 30", "VX30", 1, "", B, true},
    {"VX 29", "VX29", 1, "", B, true},
    {"VX23", "VX23", 1, "", B, true},
    {"VX 05", "VX05", 1, "", B, true},
    {"VX 05H", "VX05H", 1, "", B, true},
    {"Halvard VX 31", "VX31B", 1, "Halvard VX 31 / 31 B", B, true},
    {"Halvard VX 31 B", "VX31B", 1, "Halvard VX 31 / 31 B", B, true},
    {"VX 31", "VX31B", 1, "Halvard VX 31 / 31 B", B, true},
    {"VX 02", "VX02", 1, "", B, true},
    {"VX 22", "VX22", 1, "", B, true},
};

}  // namespace

std::span<const InstrumentModel> ModelTable() { return kModels; }

// Because "AutoFind" is itself a row of kModels, ModelByKey(kAutoFindKey) always finds a model. An
// unknown key gives nullptr.
const InstrumentModel* ModelByKey(std::string_view key) {
    for (const auto& model : kModels) {
        if (model.key == key) return &model;
    }
    return key == kAdapter.key ? &kAdapter : nullptr;
}

// For example, "VX31/31B" returns the VX31B row. The adapter's stored text "VX34" is not in
// kModels, so it falls back to Auto Find, as does any unknown text.
const InstrumentModel& ModelByStoredText(std::string_view stored) {
    for (const auto& model : kModels) {
        if (model.stored == stored) return model;
    }
    return *ModelByKey(kAutoFindKey);
}

std::span<const IdentifiedModel> IdentificationTable() { return kIdentification; }

// Both the dialect and the reported text must match in full. The flag picks which column filters
// the rows: "VX 35" with automaticIdentification true is skipped and gives nullptr, but with false
// it gives the VX13 row.
const IdentifiedModel* IdentifyModelText(std::string_view modelText, Dialect part,
                                         bool automaticIdentification) {
    for (const auto& row : kIdentification) {
        if (row.dialect != part || row.reportedText != modelText) continue;
        if (automaticIdentification ? !row.autoIdentify : !row.portSearch) continue;
        return &row;
    }
    return nullptr;
}

// The first row whose key and reported text both match and whose label is set wins. For example,
// key "VX13" with "VX 37" gives "Ostrel VX 37", while "VX 13" has no label and falls through to
// the caption "VX 13".
std::string ModelLabel(std::string_view key, std::string_view reportedText) {
    for (const auto& row : kIdentification) {
        if (row.key == key && row.reportedText == reportedText && !row.label.empty()) {
            return std::string(row.label);
        }
    }
    // These fixed labels cover calls made without a reported text, which the row loop above cannot
    // match.
    if (key == "VX32") return "Halvard VX 32";
    if (key == "VX31B") return "Halvard VX 31 / 31 B";
    const InstrumentModel* model = ModelByKey(key);
    // A key that no table knows yields an empty label.
    return model ? std::string(model->caption) : std::string();
}

}  // namespace tessaro
