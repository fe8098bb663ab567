#pragma once

#include <functional>

#include "msbuild/Expander.h"

namespace msbuild {

/// Answers the root of a project file, or throws.
using TFileLoader = std::function<std::shared_ptr<const TElement>(const std::string& fileName)>;

/// First all properties and imports in the order of the files, then item definitions, then items.
TProjectState Evaluate(std::shared_ptr<const TElement> project, const TProperties& globals, const TFileLoader& load);

/// Carries out a child of an "ItemGroup", whose condition holds: it adds, removes or changes items.
void ApplyItemElement(TProjectState& state, const TElement& element, const TBatch* batch = nullptr);
/// Gives the items the metadata that their type defines, and appends them.
void AddItems(TProjectState& state, const std::string& type, TItems items);

}  // namespace msbuild
