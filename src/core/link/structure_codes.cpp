/*
 * Translates between item types and instrument structure codes by a linear scan of one pair table,
 * in which each type and each code appears once.
 */
#include "core/link/structure_codes.h"

#include <utility>

namespace tessaro {
namespace {

// {item type, structure code}
constexpr std::pair<int, int> kCodes[] = {
    {1, 1},   {2, 3},   {3, 24},  {4, 25},  {5, 5},   {6, 23},  {7, 26},
    {8, 27},  {9, 28},  {10, 29}, {11, 30}, {12, 31}, {13, 32}, {14, 22},
    {15, 19}, {16, 20}, {17, 21}, {30, 2},  {31, 4},  {33, 6},  {34, 8},
    {36, 9},  {37, 10}, {38, 11}, {39, 12}, {40, 13}, {41, 14}, {42, 7},
};

// Type 22 has no code of its own, so an unknown code read back yields a type StructureCodeOf
// returns empty for.
constexpr int kUnknownCodeType = 22;

}  // namespace

std::string StructureCodeOf(int type) {
    for (const auto& [itemType, code] : kCodes) {
        if (itemType == type) return std::to_string(code);
    }
    return {};
}

int TypeOfStructureCode(int code) {
    for (const auto& [itemType, structureCode] : kCodes) {
        if (structureCode == code) return itemType;
    }
    return kUnknownCodeType;
}

}  // namespace tessaro
