#pragma once

#include "plugin-api/DockForm.h"
#include "plugin-api/MainWindowServices.h"

namespace tavrin {

/// The tool window made for a plug-in's dockable form: its frame fills it, the form's toolbar and menu commands are
/// its own, and desktops store it in the form's section.
class TOTADockForm : public TDockableToolbarForm {
public:
    /// A window made for a form that is not registered ends when it is closed.
    TOTADockForm(Ref<INTACustomDockableForm> form, bool unregistered);
    ~TOTADockForm() override;

    INTACustomDockableForm& CustomDockableForm() const { return *FCustomDockableForm; }
    QWidget* Frame() const { return FFrame; }

    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override;
    void LoadWindowState(const TCustomIniFile& desktop) override;
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;

protected:
    void SaveToolbarState(TCustomIniFile& desktop) override;
    void LoadToolbarState(const TCustomIniFile& desktop) override;

private:
    void EmbedFrame();
    void FillToolbar(TActionList& actions);
    void FillMenu(TMenu& menu, TActionList& actions);

    Ref<INTACustomDockableForm> FCustomDockableForm;
    QWidget* FFrame = nullptr;
    bool FHasToolbar = false;
};

/// The dockable forms of plug-ins, by identifier. A slot that is freed is taken by the next registration.
namespace dockable_forms {

/// Throws ENonAIRException when the identifier is registered already.
void RegisterDockableForm(Ref<INTACustomDockableForm> form);
void UnregisterDockableForm(const Ref<INTACustomDockableForm>& form);
TOTADockForm* CreateDockableForm(const Ref<INTACustomDockableForm>& form);
Ref<INTACustomDockableForm> CustomDockableFormFromDeskSection(std::string_view section);
/// The number of slots, free ones included.
int SlotCount();

/// Ends every window, registered or not; a registered form gets a new one when it is next asked for.
void EndWindows();
/// Ends every window and forgets every form.
void Clear();

}  // namespace dockable_forms

}  // namespace tavrin
