/*
 * Reaches the form designer's design environment, by loading the designer or by looking only at
 * what is loaded, and finds its cache on the disk.
 */
#include "pellam/packages/designer/FormDesignEnvironment.h"

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "form-designer/FormDesignerLibrary.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "ui/Dialogs.h"

namespace pellam {

designer::TDesignEnvironment* FormDesignEnvironment() {
    // Called only for its effect of loading the designer; the environment is then read as for a
    // loaded one.
    Designers();
    return LoadedFormDesignEnvironment();
}

designer::TDesignEnvironment* LoadedFormDesignEnvironment() {
    auto* library = tavrin::LoadedFormDesigner();
    return library ? library->InstalledDesignEnvironment() : nullptr;
}

std::string DesignCacheDirectory() {
    return JoinPath(CacheDirectory(), "Olvanta/design");
}

bool KeptDesignLibraryDescribed() {
    // The environment keeps the description of each library it used in its cache's "descriptions", one file each.
    const std::string descriptions = JoinPath(DesignCacheDirectory(), "descriptions");
    return DirectoryExists(descriptions) && !ListDirectory(descriptions, "*.json").empty();
}

void LoadFormDesignerThen(std::function<void()> then, const void* waiter) {
    tavrin::WhenFormDesignerMapped(
        [then = std::move(then)] {
            // With designers already there, or no designer extensions, no load is tried and `then`
            // runs at once.
            if (!LoadedDesigners() && !DesignerExtensions().empty())
                try {
                    Designers();
                } catch (const Exception& error) {
                    ShowError(Format("The form designer could not be loaded: %s\nForms stay in their files, and their "
                                     "units open without the Design page.",
                                     error.Message()));
                }
            // Stands outside the try, so an exception from `then` is not told as a failed load.
            then();
        },
        waiter);
}

}  // namespace pellam
