/*
 * Splits the run of an element into batches by the metadata it refers to. ReferencesOf gathers the
 * references of the whole element tree, and MakeBatches uses them to choose the lists to divide
 * and to group their items by metadata values. Lists that are not divided reach every batch as the
 * outer run has them.
 */
#include "msbuild/Batching.h"

#include "base/Format.h"

namespace msbuild {
namespace {

void Collect(const TElement& element, TReferences& references) {
    references.Collect(element.Text);
    for (const auto& attribute : element.Attributes)
        references.Collect(attribute.Value);
    for (const TElement& child : element.Children)
        Collect(child, references);
}

/// A list is divided if the metadata names it, or names no list at all.
TStrings DividedTypes(const TReferences& references) {
    TStrings types;
    // A type is kept once, since a repeated one would put its items into their batches twice.
    for (const TMetadataReference& metadata : references.Metadata)
        for (const std::string& type : metadata.Type.empty() ? references.ItemTypes : TStrings{metadata.Type})
            if (IndexText(type, types) < 0)
                types.push_back(type);
    return types;
}

}  // namespace

TReferences ReferencesOf(const TElement& element) {
    TReferences references;
    Collect(element, references);
    return references;
}

std::vector<TBatch> MakeBatches(const TProjectState& state, const TElement& element, const TReferences& references,
                                const TBatch& outer) {
    TStrings types = DividedTypes(references);
    // Only unqualified metadata beside no item list gets here, as a qualified one brings its own
    // type.
    if (types.empty() && !references.Metadata.empty())
        element.Fail(Format("It is not clear to which items %%(%s) belongs.", references.Metadata[0].Name));

    TBatch empty{.Items = outer.Items};
    for (const std::string& type : types)
        empty.Items[type].clear();
    for (const TMetadataReference& metadata : references.Metadata)
        empty.Metadata.emplace_back(metadata, "");

    std::vector<TBatch> batches;
    std::map<TStrings, size_t> indexes;
    TExpander expander(state, element, &outer);
    for (const std::string& type : types)
        for (const TItem& item : expander.ItemsOf(type)) {
            // One value per reference, in order, with "" where the metadata names another list.
            // With %(A.M) and %(B.M), an A item whose M is 1 gives {1, ""} and a B item gives {"",
            // 1}, so they run apart.
            TStrings values;
            for (const auto& [owner, name] : references.Metadata)
                values.push_back(owner.empty() || SameText(owner, type) ? GetMetadata(item, name, state.Directory)
                                                                        : "");
            // Values x, y, x give batch 0 the first and third items, batch 1 the second.
            auto [entry, isNew] = indexes.emplace(values, batches.size());
            if (isNew) {
                batches.push_back(empty);
                for (size_t index = 0; index < values.size(); ++index)
                    batches.back().Metadata[index].second = values[index];
            }
            batches[entry->second].Items[type].push_back(item);
        }
    // Without metadata, this single batch keeps all outer items; with it, the divided lists are
    // empty.
    if (batches.empty())
        batches.push_back(std::move(empty));
    return batches;
}

}  // namespace msbuild
