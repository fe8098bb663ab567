#include "pellam/packages/modules/FormDesktop.h"

#include <QWidget>
#include <algorithm>

#include "base/IniFile.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/IDEIntf.h"
#include "ui/Application.h"

namespace pellam {
namespace {

constexpr char FormStateKey[] = "FormState";
constexpr char FormOnTopKey[] = "FormOnTop";

/// The window of its own that shows the form, while it shows; null for a form on a Design tab.
QWidget* OwnWindowShown(IRoot* root) {
    if (!root || EnvironmentOptions().InternalEmbeddedDesigner.Value() || root->GetIsDormant())
        return nullptr;
    const auto designer = root->GetDesigner();
    const auto form = designer ? designer->GetRootComponent() : nullptr;
    QWidget* widget = form ? form->GetWidget() : nullptr;
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible() || window == Application().MainForm())
        return nullptr;
    // A form shows in its design surface, which is the window.
    return window == designer->GetSurface() ? window : nullptr;
}

}  // namespace

TFormDesktop::TFormDesktop(THost host) : FHost(std::move(host)) {
    if (!DebugMgr)
        return;
    DebugMgr->EvProcessCreated.Add(this, [this](const Ref<IOTAProcess>&) { ProcessCreated(); });
    DebugMgr->EvProcessDestroyed.Add(this, &TFormDesktop::ProcessDestroyed);
}

void TFormDesktop::Save(TCustomIniFile& desktop) const {
    const std::string section = FHost.Module->GetReopenFileName();
    desktop.WriteInteger(section, FormStateKey, FHost.State().Bits());
    desktop.WriteBool(section, FormOnTopKey, FHost.Active);
}

void TFormDesktop::Load(TCustomIniFile& desktop) {
    const std::string section = FHost.Module->GetReopenFileName();
    // A desktop written before forms had a state shows none.
    const auto state = TDesignerState::FromBits(static_cast<uint8_t>(desktop.ReadInteger(section, FormStateKey, 0)));
    if (!state.Has(TDesignerFlag::Visible) || EnvironmentOptions().EmbeddedDesigner.Value() || !FHost.Root)
        return;
    FHost.Root->Show();
    const QWidget* mainWindow = Application().MainForm();
    if (IsDesktopUpdating() && (!mainWindow || !mainWindow->isVisible()) && !FMainFormShownHandler)
        FMainFormShownHandler = tavrin::MainFormShown().Add([self = TWeak<TFormDesktop>(this)] {
            if (self)
                self->OnMainFormShown();
        });
}

void TFormDesktop::ProcessCreated() {
    if (!EnvironmentOptions().HideDesignersOnRun.Value())
        return;
    // Each design window hides once, however many forms hide with it.
    for (const auto& notification : DesignNotifications())
        if (const auto window = Supports<IDesignWindow>(notification))
            window->WindowHide();
    if (FHiddenForRun || !OwnWindowShown(FHost.Root.Get()))
        return;
    FHiddenForRun = true;
    FHost.Root->Hide();
}

void TFormDesktop::ProcessDestroyed(const Ref<IOTAProcess>& process) {
    // The debugger may or may not list the process at the time.
    const auto processes = DebugMgr->GetProcesses();
    if (std::ranges::any_of(processes, [&](const Ref<IOTAProcess>& other) { return other != process; }))
        return;
    for (const auto& notification : DesignNotifications())
        if (const auto window = Supports<IDesignWindow>(notification))
            window->WindowShow();
    // A top-level window keeps its place and size while hidden.
    if (std::exchange(FHiddenForRun, false) && FHost.Root)
        FHost.Root->Show();
}

void TFormDesktop::OnMainFormShown() {
    tavrin::MainFormShown().Remove(*std::exchange(FMainFormShownHandler, std::nullopt));
    if (FHost.Root)
        FHost.Root->Show();
}

}  // namespace pellam
