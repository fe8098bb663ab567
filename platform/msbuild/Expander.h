#pragma once

#include <functional>

#include "msbuild/ProjectState.h"

namespace msbuild {

/// A "%(Name)" or "%(Type.Name)".
struct TMetadataReference {
    std::string Type, Name;
    bool operator==(const TMetadataReference&) const = default;
};

/// What one run of a batched element sees in place of the project's whole lists.
struct TBatch {
    TTextMap<TItems> Items;
    std::vector<std::pair<TMetadataReference, std::string>> Metadata;
};

/// Gives the text of one element its meaning: "$(Property)", "@(Type->'%(Filename).o', ' ')" and "%(Metadata)".
/// What it answers is still escaped. What it cannot understand is an EProjectError at the element.
class TExpander {
public:
    TExpander(const TProjectState& state, const TElement& element, const TBatch* batch = nullptr)
        : FState(state), FElement(element), FBatch(batch) {}

    /// The same, with "%(Name)" meaning this item's metadata unless the batch has a value.
    TExpander For(const TItem& item) const;

    /// Leaves references to items as they are.
    std::string ExpandProperties(std::string_view text) const;
    std::string Expand(std::string_view text) const;
    /// The entries of a ";"-separated list. Those that come from an item list keep their metadata.
    TItems ExpandList(std::string_view text) const;
    /// The same entries as unescaped text.
    TStrings ExpandNames(std::string_view text) const;

    const TItems& ItemsOf(std::string_view type) const;
    const TProjectState& State() const { return FState; }
    const TElement& Element() const { return FElement; }

private:
    struct TItemReference;

    std::optional<std::string> PropertyValue(std::string_view name) const;
    std::string ExpandMetadata(std::string_view text) const;
    std::string ExpandItems(std::string_view text) const;
    std::optional<TItemReference> ParseItemReference(std::string_view inside) const;
    TItems Select(const TItemReference& reference) const;

    const TProjectState& FState;
    const TElement& FElement;
    const TBatch* FBatch;
    const TItem* FItem = nullptr;
};

/// The length of the "$(...)", "@(...)" or "%(...)" that starts the text; 0 when none does.
size_t ReferenceLength(std::string_view text);

/// What a text refers to outside of transforms.
struct TReferences {
    void Collect(std::string_view text);

    TStrings ItemTypes;
    std::vector<TMetadataReference> Metadata;
};

}  // namespace msbuild
