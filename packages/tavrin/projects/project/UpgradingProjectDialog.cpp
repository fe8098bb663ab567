/*
 * Asks for the name of a project's backup before an upgrade. ConfirmUpgradeBackupName passes its
 * own copy of the proposed name to the dialog, which overwrites it on acceptance; if the dialog
 * has been switched off, the proposal is returned as it came.
 */
#include "tavrin/projects/project/UpgradingProjectDialog.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/PathDisplay.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr char SettingsSection[] = "Globals";
constexpr char ShowDialogName[] = "UpgradingProjectDialog";
constexpr size_t MaxShownNameLength = 60;

class TUpgradingProjectDialog : public TDialog {
public:
    TUpgradingProjectDialog(std::string_view projectName, std::string& backupName) : TDialog("Upgrading Project") {
        auto* message =
            Note("MessageText", Format("Project %s is about to be upgraded.  The project will no longer be usable with "
                                       "previous versions of the product.  A backup of the project will be created.",
                                       CompactPath(projectName, MaxShownNameLength)));
        auto* name = Edit("BackupName", backupName);
        auto* never = CheckBox("ShowDialogAgain", "&Do not show this dialog again and always create backup files.");
        SetBody(Column{message, "&Backup project name:", name, never, Buttons(Ok)});
        // The controls are captured by value because the handler outlives this constructor. The
        // name is captured by reference, so the caller's string must live until Execute returns.
        OnAccept([=, &backupName] {
            std::string typed = Trim(Text(name));
            // The typed name is qualified by the project's path before the comparison, so a bare
            // file name that means the project itself is refused too.
            if (typed.empty() || SameFile(QualifyPath(projectName, typed), projectName))
                throw Exception("The backup needs a name of its own");
            backupName = QualifyPath(projectName, typed);
            if (never->isChecked())
                AppIniFile().WriteBool(SettingsSection, ShowDialogName, false);
        });
    }
};

}  // namespace

std::string ConfirmUpgradeBackupName(std::string_view projectName, std::string_view backupName) {
    std::string name(backupName);
    // A missing setting counts as true, so the dialog appears until it is switched off.
    if (AppIniFile().ReadBool(SettingsSection, ShowDialogName, true))
        TUpgradingProjectDialog(projectName, name).Execute();
    return name;
}

}  // namespace tavrin
