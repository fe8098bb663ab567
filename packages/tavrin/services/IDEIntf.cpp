#include "tavrin/services/IDEIntf.h"

#include "tavrin/services/BackgroundCompile.h"

namespace tavrin {

Ref<IQuorvelIDE> QuorvelIDE;
Ref<ISplashScreen> SplashScreen;

void SetBuildStatus(std::string_view status) {
    if (QuorvelIDE)
        QuorvelIDE->SetBuildStatus(status);
}

void ChangeProjectsThen(std::function<void()> then, const void* waiter) {
    if (QuorvelIDE)
        return QuorvelIDE->ChangeProjectsThen(std::move(then), waiter);
    CancelBackgroundCompileThen(std::move(then), waiter, true);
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
