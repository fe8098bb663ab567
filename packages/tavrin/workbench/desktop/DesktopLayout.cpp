#include "tavrin/workbench/desktop/DesktopLayout.h"

#include "base/Resources.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tavrin/workbench/desktop/EditWindowDesktop.h"
#include "ui/docking/DockDesktop.h"

namespace tavrin {
namespace {

std::vector<std::unique_ptr<TDesktopWindowLoader>> DesktopWindowLoaders;
/// The receiver of the turns that make the forms of a layout; they end with it.
std::unique_ptr<TObject> FormTurns;

void OpenInTurns(std::shared_ptr<const TStrings> sections, size_t next = 0) {
    if (next >= sections->size())
        return;
    if (!FormTurns)
        FormTurns = std::make_unique<TObject>();
    Post(FormTurns.get(), [sections, next] {
        OpenKeptDesktopForm((*sections)[next]);
        OpenInTurns(sections, next + 1);
    });
}

/// The main window is written first and the number of dock hosts last. A damaged layout is not applied in part.
bool IsWholeLayout(const TCustomIniFile& layout) {
    return TMainWorkForm::HasWindowState(layout) && layout.ValueExists("DockHosts", "DockHostCount");
}

void ApplyLayout(const TMemIniFile& layout) {
    if (!MainWorkForm)
        return;
    const std::string name = layout.FileName().empty() ? "Runtime Temp Desktop" : layout.FileName();
    TScopedTimer timer("LoadDesktopState - " + name, "IDE Operation");
    BeginDesktopUpdate();
    TFinally endUpdate(EndDesktopUpdate);

    Guarded([&] { OpenEditWindows(layout); });
    LoadDockHosts(layout);
    MainWorkForm->LoadWindowState(layout);
    if (TFormsInTurns::Active())
        OpenInTurns(std::make_shared<const TStrings>(KeepDesktopFormClasses(layout)));
    else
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
    return *DesktopWindowLoaders.emplace_back(std::move(loader));
}

void UnregisterDesktopWindowLoader(const TDesktopWindowLoader& loader) {
    std::erase_if(DesktopWindowLoaders, [&](const auto& registered) { return registered.get() == &loader; });
}

void ClearDesktopWindowLoaders() {
    DesktopWindowLoaders.clear();
    FormTurns.reset();
}

}  // namespace tavrin
