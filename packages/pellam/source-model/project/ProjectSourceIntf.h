#pragma once

#include <map>
#include <optional>

#include "base/Interfaces.h"
#include "base/Text.h"

/// What the model of a project's source asks of the rest of the personality.
namespace pellam {

/// The options that the source of a library or package states as directives.
struct TDirectiveOptions {
    /// By switch letter: 0 or 1, except A (alignment), Y (0 to 2) and Z (size of an enumeration).
    std::map<char, int> Switches;
    /// The compiler options' own default, so that a package which states none keeps the usual base.
    uint32_t ImageBase = 0x400000;
    std::string Description;
    std::string SOName, SOSuffix, SOVersion;
    std::optional<std::string> SOPrefix;
    bool RunOnly = false, DesignOnly = false, ImplicitBuild = true;
    TStrings Defines;

    bool operator==(const TDirectiveOptions&) const = default;
};

/// Offered by a project's options. A parse sets what the source states.
struct IDirectiveOptions : virtual IInterface {
    virtual TDirectiveOptions GetDirectiveOptions() = 0;
    virtual void SetDirectiveOptions(const TDirectiveOptions& options) = 0;
};

/// Offered by a project that keeps files in its project file which its source does not name.
struct IProjectListUpdater : virtual IInterface {
    /// The source has been parsed into the uses list: add the rest.
    virtual void ReadProjectList() = 0;
    /// The uses list is about to be emptied for a new parse: keep what it holds.
    virtual void WriteProjectList() = 0;
};

/// Marks the entry of a resource item. A project that has any links in "{$R *.sres}".
struct IResourceItemEntry : virtual IInterface {};

}  // namespace pellam
