#pragma once

#include "base/Interfaces.h"
#include "base/Variant.h"

namespace tavrin {

/// A project's options, whatever its personality.
struct ICustomProjectOptions : virtual IInterface {
    /// By MSBuild property name.
    virtual TVariant GetOption(std::string_view name) = 0;
    virtual void SetOption(std::string_view name, const TVariant& value) = 0;
    /// The file that building the project makes.
    virtual std::string GetTargetName() = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool modified) = 0;
    /// Writes them into the project's file in memory.
    virtual void Save() = 0;
    /// Reads them from there again.
    virtual void ReloadIDEOptions() = 0;
    /// Shows the options dialog, at a page and control if they are named.
    virtual void Edit(std::string_view pageName, std::string_view controlName) = 0;
    // TODO(build): GetCompilerOpts, Initialize and the loading-desktop flag.
};

}  // namespace tavrin
