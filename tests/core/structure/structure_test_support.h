#pragma once

#include <map>
#include <string>

#include "core/structure/item_types.h"
#include "core/structure/structure_document.h"
#include "core/structure/text_lookup.h"
#include "core/structure/tree_editing.h"

namespace tessaro::test {

inline TextLookup FakeTexts(std::map<std::string, std::string> texts = {}) {
    return [texts = std::move(texts)](std::string_view key) {
        const auto found = texts.find(std::string(key));
        return found == texts.end() ? std::string("**") : found->second;
    };
}

// Adds an item named exactly as given, whatever the default name rule would say.
inline StructureNode& AddNamed(StructureDocument& document, StructureNode& parent, int32_t type,
                               const std::string& name) {
    document.Template().Name = name;
    const EditResult result = AddItem(document, type, &parent);
    StructureNode& item = *result.item;
    item.data.Name = name;
    return item;
}

// A new document: root "All items" and one Object.
inline void StartDocument(StructureDocument& document) {
    document.SetRootText("All items");
    document.Template().Name = "Object";
    CreateNewDocumentTree(document);
}

}  // namespace tessaro::test
