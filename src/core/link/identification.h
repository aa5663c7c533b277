#pragma once

#include <string>
#include <string_view>

#include "core/link/link_session.h"
#include "core/structure/document_header.h"

namespace tessaro {

// What the program knows about the instrument link between operations: the marked model, its
// dialect number, and the identification of the instrument last connected.
struct LinkState {
    std::string selectedKey = "AutoFind";
    int protocolFamily = 0;
    TInstrumentData instrument;
    // The product title: the family-B version field is read by the variant's rules.
    std::string variantName;
};

// Marks a model as the menu handlers do: the key and its ProtocolFamily.
void SelectModel(LinkState& state, std::string_view key);

// Marks a model that identification found: its menu entry and ProtocolFamily. A model without
// a menu entry (the adapter) only sets its ProtocolFamily; the menu stays where it was.
void MarkIdentifiedModel(LinkState& state, std::string_view key);

// "MWH" over family A: lines "01." to "12." until "SER"; false on a line time-out.
bool IdentifyFamilyA(LinkSession& session, TInstrumentData& data);
// "MWH" over family B (and "MHW" for firmware 1.1 and later when queryHardware is set and the
// selected model is a family-B model).
bool IdentifyFamilyB(LinkSession& session, TInstrumentData& data, bool queryHardware,
                     std::string_view selectedKey, std::string_view variantName);
// "t" over family C: the 362-byte instrument block.
bool IdentifyFamilyC(LinkSession& session, TInstrumentData& data);

// Wakes whichever of families A and B answers within 4.32 s and identifies it. Returns the
// identified key (empty when nothing answered or the model text is unknown) and marks it.
std::string AutoIdentify(LinkSession& session, LinkState& state);
// The marked model; with Auto Find, the identified one (then a 1 s pause).
std::string CurrentModelKey(LinkSession& session, LinkState& state);

// Whether the identified instrument is the selected family-A model.
bool MatchesSelectedModel(const TInstrumentData& data, std::string_view key);
// Whether a family-B instrument reporting this model text may be downloaded as the key.
bool MatchesCountedModel(std::string_view modelText, std::string_view key);

// Sets the region code from the suffix of a version text; no known suffix keeps the old code.
void RegionFromVersion(std::string_view text, std::string& regionCode);

// The firmware number of a family-B version text: its digits and dots (dots before the first
// digit skipped) read as a decimal number.
double FirmwareNumber(std::string_view version);

}  // namespace tessaro
