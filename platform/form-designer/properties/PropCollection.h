#pragma once

#include "form-designer/properties/PropKinds.h"

inline namespace dravel {

/// The items of a collection as the form file holds them: "<item ... end item ... end>". Each item keeps its text
/// between "item" and "end" as it was.
class TCollectionText {
public:
    /// Throws when the text is no collection.
    explicit TCollectionText(std::string_view text);

    const TStrings& Items() const { return FItems; }
    void Add() { FItems.emplace_back("\n  "); }
    void Delete(size_t index);
    void Move(size_t from, size_t to);
    std::string Text() const;
    /// The item's properties as the form file writes them, one to a line, and the item made of such lines.
    std::string ItemProperties(size_t index) const;
    void SetItemProperties(size_t index, std::string_view properties);
    /// "0 - Width = 50": the index and the item's first line, or "0 - TCollectionItem" for an empty one.
    std::string Caption(size_t index, std::string_view itemClass) const;

private:
    TStrings FItems;
};

bool IsCollectionText(std::string_view text);

/// A collection: in the collection editor its items are added, deleted and moved, and their properties typed.
class TCollectionProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    bool HoldsDefault() override;
    void Edit() override;
    bool AllowsMultiSelect() override { return false; }

    /// The items of the first object's collection.
    TCollectionText Items() const { return TCollectionText(GetText(0)); }
    void SetItems(const TCollectionText& items) { SetText(items.Text()); }
};

/// The collection editor on the component's collection property; throws when it has none of that name.
void EditCollection(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component,
                    std::string_view propertyName);

}  // namespace dravel
