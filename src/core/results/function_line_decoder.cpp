/*
 * Decodes one function line, a text such as "F;12;a;b;", into the record that its code selects.
 * DecodeFunctionLine clears the previous record, reads the code and finds its FunctionCode. It
 * sets default units and the System start, then hands the fields after the code to a LineDecoder.
 * For each field, LineDecoder picks the first table rule that lists the field and whose condition
 * holds, and performs that rule's action on slots or header bytes. Count and Elements rules fill
 * the dynamic arrays: harmonics or scope points in POWER, and the PV curve points with their peak
 * and chart axis maxima.
 */
#include "core/results/function_line_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "core/results/function_codes.h"
#include "core/results/record_catalogue.h"

namespace tessaro::results {
namespace {

// Compared exactly against DecodeContext::region, so any other spelling or case counts as another
// region.
constexpr std::string_view kRegionTarvo = "Tarvo";
// A curve field whose text equals either of these blank forms is stored as "0" by StoreCurvePoint.
constexpr std::string_view kBlank3 = "#S272#S272#S272";
constexpr std::string_view kBlank4 = "#S272#S272#S272#S272";

// Axis maxima of the PV curve charts.
constexpr double kVoltAxes[] = {25, 50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
// Each table is ascending; CurveAxisMaximum relies on that order to pick the first step above the
// largest value.
constexpr double kAmpereAxes[] = {1, 5, 10, 15, 20, 25};
constexpr double kWattAxes[] = {20,   50,   100,   200,   500,   1000,
                                2000, 5000, 10000, 20000, 50000, 100000};

std::span<const double> AxisTable(CurveQuantity quantity) {
    switch (quantity) {
        case CurveQuantity::U:
        case CurveQuantity::Ustc:
            return kVoltAxes;
        case CurveQuantity::I:
        case CurveQuantity::Istc:
            return kAmpereAxes;
        case CurveQuantity::P:
        case CurveQuantity::Pstc:
            break;
    }
    return kWattAxes;
}

// A whole decimal number with an optional sign, as the instrument writes counts.
std::optional<int> WholeNumber(std::string_view text) {
    // One leading '+' is dropped; a second '+' is rejected at the next line, while from_chars
    // reads a '-' sign itself.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12x" or "1.5" gives no number.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool StartsWithDash(std::string_view text) {
    return !text.empty() && text.front() == '-';
}

// Each ';' from position onward ends one more field, because Run treats text after the last ';' as
// no field.
std::size_t FieldsAfter(std::string_view line, std::size_t position) {
    return static_cast<std::size_t>(
        std::count(line.begin() + static_cast<std::ptrdiff_t>(position), line.end(), ';'));
}

// Index order U, I, Ustc, Istc, P, Pstc matches the block order of the curve fields; any index
// above 4 maps to Pstc.
TResultValue& CurveValue(TGraph_Piont& point, int quantity) {
    switch (quantity) {
        case 0:
            return point.U;
        case 1:
            return point.I;
        case 2:
            return point.Ustc;
        case 3:
            return point.Istc;
        case 4:
            return point.P;
        default:
            return point.Pstc;
    }
}

// A quantity outside the six enumerators leaves the graph unchanged.
void StoreCurveMaxima(TGraphData_Solar& graph, CurveQuantity quantity, double peak, double axis) {
    switch (quantity) {
        case CurveQuantity::U:
            graph.PeakU = peak, graph.MaxU = axis;
            break;
        case CurveQuantity::I:
            graph.PeakI = peak, graph.MaxI = axis;
            break;
        case CurveQuantity::Ustc:
            graph.PeakUstc = peak, graph.MaxUstc = axis;
            break;
        case CurveQuantity::Istc:
            graph.PeakIstc = peak, graph.MaxIstc = axis;
            break;
        case CurveQuantity::P:
            graph.PeakP = peak, graph.MaxP = axis;
            break;
        case CurveQuantity::Pstc:
            graph.PeakPstc = peak, graph.MaxPstc = axis;
            break;
    }
}

// Casts 0 to 5 to CurveQuantity, so every peak becomes 0 and every maximum becomes its table's
// smallest axis, for example 25 for volts.
void ResetCurveMaxima(TGraphData_Solar& graph) {
    for (int q = 0; q < 6; ++q) {
        const auto quantity = static_cast<CurveQuantity>(q);
        StoreCurveMaxima(graph, quantity, 0, AxisTable(quantity).front());
    }
}

// Values that BaseValue or ReadNumber cannot turn into a number are skipped; if none can be read,
// the peak stays 0 and the axis is the table's first entry.
void ComputeCurveAxis(TGraphData_Solar& graph, int quantityIndex) {
    double largest = 0;
    for (TGraph_Piont& point : graph.Points) {
        const TResultValue& value = CurveValue(point, quantityIndex);
        const auto base = BaseValue(value.Value, value.Unit);
        if (!base) continue;
        const auto number = ReadNumber(*base);
        if (number && *number > largest) largest = *number;
    }
    const auto quantity = static_cast<CurveQuantity>(quantityIndex);
    StoreCurveMaxima(graph, quantity, largest, CurveAxisMaximum(quantity, largest));
}

// One decode in progress.
class LineDecoder {
public:
    // The record access and the region test are computed once here, and every field of the line
    // reuses them.
    LineDecoder(std::string_view line, const FunctionCode& code, const DecodeContext& context,
                TResultsData& data, bool& formatError)
        : line_(line),
          code_(code),
          context_(context),
          data_(data),
          formatError_(formatError),
          access_(AccessOf(data, code.record)),
          tarvo_(context.region == kRegionTarvo) {}

    // Returns false when the decode ended early.
    bool Run(std::size_t position) {
        // The first field after the code is numbered 3, matching the field numbers the rule tables
        // use.
        int field = 3;
        const bool endsAtBang = (code_.flags & kEndsAtBang) != 0;
        while (position < line_.size()) {
            // Checked only at the start of a field, so the '!' must come right after a ';'.
            if (endsAtBang && line_[position] == '!') break;
            const std::size_t end = line_.find(';', position);
            if (end == std::string_view::npos) break;  // text after the last ";" is no field
            // Set before ApplyField so that StoreCount can count the fields that still follow the
            // current one.
            position_ = end + 1;
            if (!ApplyField(field, line_.substr(position, end - position))) return false;
            position = end + 1;
            // Stops before the field counter could overflow past INT_MAX.
            if (field == std::numeric_limits<int>::max()) break;
            ++field;
        }
        return true;
    }

private:
    // A header the record lacks reads as 0, so the mask tests then check bit 0.
    std::uint8_t HeaderValue(HeaderField field) const {
        const std::uint8_t* byte = access_.Header(field);
        return byte ? *byte : 0;
    }

    static bool InMask(std::uint32_t mask, std::uint8_t value) {
        if (mask == kAnyValue) return true;
        // Values of 32 or more match only a rule that accepts any value.
        return value < 32 && ((mask >> value) & 1u) != 0;
    }

    bool Holds(const FieldRule& rule) const {
        if (!InMask(rule.modes, HeaderValue(HeaderField::Mode))) return false;
        if (!InMask(rule.gates, HeaderValue(code_.gate))) return false;
        if (!InMask(rule.systems, HeaderValue(HeaderField::System))) return false;
        if (rule.code != 0 && rule.code != code_.code) return false;
        if (rule.newerProtocol >= 0 && (context_.protocolVersion > 1) != (rule.newerProtocol == 1))
            return false;
        if (rule.tarvo >= 0 && tarvo_ != (rule.tarvo == 1)) return false;
        // The slot test is the last check, so its result decides the rule directly.
        if (rule.test != SlotTest::None) {
            const std::string& value = Slot(rule.testSlot).Value;
            switch (rule.test) {
                case SlotTest::Empty:
                    return value.empty();
                case SlotTest::NotEmpty:
                    return !value.empty();
                case SlotTest::Equals:
                    return value == rule.testText;
                case SlotTest::None:
                    break;
            }
        }
        return true;
    }

    TResultValue& Slot(int slot) const {
        // The tables name slots of the code's own record only; a unit test walks every rule.
        return access_.slots[static_cast<std::size_t>(slot)];
    }

    // Only ever sets the caller's flag, never clears it, so several flagged fields or lines leave
    // it true.
    void Flag() { formatError_ = true; }

    // A field listed only by rules whose conditions all fail does nothing, while an unlisted field
    // other than 3 sets the error flag.
    bool ApplyField(int field, std::string_view text) {
        bool listed = false;
        for (const FieldRule& rule : code_.rules) {
            if (field < rule.first || field > rule.last) continue;
            listed = true;
            if (Holds(rule)) return Apply(rule, field, text);
        }
        if (!listed && field != 3) Flag();
        return true;
    }

    void StorePrefixed(int slot, std::string_view name, std::string_view text) {
        // The text is passed to SplitPrefixInto with the function number, the prefix name and all
        // of the record's slots, and what it returns becomes the slot's value.
        Slot(slot).Value.assign(SplitPrefixInto(code_.functionNumber, name, text, access_.slots));
    }

    bool Apply(const FieldRule& rule, int field, std::string_view text) {
        switch (rule.action) {
            case Action::Slot:
                Slot(rule.slot).Value.assign(text);
                return true;
            case Action::SlotDash:
                Slot(rule.slot).Value.assign(StartsWithDash(text) ? "-" : text);
                return true;
            case Action::Prefix:
                StorePrefixed(rule.slot, rule.prefixName, text);
                return true;
            case Action::PrefixDash:
                if (StartsWithDash(text)) {
                    Slot(rule.slot).Value.assign("-");
                } else {
                    StorePrefixed(rule.slot, rule.prefixName, text);
                }
                return true;
            case Action::Map:
                return ApplyMap(*rule.map, rule.header, text);
            case Action::SlotText:
                for (const TokenText& entry : rule.texts) {
                    if (entry.token == text) {
                        Slot(rule.slot).Value.assign(entry.text);
                        return true;
                    }
                }
                Flag();
                return true;
            case Action::SlotByKind:
                // Only the value of Kind mod 6 chooses the slot, so a Kind of 7 writes slot 1.
                Slot(HeaderValue(HeaderField::Kind) % 6).Value.assign(text);
                return true;
            case Action::Range:
                // Offsets from the rule's first field; with first 10 and slot 4, field 12 lands in
                // slot 6.
                Slot(rule.slot + (field - rule.first)).Value.assign(text);
                return true;
            case Action::List: {
                // The list entry is chosen by field - first, so the list must hold an entry for
                // every field from first to last.
                const ListSlot& target = rule.list[static_cast<std::size_t>(field - rule.first)];
                if (target.prefixName.empty()) {
                    Slot(target.slot).Value.assign(text);
                } else {
                    StorePrefixed(target.slot, target.prefixName, text);
                }
                return true;
            }
            case Action::Ignore:
            case Action::Nothing:
                return true;
            case Action::Error:
                Flag();
                return true;
            case Action::Count:
                StoreCount(rule.slot, text);
                return true;
            case Action::Elements:
                StoreElement(field, text);
                return true;
        }
        return true;
    }

    // A record without this header still matches tokens but writes nothing.
    bool ApplyMap(const ValueMap& map, HeaderField header, std::string_view token) {
        std::uint8_t* byte = access_.Header(header);
        for (const MapEntry& entry : map.entries) {
            if (entry.token == token) {
                // StatusRead is set even for a kLeave entry, as long as the token was found and
                // the header is Status.
                if (byte && entry.value != kLeave) *byte = entry.value;
                if (header == HeaderField::Status) data_.StatusRead = true;
                return true;
            }
        }
        switch (map.unlisted) {
            case Unlisted::Error:
                Flag();
                return true;
            case Unlisted::UseDefault:
                if (byte) *byte = map.otherwise;
                return true;
            case Unlisted::Keep:
                return true;
            // With wholeLow 0 and wholeHigh 9, "5" stores `otherwise`, "12" only flags, and "x"
            // flags and returns false, which ends the whole decode as Failed.
            case Unlisted::WholeOrFail: {
                const auto number = WholeNumber(token);
                if (!number) {
                    Flag();
                    return false;
                }
                if (*number >= map.wholeLow && *number <= map.wholeHigh) {
                    if (byte) *byte = map.otherwise;
                } else {
                    Flag();
                }
                return true;
            }
        }
        return true;
    }

    // The count of a dynamic array. Arrays are never made longer than the fields the line
    // still holds, so a wild count cannot exhaust memory; the count itself is kept as sent.
    void StoreCount(int slot, std::string_view text) {
        // A text that is no number counts as 0.
        const auto number = WholeNumber(text);
        count_ = number.value_or(0);
        const std::size_t remaining = FieldsAfter(line_, position_);
        // With a count of 100 and 20 fields left, arraySize_ becomes 20; a negative count gives 0.
        arraySize_ =
            std::min<std::size_t>(count_ > 0 ? static_cast<std::size_t>(count_) : 0, remaining);
        if (code_.record == RecordId::POWER) {
            // A non-numeric count is stored as "0", while a numeric one keeps its original text,
            // sign included.
            Slot(slot).Value.assign(number ? text : std::string_view("0"));
            return;
        }
        TGraphData_Solar& graph = Graph();
        // PointCount keeps the sent count, which may exceed the number of points actually
        // allocated.
        graph.PointCount = count_;
        graph.Points.assign(arraySize_, TGraph_Piont{});
        ResetCurveMaxima(graph);
    }

    // Without a caller's graph, points go to a member graph that is discarded together with the
    // decoder.
    TGraphData_Solar& Graph() { return context_.graph ? *context_.graph : scratchGraph_; }

    void StoreElement(int field, std::string_view text) {
        if (code_.record == RecordId::POWER) {
            StorePowerElement(field, text);
        } else {
            StoreCurvePoint(field, text);
        }
    }

    void StorePowerElement(int field, std::string_view text) {
        // Mode 2 selects the harmonics array; every other Mode fills the scope array.
        const bool harmonics = HeaderValue(HeaderField::Mode) == 2;
        const std::size_t count = count_ > 0 ? static_cast<std::size_t>(count_) : 0;
        const auto index = static_cast<std::size_t>(field - 8);
        // The arrays are rebuilt only when field 8, the first element, arrives, with units "V" and
        // "A".
        if (field == 8) {
            if (harmonics) {
                data_.POWER.Harmonics.assign(arraySize_, THarmonic_Piont{{{}, "V"}, {{}, "A"}});
            } else {
                data_.POWER.Scope.assign(arraySize_, TScope_Piont{{{}, "V"}, {{}, "A"}});
            }
        }
        // The first count elements are voltages and the next count are currents; with count 3,
        // fields 8 to 10 are voltages, 11 to 13 are currents, and field 14 sets the flag.
        if (index >= 2 * count) {
            Flag();
            return;
        }
        const bool voltage = index < count;
        const std::size_t element = voltage ? index : index - count;
        TResultValue* target = nullptr;
        if (harmonics && element < data_.POWER.Harmonics.size()) {
            target =
                voltage ? &data_.POWER.Harmonics[element].U : &data_.POWER.Harmonics[element].I;
        } else if (!harmonics && element < data_.POWER.Scope.size()) {
            target = voltage ? &data_.POWER.Scope[element].U : &data_.POWER.Scope[element].I;
        }
        // Elements beyond the capped array size are dropped without a flag.
        if (!target) return;
        const SplitText split = SplitNumber(text);
        target->Value.assign(split.number);
        // The prefix split off from the number is prepended to the unit, so "3.2m" with unit "V"
        // gives "3.2" and a unit starting with "m".
        ApplySplitOff(target->Unit, split.splitOff, PrefixRule::Prepend);
    }

    void StoreCurvePoint(int field, std::string_view text) {
        const std::size_t count = count_ > 0 ? static_cast<std::size_t>(count_) : 0;
        // The curve elements start at field 38 and come in six blocks of count points each, one
        // block per quantity.
        const auto index = static_cast<std::size_t>(field - 38);
        if (count == 0 || index >= 6 * count) {
            Flag();
            return;
        }
        // With count 4, field 45 has index 7, giving quantity 1 (I) and point 3.
        const int quantity = static_cast<int>(index / count);
        const std::size_t point = index % count;
        TGraphData_Solar& graph = Graph();
        if (point >= graph.Points.size()) return;
        TResultValue& target = CurveValue(graph.Points[point], quantity);
        if (text == kBlank3 || text == kBlank4) {
            target.Value.assign("0");
        } else if (quantity >= 4) {  // P and Pstc carry their prefix into the point's unit
            const SplitText split = SplitNumber(text);
            target.Value.assign(split.number);
            ApplySplitOff(target.Unit, split.splitOff, PrefixRule::Prepend);
        } else {
            target.Value.assign(text);
        }
        // When a quantity's last point arrives, the peak and axis of that quantity are computed
        // over all of its points.
        if (point + 1 == count) ComputeCurveAxis(graph, quantity);
    }

    std::string_view line_;
    const FunctionCode& code_;
    const DecodeContext& context_;
    TResultsData& data_;
    bool& formatError_;
    RecordAccess access_;
    bool tarvo_;
    std::size_t position_ = 0;  // just after the current field's ";"
    int count_ = 0;
    std::size_t arraySize_ = 0;
    TGraphData_Solar scratchGraph_;
};

const UnitTexts& DefaultUnitTexts() {
    // Built once on first use and shared by every later decode that has no unit texts of its own.
    static const UnitTexts texts;
    return texts;
}

// The code text when it is a plain decimal number; an empty view otherwise.
bool IsDecimal(std::string_view text) {
    // At most nine digits, so every accepted text fits in an int.
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

double CurveAxisMaximum(CurveQuantity quantity, double largest) {
    const auto table = AxisTable(quantity);
    // Returns the upper end of the first interval (table[i], table[i+1]] containing largest; in
    // volts 230 gives 300.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (largest > table[i] && largest <= table[i + 1]) return table[i + 1];
    }
    // Values at or below the first entry, and values above the last, both fall back to the first
    // entry; in volts 1500 gives 25.
    return table.front();
}

int FunctionCodeOf(std::string_view line) {
    // The code is read from the third character up to the next ';'.
    if (line.size() < 3 || line.front() != 'F') return -1;
    const std::size_t end = line.find(';', 2);
    if (end == std::string_view::npos) return -1;
    const std::string_view text = line.substr(2, end - 2);
    // Leading zeros are rejected, so "07" gives -1, while a lone "0" is accepted.
    if (!IsDecimal(text) || (text.size() > 1 && text.front() == '0')) return -1;
    int code = 0;
    std::from_chars(text.data(), text.data() + text.size(), code);
    return code;
}

DecodeOutcome DecodeFunctionLine(std::string_view line, const DecodeContext& context,
                                 TResultsData& data, bool& formatError) {
    // Lines not starting with 'F' leave the data untouched.
    if (line.empty() || line.front() != 'F') return DecodeOutcome::NotAFunctionLine;
    // The link's check value ";!" + four characters is no field.
    if (line.size() >= 6 && line.substr(line.size() - 6, 2) == ";!") line.remove_suffix(6);

    // The record filled by the previous line is cleared before anything else, so even a failed
    // decode leaves no old values behind.
    ClearRecord(data, data.Filled);
    data.Filled = RecordId::None;
    data.Code.clear();
    data.StatusRead = false;

    const std::size_t codeEnd = line.size() < 3 ? std::string_view::npos : line.find(';', 2);
    if (codeEnd == std::string_view::npos) return DecodeOutcome::NoCode;
    const std::string_view codeText = line.substr(2, codeEnd - 2);
    // The code text is kept when it is decimal, even one with leading zeros that the table lookup
    // rejects.
    if (IsDecimal(codeText)) data.Code.assign(codeText);

    const int number = FunctionCodeOf(line);
    const FunctionCode* code = number >= 0 ? FindFunctionCode(number) : nullptr;
    if (!code) {
        formatError = true;
        return DecodeOutcome::UnknownCode;
    }
    // Filled is set before the fields are read, so a decode that fails part way still marks the
    // record as filled.
    data.Filled = code->record;
    const RecordAccess access = AccessOf(data, code->record);
    // Default units apply only to codes whose function number is not 0.
    if (code->functionNumber != 0) {
        SetDefaultUnits(code->record, access.slots,
                        context.unitTexts ? *context.unitTexts : DefaultUnitTexts());
    }
    if (code->flags & kSystemStartsAt1) {
        if (std::uint8_t* system = access.Header(HeaderField::System)) *system = 1;
    }
    LineDecoder decoder(line, *code, context, data, formatError);
    return decoder.Run(codeEnd + 1) ? DecodeOutcome::Decoded : DecodeOutcome::Failed;
}

}  // namespace tessaro::results
