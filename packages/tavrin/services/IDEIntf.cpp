/*
 * Holds the references to the host and forwards calls to it, some with a fallback while no host is
 * set.
 */
#include "tavrin/services/IDEIntf.h"

#include <QMenuBar>

#include "tavrin/services/BackgroundCompile.h"
#include "ui/Menus.h"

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

// Needs QuorvelIDE set, as it is once MainFormCreated is sent.
void AddToViewMenu(QAction* command, std::span<const std::string_view> after) {
    QMenuBar* mainMenu = QuorvelIDE->GetMainMenu();
    // The first anchor found wins: by default, without ComponentToolbarItem the command follows
    // ViewToolPaletteItem.
    for (const std::string_view anchor : after)
        if (InsertMenuItem(mainMenu, TMenuPlace::After, anchor, command))
            return;
    InsertMenuItem(mainMenu, TMenuPlace::LastChild, "ViewsMenu", command);
}

TEvent<>& MainFormCreated() {
    // Built on the first call, so it is ready whatever order units initialise in.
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
    // From here SetBuildStatus does nothing and ChangeProjectsThen takes its fallback.
    QuorvelIDE = nullptr;
}

}  // namespace tavrin
