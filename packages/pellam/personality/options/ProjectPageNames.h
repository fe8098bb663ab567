#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "pellam/Pellam.h"

/// Which pages the project options dialog shows, beside those of the build tasks.
namespace pellam {

enum class TProjPage {
    Forms,
    Application,
    Description,
    Compiler,
    CompilerMsgs,
    Linker,
    Directories,
    PackageDirectories,
    Version,
    Packages,
    DebugParamsLocal,
    DebugParamsRemote,
    DebugSymbolTables,
    DebugParamsEnvBlock,
    BuildEvents
};

enum class TProjPageGroup {
    AllPages,
    AllPackagePages,
    NoProjectPages,
    NoProjectPackagePages,
    PackagesPages,
    DebugPages,
    Custom
};

std::string_view PageClassName(TProjPage page);

/// The names of page classes, in the order of showing.
class TBaseProjPageNames {
public:
    const TStrings& Names() const { return FNames; }
    bool Contains(TProjPage page) const { return IndexText(PageClassName(page), FNames) >= 0; }

    /// At the end, unless the list has `before`. Answers the index; an empty name is not added.
    int Add(std::string_view name, std::string_view before = {});
    void Include(TProjPage page) { Add(PageClassName(page)); }
    void IncludeGroup(TProjPageGroup group);
    void Exclude(TProjPage page) { Exclude(PageClassName(page)); }
    void Exclude(std::string_view name);

private:
    TStrings FNames;
};

/// A choice of pages that another package offers under a name.
class TCustomPageGroup : public TBaseProjPageNames {
public:
    TCustomPageGroup(std::string_view name, TProjPageGroup base) : Name(name), BaseGroup(base) { IncludeGroup(base); }

    const std::string Name;
    const TProjPageGroup BaseGroup;
};

/// Throws when the name is taken.
void RegisterCustomPageGroup(std::shared_ptr<TCustomPageGroup> group);
void UnregisterCustomPageGroup(const TCustomPageGroup& group);

/// The pages of one run of the dialog, and what they were made from.
class TProjPageNames : public TBaseProjPageNames {
public:
    explicit TProjPageNames(TProjPageGroup group) : Group(group) { IncludeGroup(group); }
    /// Starts empty. Throws when no such group is registered.
    explicit TProjPageNames(std::string_view customGroup);

    const TProjPageGroup Group;
    const std::shared_ptr<TCustomPageGroup> CustomGroup;
};

}  // namespace pellam
