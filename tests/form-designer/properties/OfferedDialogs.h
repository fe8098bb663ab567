#pragma once

#include "form-designer/properties/PropKinds.h"
#include "plugin-api/Services.h"

inline namespace dravel {

/// The editors' dialogs, the Qt ones until the test replaces some, offered as the only service of the IDE for as
/// long as the test's scope lasts.
class [[nodiscard]] TOfferedDialogs {
public:
    TOfferedDialogs() : FServices(New<TServices>()) { QuorvelIDEServices = FServices; }
    TOfferedDialogs(const TOfferedDialogs&) = delete;
    TOfferedDialogs& operator=(const TOfferedDialogs&) = delete;
    ~TOfferedDialogs() { QuorvelIDEServices = nullptr; }

    TPropertyDialogs& Dialogs() { return FServices->Dialogs; }

private:
    struct TServices : IQuorvelIDEServices, IPropertyDialogs {
        Ref<TObject> GetService(TInterfaceId) override { return nullptr; }
        TPropertyDialogs GetPropertyDialogs() override { return Dialogs; }
        TPropertyDialogs Dialogs = DefaultPropertyDialogs();
    };
    Ref<TServices> FServices;
};

}  // namespace dravel
