#pragma once

#include "msbuild/Expander.h"

namespace msbuild {

/// An element that says "%(Metadata)" runs once for each distinct set of those values, seeing only the items that have
/// them. Answers these runs in the order of the items, and always at least one. `outer` is the run it is part of.
std::vector<TBatch> MakeBatches(const TProjectState& state, const TElement& element, const TReferences& references,
                                const TBatch& outer);

/// What the attributes and the text of an element and its children refer to.
TReferences ReferencesOf(const TElement& element);

}  // namespace msbuild
