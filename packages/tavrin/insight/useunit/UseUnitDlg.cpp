/*
 * Lets the user pick units in a searchable popup and has the module's updater import them.
 * ShowUseUnitDialog hands the entries to a shared manager, which turns them into items when the
 * popup loads, and then reads the chosen items and the section back from the dialog. The section
 * choice appears for modules that have sections, and is remembered in the application's settings.
 */
#include "tavrin/insight/useunit/UseUnitDlg.h"

#include <QLabel>
#include <QRadioButton>

#include "base/IniFile.h"
#include "controls/VirtualTree.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/search/FileInsightItems.h"
#include "tavrin/workbench/search/IDEInsightMgr.h"
#include "tavrin/workbench/search/PopupSearchForm.h"
#include "ui/Layout.h"

namespace tavrin {
namespace {

constexpr int UseUnitHelp = 3135;
constexpr char AddToInterfaceValue[] = "AddToInterface";

/// Offers the units of the last list handed to it.
class TUseUnitActionManager : public TBaseIDEInsightManager {
public:
    void SetUnits(TFileEntries units) { FUnits = std::move(units); }

    std::string GetSettingsSection() override { return {}; }

    // Entries of other kinds in the list, those that are not TUsesEntry, are passed over here, so
    // callers need not filter it.
    void NotifyLoading() override {
        for (const auto& entry : FUnits)
            if (dynamic_cast<const TUsesEntry*>(entry.Get()))
                AddItem(New<TFAIFile>(entry->FileName()), {});
    }

private:
    TFileEntries FUnits;
};

// One manager serves every call and keeps its units until the next SetUnits, which therefore has
// to come before the dialog loads its items.
TUseUnitActionManager& UseUnitActionManager() {
    static TUseUnitActionManager manager;
    return manager;
}

class TUseUnitDialog : public TPopupSearchForm {
public:
    explicit TUseUnitDialog(TBaseIDEInsightManager& manager) : TPopupSearchForm(manager, "Use Unit") {
        SetHelpContext(this, UseUnitHelp);
        resize(428, 375);
        DrawTree().SetMultiSelect(true);
        SetLayout(ExtraPanel, Column{Row{Label("Label1", "Add to:"), rbAddToInterface, rbAddToImplementation,
                                         Stretch()}},
                  TMargins::None);
        ButtonPanel()->setVisible(false);
    }

    QWidget* ButtonPanel() const { return ExtraPanel; }
    bool AddToInterface() const { return rbAddToInterface->isChecked(); }

    // The captions come from the module, so they follow its language. Without this call the panel
    // stays hidden, as the constructor left it.
    void ShowSections(const std::string& interfaceCaption, const std::string& implementationCaption) {
        ButtonPanel()->setVisible(true);
        rbAddToInterface->setText(ToQt(interfaceCaption));
        rbAddToImplementation->setText(ToQt(implementationCaption));
    }

protected:
    void FormShow() override {
        TPopupSearchForm::FormShow();
        // Asks whether the panel would show within the dialog. Plain isVisible would also depend
        // on the dialog itself being on screen already.
        if (ButtonPanel()->isVisibleTo(this)) {
            const bool toInterface = AppIniFile().ReadBool(SettingsSection(), AddToInterfaceValue, false);
            rbAddToInterface->setChecked(toInterface);
            rbAddToImplementation->setChecked(!toInterface);
        }
    }

    /// Also without the sections shown, which stores False.
    void FormHide() override {
        TPopupSearchForm::FormHide();
        AppIniFile().WriteBool(SettingsSection(), AddToInterfaceValue, rbAddToInterface->isChecked());
    }

private:
    QRadioButton* rbAddToInterface = RadioButton("rbAddToInterface", "rbAddToInterface");
    QRadioButton* rbAddToImplementation = RadioButton("rbAddToImplementation", "rbAddToImplementation");
};

}  // namespace

void ShowUseUnitDialog(const TFileEntries& units, TDocModule* module) {
    if (!module)
        return;
    const auto moduleIntf = module->GetModuleIntf();
    const auto updater = Supports<IModuleUpdater>(moduleIntf);
    if (!updater)
        return;
    // Reached once the module is known to have an updater, so the user is not asked for units that
    // could not be added.
    UseUnitActionManager().SetUnits(units);
    TUseUnitDialog dialog(UseUnitActionManager());
    if (const auto sections = Supports<IUnitSectionNames>(moduleIntf); sections && sections->SupportsSections())
        dialog.ShowSections(sections->GetInterfaceSectionCaption(), sections->GetImplementationSectionCaption());
    INTAIDEInsightItemArray chosen;
    if (!dialog.Execute(chosen))
        return;
    // The dialog has closed by now but still exists, so its radio button can be read. The updater
    // gets a module name, not the file's path.
    for (const auto& item : chosen)
        if (const auto file = Supports<TFAIFile>(item))
            updater->ImportUnit(ExtractModuleName(file->FileName()), dialog.AddToInterface());
}

}  // namespace tavrin
