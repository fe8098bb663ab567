#pragma once

#include <memory>
#include <string_view>

#include "base/IniFile.h"
#include "plugin-api/EditHandler.h"
#include "ui/docking/DockModel.h"

inline namespace dravel {

/// A window that desktops remember, under its section. Tool windows derive from TDockableForm.
class TDesktopForm : public TDockClient, public IEditHandler {
public:
    explicit TDesktopForm(std::string_view caption = {}, QObject* owner = nullptr, TKind kind = TKind::Document)
        : TDockClient(kind, caption, owner) {}

    /// Set it in the constructor. It is also the form's name in dock layouts.
    const std::string& DeskSection() const { return DockName(); }
    void SetDeskSection(std::string_view section) { SetDockName(section); }

    /// Whether it is open, and where it floats. Where it is docked is stored by the window that holds it.
    virtual void SaveWindowState(TCustomIniFile& desktop, bool isProject);
    /// A desktop without its section closes it.
    virtual void LoadWindowState(const TCustomIniFile& desktop);
    bool LoadedFromDesktop() const { return FLoadedFromDesktop; }

    /// Maximizes or restores it, if it floats.
    virtual void ZoomWindow();

    TEditState GetEditState() override { return {}; }
    bool EditAction(TEditAction) override { return false; }

protected:
    /// Called once: when the main window is first shown, or for a form made later when it first opens.
    virtual void DoMainFormShown() {}
    void Opening() override;

private:
    friend void NotifyMainFormShown();

    bool FLoadedFromDesktop = false;
    bool FKnowsMainForm = false;
    bool FOpening = false;
};

/// For the host.
void NotifyMainFormShown();

/// What a desktop holds for the section of a form that is not made yet: kept until the form opens, which loads it,
/// or until the next desktop is loaded.
void KeepDesktopState(std::string_view section, std::shared_ptr<const TCustomIniFile> desktop);
/// The desktop kept for that section, or null.
const TCustomIniFile* KeptDesktopState(std::string_view section);
void ForgetKeptDesktopStates();

}  // namespace dravel
