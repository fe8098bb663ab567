/*
 * Writes a form's open, docked and maximized state and its floating bounds to its desktop section,
 * and applies them again. State kept for a form waits in a map by section until the form opens;
 * Opening then removes it and runs LoadWindowState on it. News of the main window comes from
 * NotifyMainFormShown or from Opening, whichever reaches the form first, and a flag in the form
 * stops a second call.
 */
#include "plugin-api/DeskForm.h"

#include "base/Scope.h"
#include "ui/docking/DockDesktop.h"
#include "ui/docking/DockModel.h"

inline namespace dravel {
namespace {

/// The values of "State".
enum TWindowState { Normal = 0, Minimized = 1, Maximized = 2 };

bool MainFormIsShown = false;
TTextMap<std::shared_ptr<const TCustomIniFile>> KeptDesktops;

/// The desktop whose state for that section still waits to be loaded, or null. It is answered once.
std::shared_ptr<const TCustomIniFile> TakeKeptDesktop(std::string_view section) {
    // Extracting removes the entry, so a later opening finds nothing and keeps the form as it
    // stands.
    auto kept = KeptDesktops.extract(std::string(section));
    return kept ? kept.mapped() : nullptr;
}

}  // namespace

void TDesktopForm::SaveWindowState(TCustomIniFile& desktop, bool) {
    const std::string& section = DeskSection();
    desktop.WriteBool(section, "Visible", IsOpen());
    desktop.WriteBool(section, "Docked", IsDocked());
    // A docked form's window() is the window around it, whose maximized state is not the form's
    // own, so Normal is written.
    desktop.WriteInteger(section, "State", !IsDocked() && window()->isMaximized() ? Maximized : Normal);
    WriteWindowBounds(desktop, section, FloatingBounds());
}

void TDesktopForm::LoadWindowState(const TCustomIniFile& desktop) {
    const std::string section = DeskSection();
    auto update = Updating(DockManager());
    FLoadedFromDesktop = desktop.SectionExists(section);
    // Without stored bounds the place and docking stay untouched, and only the visibility below is
    // applied.
    if (auto bounds = ReadWindowBounds(desktop, section)) {
        SetFloatingBounds(*bounds);
        if (!desktop.ReadBool(section, "Docked")) {
            Undock();
            QWidget* frame = Site() ? static_cast<QWidget*>(Site()->Host()) : this;
            const bool maximized = desktop.ReadInteger(section, "State") == Maximized;
            frame->setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);
        }
    }
    // FOpening is set when Opening called this: the form is already on its way to show, so a
    // stored "Visible" of false must not close it.
    if (!FOpening) {
        TScopedValue opening(FOpening, true);
        setVisible(desktop.ReadBool(section, "Visible"));
    }
}

void TDesktopForm::ZoomWindow() {
    if (!IsDocked())
        window()->setWindowState(window()->windowState() ^ Qt::WindowMaximized);
}

void TDesktopForm::Opening() {
    if (auto kept = TakeKeptDesktop(DeskSection()); kept && !FOpening) {
        TScopedValue opening(FOpening, true);
        LoadWindowState(*kept);
    }
    if (MainFormIsShown && !std::exchange(FKnowsMainForm, true))
        DoMainFormShown();
}

void NotifyMainFormShown() {
    MainFormIsShown = true;
    const auto& clients = DockManager().Clients();
    // The copy holds weak references because DoMainFormShown may open or destroy forms while the
    // loop runs.
    for (const auto& client : std::vector<TWeak<TDockClient>>(clients.begin(), clients.end()))
        if (auto* form = dynamic_cast<TDesktopForm*>(client.Get()); form && !std::exchange(form->FKnowsMainForm, true))
            Guarded([form] { form->DoMainFormShown(); });
}

void KeepDesktopState(std::string_view section, std::shared_ptr<const TCustomIniFile> desktop) {
    KeptDesktops[std::string(section)] = std::move(desktop);
}

const TCustomIniFile* KeptDesktopState(std::string_view section) {
    const auto kept = KeptDesktops.find(section);
    return kept == KeptDesktops.end() ? nullptr : kept->second.get();
}

void ForgetKeptDesktopStates() {
    KeptDesktops.clear();
}

}  // namespace dravel
