#include "pellam/packages/designer/FormDesignEnvironment.h"

#include "form-designer/FormDesignerLibrary.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/designer/library/FormDesignerLoad.h"

namespace pellam {

designer::TDesignEnvironment* FormDesignEnvironment() {
    Designers();
    return LoadedFormDesignEnvironment();
}

designer::TDesignEnvironment* LoadedFormDesignEnvironment() {
    auto* library = tavrin::LoadedFormDesigner();
    return library ? library->InstalledDesignEnvironment() : nullptr;
}

}  // namespace pellam
