#pragma once

// The page table of a document's certificate: which sheet prints in which place, and the
// report numbers that tie every sheet to its Object or Block.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/structure/structure_document.h"

namespace tessaro::reports {

inline constexpr int kRowsPerCircuitSheet = 22;
inline constexpr int kMaxCertificatePages = 500;

enum class SheetKind : std::uint8_t { Object = 0, Circuits = 1, Handover = 2, Structure = 3 };

struct TPageData_DE {
    SheetKind kind = SheetKind::Object;
    std::int32_t pageNumber = 0;  // position in the whole table
    // Each Object's certificate is a set of its own (sheets 1 to 4) that goes to its client:
    // its page boxes count within the set.
    std::int32_t numberInSet = 0;
    std::int32_t setSize = 0;
    std::int32_t itemNumber = 0;  // report number of the Object or Block
    bool printed = false;
    bool selected = false;
    std::int32_t continuation = 0;  // sheet 2: rows continuation * 22 onwards
    std::string pageText;
    std::int32_t structureStart = 0;  // sheet 4: 1-based index of the first item drawn
};

struct TFileProtData_DE {
    std::vector<TPageData_DE> pages;
    std::int32_t currentPage = 0;  // 1-based
    // The structure wanted more pages than the table holds; the rest were left out.
    bool truncated = false;
    // The structure sheets leave out items deeper than the desktop's tree shows.
    bool structureCut = false;
    std::int32_t PageCount() const { return static_cast<std::int32_t>(pages.size()); }
};

enum class BuildMode : std::uint8_t { Create, Preview };

// The 1-based start index of every structure sheet of the branch below `top` (entry 0 is 1).
using StructureSheetStarts = std::function<std::vector<int>(const StructureNode& top)>;

// Builds the page table for `selected` (the root or an Object); in Create mode the items inside
// it are numbered afresh. Every Object inside gets its complete set: sheet 1, the sheets 2 and 3
// of its Blocks, then its structure sheets drawn from the Object down. Returns the page count
// (0: nothing to show).
int BuildPages(StructureDocument& document, StructureNode* selected, BuildMode mode,
               TFileProtData_DE& table, const StructureSheetStarts& structureStarts);

// Gives every item except the root whose report number is 0 the next number above the highest
// in use, in tree order.
void NumberMissingItems(StructureDocument& document);

// The text of a page box: the page's own text, or "n/N" within its set when it has none.
std::string PageBoxText(const TPageData_DE& page);

}  // namespace tessaro::reports
