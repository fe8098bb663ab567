#include "pellam/packages/designer/FormDesignEnvironment.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "form-designer/FormDesignerLibrary.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "ui/Dialogs.h"

namespace pellam {

designer::TDesignEnvironment* FormDesignEnvironment() {
    Designers();
    return LoadedFormDesignEnvironment();
}

designer::TDesignEnvironment* LoadedFormDesignEnvironment() {
    auto* library = tavrin::LoadedFormDesigner();
    return library ? library->InstalledDesignEnvironment() : nullptr;
}

void LoadFormDesignerThen(std::function<void()> then, const void* waiter) {
    tavrin::WhenFormDesignerMapped(
        [then = std::move(then)] {
            if (!LoadedDesigners() && !DesignerExtensions().empty())
                try {
                    Designers();
                } catch (const Exception& error) {
                    ShowError(Format("The form designer could not be loaded: %s\nForms stay in their files, and their "
                                     "units open without the Design page.",
                                     error.Message()));
                }
            then();
        },
        waiter);
}

}  // namespace pellam
