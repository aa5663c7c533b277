/*
 * Moves the seven header texts between a PrintHeader and a HeaderTexts array, and reads or writes
 * them in the settings store under fixed value names. The last-used set takes the bare names and
 * the defaults take "Def" appended. Read and Write share kNames, whose order must match the array
 * positions that HeaderTextsOf and ApplyHeaderTexts use.
 */
#include "core/reports/print_header_settings.h"

namespace tessaro::reports {

namespace {

constexpr std::array<const char*, 7> kNames = {"Operator1", "Operator2", "Operator3", "TestSite1",
                                               "TestSite2", "TestSite3", "Footer"};

void Read(const SettingsStore& store, HeaderTexts& texts, const char* suffix) {
    // An unavailable store leaves every entry as the caller passed it.
    if (!store.IsAvailable()) return;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // Only a value the store returns overwrites its entry. For example, a missing "FooterDef"
        // leaves texts[6] unchanged.
        if (auto value = store.ReadString(std::string(kNames[i]) + suffix)) texts[i] = *value;
    }
}

void Write(SettingsStore& store, const HeaderTexts& texts, const char* suffix) {
    // With no store available, nothing is written.
    if (!store.IsAvailable()) return;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        store.WriteString(std::string(kNames[i]) + suffix, texts[i]);
}

}  // namespace

HeaderTexts HeaderTextsOf(const PrintHeader& header) {
    return {header.OperatorLine1, header.OperatorLine2, header.OperatorLine3, header.SiteLine1,
            header.SiteLine2,     header.SiteLine3,     header.Footer};
}

void ApplyHeaderTexts(const HeaderTexts& texts, PrintHeader& header) {
    header.OperatorLine1 = texts[0];
    header.OperatorLine2 = texts[1];
    header.OperatorLine3 = texts[2];
    header.SiteLine1 = texts[3];
    header.SiteLine2 = texts[4];
    header.SiteLine3 = texts[5];
    header.Footer = texts[6];
}

void ReadLastUsed(const SettingsStore& store, HeaderTexts& texts) {
    Read(store, texts, "");
}
void WriteLastUsed(SettingsStore& store, const HeaderTexts& texts) {
    Write(store, texts, "");
}
void ReadDefaults(const SettingsStore& store, HeaderTexts& texts) {
    Read(store, texts, "Def");
}
void WriteDefaults(SettingsStore& store, const HeaderTexts& texts) {
    Write(store, texts, "Def");
}

}  // namespace tessaro::reports
