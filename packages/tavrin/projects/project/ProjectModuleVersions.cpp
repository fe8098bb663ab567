/*
 * Reads and writes the version in a project's MSBuild file and runs its upgrade. Reading sets FOld
 * and FCurrent alike, while writing moves only FCurrent, so FOld still tells what was read.
 */
#include "base/Files.h"
#include "base/Format.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/UpgradingProjectDialog.h"
#include "tavrin/projects/xml/MSProjectFile.h"

namespace tavrin {
namespace {

constexpr char VersionProperty[] = "ProjectVersion";

}  // namespace

// "18.2" gives 18 and 2, and text that is no number gives 0.0. The rule for 12 applies only
// without a dot: "12" becomes 11.0, but "12.0" stays 12.0.
TProjectVersion TProjectVersion::Parse(std::string_view text) {
    if (size_t dot = text.find('.'); dot != text.npos)
        return {StrToIntDef(text.substr(0, dot), 0), StrToIntDef(text.substr(dot + 1), 0)};
    // Version 11 wrote itself as a plain "12".
    int major = StrToIntDef(text, 0);
    return {major == 12 ? 11 : major, 0};
}

void TProjectVersions::ReadProjectVersion() {
    if (const auto& file = FProject.FMSProjectFile)
        FOld = FCurrent = TProjectVersion::Parse(file->GetGlobalProperty(VersionProperty).Value);
}

void TProjectVersions::WriteProjectVersion(TProjectVersion version) {
    FCurrent = version;
    if (const auto& file = FProject.FMSProjectFile)
        file->SetGlobalProperty(VersionProperty, Format("%d.%d", version.Major, version.Minor));
}

void TProjectVersions::UpgradeProject(bool backup) {
    if (!FProject.DoUpgradeProject(backup))
        return;
    // The backup copies the file on the disk, so it is taken before the new version is set and the
    // project marked modified.
    if (backup)
        BackupProject();
    WriteProjectVersion(FCurrent);
    FProject.ProjectFile().Modified();
    if (const auto& file = FProject.FMSProjectFile)
        file->RebuildTree();
}

void TProjectVersions::BackupProject() {
    const std::string& fileName = FProject.FProjectFileName;
    if (!FileExists(fileName))
        return;
    // For "Demo.proj" the name proposed is "Demo.proj.2007"; a file that already has the confirmed
    // name is overwritten.
    std::string backupName = ConfirmUpgradeBackupName(fileName, fileName + ".2007");
    CopyFile(fileName, backupName, TOverwrite::Yes);
    OpenMsgView();
    LineBufferList().BuildGroup().Add<TTitleLine>(Format("Upgrading project.  Backup %s created.", backupName));
}

}  // namespace tavrin
