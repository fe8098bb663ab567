/*
 * Builds the dialog that names the old project and offers the given personalities as a radio group
 * above the usual buttons.
 */
#include "pellam/personality/project/UpgradeProjectForm.h"

#include <QLabel>

#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/services/ui/UIUtils.h"

namespace pellam {
namespace {

constexpr int ProjectUpgradeHelp = 13520;

}  // namespace

TProjectUpdate::TProjectUpdate(std::string_view projectFileName, const TStrings& personalities)
    : TDialog("Project Upgrade", ProjectUpgradeHelp), FChoice(RadioGroup("GroupBox1", {}, personalities)) {
    // Only the file name is shown: "/work/Old.dpr" appears as "Old.dpr".
    QLabel* title = Note("Label1", Format("Upgrading Project: %s", ExtractFileName(projectFileName)));
    // The label's font can only be read, so a copy is made bold and handed back.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    SetBody(Column{title,
                   Note("Label2",
                        "This project must be upgraded before it can be opened.  Please select which project type you "
                        "wish to target."),
                   FChoice, Buttons(Ok | Cancel | Help)});
    // Comes last, when the choices already have their captions.
    tavrin::AssignMnemonics(FChoice, true);
}

}  // namespace pellam
