#pragma once

#include "base/Text.h"
#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"
#include "ui/Forms.h"

class QComboBox;
class QRadioButton;

namespace pellam {

using TRecovery = IFormReadQuestions::TRecovery;

/// Asks what became of an ancestor's component for which the descendant form recorded changes.
class TRecoverFormInheritence : public TDialog {
public:
    TRecoverFormInheritence();

    /// Renaming is offered only with candidates, the first of them chosen; creating only without noCreate.
    void Setup(std::string_view formName, std::string_view ancestorName, std::string_view componentName,
               const TStrings& candidates, bool noCreate);
    /// The choice made; Cancelled when none is.
    TRecovery Choice() const;
    std::string NewName() const { return Text(FRenameText); }

private:
    void OptionsChanged();

    QLabel* FMessageLbl;
    QRadioButton *FDeletedCheck, *FRenamedCheck, *FCreateCheck;
    QComboBox* FRenameText;
};

/// Renamed sets componentName to the new name; Cancelled leaves it as it is.
TRecovery FormInheritenceRecovery(std::string_view formName, std::string_view ancestorName,
                                  std::string& componentName, const TStrings& candidates, bool noCreate);

}  // namespace pellam
