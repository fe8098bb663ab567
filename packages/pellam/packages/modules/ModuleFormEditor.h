#pragma once

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace pellam {

class TPascalCodeMgrModHandler;

/// The unit's form as one of its module's files (IOTAFormEditor), which plug-ins and the module's editor list see.
/// The editor is made at its first request and kept, so that it speaks for the handler's current form across a reload
/// or a swap of views; once the module has gone it answers as a file without a form and tells its notifiers.
class TModuleFormEditor {
public:
    /// The form's editor; empty while the handler has no form or no module.
    Ref<IOTAFormEditor> Get(TPascalCodeMgrModHandler& handler);
    /// The module is going away: the editor given out answers as one without a form.
    void Forget();

private:
    class TEditor;

    Ref<TEditor> FEditor;
};

}  // namespace pellam
