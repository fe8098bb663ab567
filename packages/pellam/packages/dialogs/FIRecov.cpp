/*
 * Asks in a modal dialog what to do with changes recorded for a missing ancestor component: drop
 * them, apply them to a renamed component, or create the component anew. FormInheritenceRecovery
 * builds the dialog, fills it through Setup, shows it and turns the checked option into a
 * TRecovery. Option toggles go through OptionsChanged, which keeps the name box in step with the
 * rename option. The caller's componentName is written only after OK with the rename option
 * checked.
 */
#include "pellam/packages/dialogs/FIRecov.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "base/Format.h"

namespace pellam {
namespace {

constexpr int RecoverInheritenceHelp = 4122;

}  // namespace

TRecoverFormInheritence::TRecoverFormInheritence()
    : TDialog("Ancestor Component Not Found", RecoverInheritenceHelp),
      FMessageLbl(Note("MessageLbl")),
      FDeletedCheck(RadioButton("DeletedCheck", "Component was deleted, delete reference.", true)),
      FRenamedCheck(RadioButton("RenamedCheck", "Component was renamed to:")),
      FCreateCheck(RadioButton("CreateCheck", "Create component as new on the descendent.")),
      FRenameText(ComboBox("RenameText")) {
    setObjectName("RecoverFormInheritence");
    SetBody(Column{FMessageLbl,
                   Group({}, Column{FDeletedCheck, Row{FRenamedCheck, Stretch(FRenameText)}, FCreateCheck}),
                   Buttons(Ok | Cancel)});
    SetComponentName(StandardButton(Ok), "OKBtn");
    SetComponentName(StandardButton(Cancel), "CancelBtn");
    for (QRadioButton* option : {FDeletedCheck, FRenamedCheck, FCreateCheck})
        Connect(option, &QRadioButton::toggled, this, [this] { OptionsChanged(); });
    // No toggle has been reported yet, so this first call sets the enabled state of the name box.
    OptionsChanged();
}

void TRecoverFormInheritence::Setup(std::string_view formName, std::string_view ancestorName,
                                    std::string_view componentName, const TStrings& candidates, bool noCreate) {
    SetItems(FRenameText, candidates);
    // Index -1 leaves the box without a current entry when there are no candidates.
    FRenameText->setCurrentIndex(candidates.empty() ? -1 : 0);
    FRenamedCheck->setEnabled(!candidates.empty());
    FDeletedCheck->setChecked(true);
    FCreateCheck->setVisible(!noCreate);
    FMessageLbl->setText(ToQt(Format(
        "Modifications to component %s were recorded in form %s but the ancestor component was not found in form %s.",
        componentName, formName, ancestorName)));
    // Qt emits toggled only when the state changes; if DeletedCheck was already checked, no signal
    // has brought the box up to date.
    OptionsChanged();
}

void TRecoverFormInheritence::OptionsChanged() {
    const bool renaming = FRenamedCheck->isChecked();
    // Read before setEnabled, which would hide the change from disabled to enabled. Focus moves
    // only on that change, so a repeated call leaves it alone.
    const bool enabling = renaming && !FRenameText->isEnabled();
    FRenameText->setEnabled(renaming);
    if (enabling)
        FRenameText->setFocus();
}

TRecovery TRecoverFormInheritence::Choice() const {
    if (FDeletedCheck->isChecked())
        return TRecovery::DeleteReference;
    if (FRenamedCheck->isChecked())
        return TRecovery::Renamed;
    return FCreateCheck->isChecked() ? TRecovery::CreateNew : TRecovery::Cancelled;
}

TRecovery FormInheritenceRecovery(std::string_view formName, std::string_view ancestorName,
                                  std::string& componentName, const TStrings& candidates, bool noCreate) {
    TRecoverFormInheritence dialog;
    dialog.Setup(formName, ancestorName, componentName, candidates, noCreate);
    // Choice must not be read without OK: DeletedCheck starts checked, so a cancelled dialog would
    // otherwise report DeleteReference.
    if (dialog.ShowModal() != Ok)
        return TRecovery::Cancelled;
    const TRecovery choice = dialog.Choice();
    if (choice == TRecovery::Renamed)
        componentName = dialog.NewName();
    return choice;
}

}  // namespace pellam
