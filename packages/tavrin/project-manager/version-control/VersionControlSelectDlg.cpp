#include "tavrin/project-manager/version-control/VersionControlSelectDlg.h"

#include "ui/Forms.h"

namespace tavrin {

std::optional<int> SelectVersionControlSystem(const TStrings& displayNames) {
    TDialog dialog("Version Control System");
    dialog.setObjectName("VersionControlSelect");
    QComboBox* systems = ComboBox("cbVersionControl", displayNames);
    systems->setMinimumWidth(280);
    dialog.SetBody(Column{"Select version control system", systems, Stretch(), Buttons(Ok | Cancel)});
    if (!dialog.Execute() || systems->currentIndex() < 0)
        return std::nullopt;
    return systems->currentIndex();
}

}  // namespace tavrin
