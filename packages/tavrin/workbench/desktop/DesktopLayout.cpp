/*
 * Applies a stored window arrangement and writes the current one, passing the layout in turn to
 * the main window, the registered forms and loaders, the edit windows and the dock hosts. The
 * loaders are owned here and run in the order of their registration.
 */
#include "tavrin/workbench/desktop/DesktopLayout.h"

#include "base/Resources.h"
#include "base/Scope.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tavrin/workbench/desktop/EditWindowDesktop.h"
#include "ui/docking/DockDesktop.h"

namespace tavrin {
namespace {

std::vector<std::unique_ptr<TDesktopWindowLoader>> DesktopWindowLoaders;

/// The main window is written first and the number of dock hosts last. A damaged layout is not applied in part.
bool IsWholeLayout(const TCustomIniFile& layout) {
    return TMainWorkForm::HasWindowState(layout) && layout.ValueExists("DockHosts", "DockHostCount");
}

void ApplyLayout(const TMemIniFile& layout) {
    if (!MainWorkForm)
        return;
    // A layout built in memory, such as the one kept while debugging, has no file name.
    const std::string name = layout.FileName().empty() ? "Runtime Temp Desktop" : layout.FileName();
    TScopedTimer timer("LoadDesktopState - " + name, "IDE Operation");
    BeginDesktopUpdate();
    TFinally endUpdate(EndDesktopUpdate);

    // Guarded keeps a failure here, or in one loader below, from stopping the remaining steps.
    Guarded([&] { OpenEditWindows(layout); });
    LoadDockHosts(layout);
    MainWorkForm->LoadWindowState(layout);
    LoadDesktopFormClasses(layout);
    for (const auto& loader : DesktopWindowLoaders)
        Guarded([&] { loader->LoadWindows(layout); });
    LoadEditWindowStates(layout);
}

}  // namespace

void LoadDesktopState(const TMemIniFile& layout) {
    if (IsWholeLayout(layout))
        ApplyLayout(layout);
    else
        RestoreDefaultLayout();
}

void RestoreDefaultLayout() {
    // Goes straight to ApplyLayout: through LoadDesktopState, an incomplete default would lead
    // back here without end.
    ApplyLayout(TMemIniFile(ResourcePath("layouts/Default Layout.dst")));
}

void SaveDesktopState(TCustomIniFile& layout, bool isProject) {
    if (!MainWorkForm)
        return;
    MainWorkForm->SaveWindowState(layout);
    SaveDesktopFormClasses(layout, isProject);
    for (const auto& loader : DesktopWindowLoaders)
        loader->SaveWindows(layout);
    SaveEditWindowStates(layout, isProject);
    SaveDockHosts(layout);
}

TDesktopWindowLoader& RegisterDesktopWindowLoader(std::unique_ptr<TDesktopWindowLoader> loader) {
    // The list holds pointers, so the returned reference stays valid as it grows, until the loader
    // is unregistered or the list cleared.
    return *DesktopWindowLoaders.emplace_back(std::move(loader));
}

void UnregisterDesktopWindowLoader(const TDesktopWindowLoader& loader) {
    std::erase_if(DesktopWindowLoaders, [&](const auto& registered) { return registered.get() == &loader; });
}

void ClearDesktopWindowLoaders() {
    DesktopWindowLoaders.clear();
}

}  // namespace tavrin
