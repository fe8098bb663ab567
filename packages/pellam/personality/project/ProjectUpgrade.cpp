/// Brings a project of an older form or version up to date as it is opened.
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/AppStrs.h"

namespace pellam {
namespace {

/// The steps from one version of the project file to the next. Each skips what it cannot reach.
class TVersionSteps {
public:
    // Either interface may be missing from the options, so the steps test FPackages and
    // FConfigurations before using them. The file is held by reference and must outlive this
    // object.
    TVersionSteps(IMSProjectFile& file, const Ref<ICustomProjectOptions>& options)
        : FFile(file),
          FPackages(Supports<IPackageOptions>(options)),
          FConfigurations(Supports<IProjectBuildConfigurations>(options)) {}

    // Only the project path of a matching import is replaced. The import stays where it is, which
    // matters because MSBuild evaluates imports in order.
    void RenameTargets() {
        for (xml::TImport* import : Imports())
            for (const char* name : {"Sarvik", "Common", "Cpp"})
                if (ContainsText(import->GetProject(), Format("Quorvel.%s.Targets", name)))
                    import->SetProject(Format("%sMirtane.%s.Targets", MSBTargetLocation, name));
    }

    // Moves two global properties into the package options. Take stands before each test of
    // FPackages, so the old properties leave the file even when there are no package options to
    // receive them.
    void MovePackageProperties() {
        if (SameText(Take("ORMIC_EnabledPackages"), "true") && FPackages)
            FPackages->SetUsePackages(true);
        if (const std::string packages = Take("ORMIC_UsePackage"); !packages.empty() && FPackages)
            FPackages->SetPackages(packages);
    }

    // Marks the list properties of every configuration but the base as merged, so that their
    // values add to the inherited ones instead of replacing them.
    void MergeLists() {
        for (const auto& config : FConfigurations ? FConfigurations->GetGlobalConfigurations() : TConfigurationArray{})
            if (config != FConfigurations->GetBaseConfiguration())
                for (const char* name : {"ORMIC_UnitAlias", "ORMIC_Define", "ORMIC_NameSpace", "ORMIC_IncludePath",
                                         "ORMIC_ObjPath", "ORMIC_ResourcePath", "ORMIC_UnitSearchPath"})
                    config->SetMerged(name, true);
    }

    // Gives a platform to a file that names none that is known. A file that already names an
    // existing platform, or whose compiler property is neither empty nor ORMIC32, is left alone.
    void NamePlatform() {
        if (!FConfigurations || PlatformManager().PlatformExists(FFile.GetGlobalProperty("Platform").Value) ||
            IndexText(FFile.GetGlobalProperty("ORMIC_ORMICCompiler").Value, {"", "ORMIC32"}) < 0)
            return;
        // The old value goes first, so that it does not linger beside the platform that is set
        // next.
        FFile.RemoveUnconditionalProperty("Platform");
        FConfigurations->SetActivePlatform(cLinux64Platform);
    }

    void AddUnitAliases() {
        if (!FConfigurations)
            return;
        const auto base = FConfigurations->GetBaseConfiguration();
        TStrings aliases = SplitList(base->GetValue("ORMIC_UnitAlias"));
        // Whole entries are compared, ignoring case, so running the step again adds nothing. The
        // existing aliases keep their places and new ones go to the end.
        for (const char* alias :
             {"WinTypes=Windows", "WinProcs=Windows", "DbiTypes=Pexel", "DbiProcs=Pexel", "DbiErrs=Pexel"})
            if (IndexText(alias, aliases) < 0)
                aliases.emplace_back(alias);
        base->SetValue("ORMIC_UnitAlias", Join(aliases, ";"));
    }

