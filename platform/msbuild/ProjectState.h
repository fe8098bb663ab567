#pragma once

#include "msbuild/Element.h"
#include "msbuild/Items.h"

namespace msbuild {

/// A project with its imports, evaluated for one set of global properties. Its targets change it further. Names
/// ignore case, and values are escaped.
struct TProjectState {
    std::string FileName, Directory;
    TProperties GlobalProperties;
    /// The global ones and the environment's too.
    TProperties Properties;
    /// The text that a property element last gave each of them, before its references were filled in. A value that
    /// a task gave stands as it is.
    TProperties Written;
    TTextMap<TItems> Items;
    /// The metadata that new items of a type start with.
    TTextMap<TProperties> ItemDefinitions;

    /// In the order of the files. A later one has replaced an earlier one of its name.
    std::vector<const TElement*> Targets;
    TStrings InitialTargets, DefaultTargets;
    /// The roots of all its files.
    std::vector<std::shared_ptr<const TElement>> Files;
};

}  // namespace msbuild
