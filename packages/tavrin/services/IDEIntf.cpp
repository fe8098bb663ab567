#include "tavrin/services/IDEIntf.h"

namespace tavrin {

Ref<IQuorvelIDE> QuorvelIDE;
Ref<ISplashScreen> SplashScreen;

void SetBuildStatus(std::string_view status) {
    if (QuorvelIDE)
        QuorvelIDE->SetBuildStatus(status);
}

TEvent<>& MainFormCreated() {
    static TEvent<> event;
    return event;
}

TEvent<>& MainFormShown() {
    static TEvent<> event;
    return event;
}

TEvent<>& MainFormDestroyed() {
    static TEvent<> event;
    return event;
}

void DoneIDEIntf() {
    MainFormCreated().Clear();
    MainFormShown().Clear();
    MainFormDestroyed().Clear();
    QuorvelIDE = nullptr;
}

}  // namespace tavrin