    // Removes the first import with exactly this condition, ignoring case, and stops there.
    void RemoveOldUserTools() {
        for (xml::TImport* import : Imports())
            if (SameText(import->GetAttribute("Condition"),
                         R"(Exists('$(APPDATA)\Olvanta\$(ORVOAPPDATABASEDIR)\8.0\UserTools.proj'))"))
                return void(As<IProjectNodeAccess>(&FFile)->GetProjectNode().RemoveNode(import));
    }

private:
    // Empty for a file that gives no access to its nodes, which turns the steps that walk the
    // imports into no-ops.
    std::vector<xml::TImport*> Imports() {
        const auto tree = Supports<IProjectNodeAccess>(&FFile);
        return tree ? tree->GetProjectNode().GetImports() : std::vector<xml::TImport*>{};
    }

    // Reads a global property and removes it in one go, so that a moved setting is not left in two
    // places.
    std::string Take(std::string_view property) {
        std::string value = FFile.GetGlobalProperty(property).Value;
        FFile.RemoveUnconditionalProperty(property);
        return value;
    }

    IMSProjectFile& FFile;
    Ref<IPackageOptions> FPackages;
    Ref<IProjectBuildConfigurations> FConfigurations;
};

}  // namespace

bool TBaseSarvikProject::DoUpgradeProject(bool& backup) {
    if (!FSupportMSBuild)
        return false;
    Versions().ReadProjectVersion();
    const TProjectVersion version = Versions().Current();
    const bool beforeVersion12 = version.Major < 12, oldLayout = beforeVersion12 && version.Minor == 0;
    // Recorded before the early return below, so the old version is set even when nothing is
    // upgraded. The major number becomes 10 for the old layout or a file without a version, and 0
    // otherwise.
    Versions().SetOld({oldLayout || version.Major == 0 ? 10 : 0, Versions().Old().Minor});
    // Can only withdraw the caller's wish for a backup: it survives for the old layout alone.
    backup = backup && oldLayout;
    if (version >= CurrentProjectVersion)
        return false;

    TVersionSteps steps(*FMSProjectFile, GetOptions());
    if (oldLayout) {
        steps.RenameTargets();
        steps.MovePackageProperties();
        steps.MergeLists();
    }
    if (version < TProjectVersion{12, 1})
        steps.NamePlatform();
    if (version < TProjectVersion{12, 2})
        steps.AddUnitAliases();
    steps.RemoveOldUserTools();
    // Set after the steps, so that an exception in one of them does not leave the file marked as
    // current.
    Versions().SetCurrent(CurrentProjectVersion);
    return true;
}

// Replaces the old project file by a new MSBuild one. FSupportMSBuild is both the test and the
// result, so a second call answers false.
bool TBaseSarvikProject::UpgradeProjectToMSBuild() {
    if (FSupportMSBuild || !UseMSBuildSarvik())
        return false;
    // Taken before FProjectFileName changes, for the message at the end. A project that has no
    // file of its own is named by its main source.
    const std::string oldName = FileExists(FProjectFileName) ? FProjectFileName : GetMainSourceName();
    // The files that the source names in comments are read while it is still their keeper.
    GetIsValid();

    FProjectFileName = ChangeFileExt(FProjectFileName, SarvikProjectExt);
    const auto created = CreateXmlMSBProjectFile(FProjectFileName, FPersonality,
                                                 IsPackageSource(GetMainSourceName()) ? "Package" : GetProjectType());
    FProjectDocument = created.Doc;
    FMSProjectFile = created.MSProject;
    FSupportMSBuild = true;
    FMSProjectFile->SetPersonalityVersion(GetDefaultProjectPersonalityVersion());
    // An identifier the project already has is carried over, so that references to it still match.
    if (!FProjectGUID.IsNull())
        FMSProjectFile->SetProjectGuid(FProjectGUID);
    SetStandardConfigurations();
    UpdateProjectFile();
    if (const auto project = Supports<IMSBuildProject>(this))
        for (const auto& import : project->RequiredImports())
            FMSProjectFile->EnsureImport(import, Format("Exists('%s')", import));

    OpenMsgView();
    LineBufferList().BuildGroup().Add<TTitleLine>(Format("Upgrading project %s to %s.", oldName, FProjectFileName));
    return true;
}

}  // namespace pellam
