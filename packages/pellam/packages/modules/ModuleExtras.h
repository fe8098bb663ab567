#pragma once

#include <map>

#include "base/DateTime.h"
#include "base/Event.h"
#include "base/Interfaces.h"
#include "pellam/Pellam.h"

namespace tavrin {
struct IFileAge;
}

namespace pellam {

class TPascalCodeMgrModHandler;

/// What a unit's handler keeps of its form's life on disk and of a swap between form and text.
struct THandlerExtras {
    /// The form file's age when it was last read or written.
    TTimeStamp RecordedAge = NoTime;
    Ref<IInterface> Notifier;
    /// The ancestor form's stream that the form last followed.
    std::string AncestorStream;
    /// The sub-views' data and the additional files that travel with a form viewed as text.
    struct TViewData {
        std::string ViewIdentifier;
        Ref<IFileAge> Data;
    };
    std::vector<TViewData> DesignViewData;
    std::vector<Ref<IFileAge>> AdditionalFiles;
};

/// Made on first use; gone with ForgetExtras.
THandlerExtras& ExtrasOf(const TPascalCodeMgrModHandler& handler);
void ForgetExtras(const TPascalCodeMgrModHandler& handler);

}  // namespace pellam
