#include "pellam/personality/options/LibraryOptions.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "controls/PropertySheets.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/startup/EnvironmentList.h"
#include "tavrin/workbench/options/EnvironmentFile.h"

namespace pellam {
namespace {

constexpr char AllPlatforms[] = "";
/// The platforms that may have library paths of their own, the local one first, where the IDE's own has always stood.
constexpr std::string_view Platforms[] = {AllPlatforms, cLinux64Platform, cLinux32Platform, cOSX32Platform};

/// The store tells its modules apart by their class.
template <const char* platform>
struct TLibOptionsOf : TPasCppEnvOptions {
    TLibOptionsOf() : TPasCppEnvOptions(platform) {}
};

template <const char* platform>
TPasCppEnvOptions& OptionsOf() {
    auto* registered = EnvironmentOptions().FindAddInOptions<TLibOptionsOf<platform>>();
    return registered ? *registered : EnvironmentOptions().RegisterAddInOptions<TLibOptionsOf<platform>>();
}

std::string SectionOf(std::string_view platform) {
    return platform.empty() ? "Library" : Concat({"Library\\", platform});
}

/// With one platform, the shared options are all that the user sees.
bool IsOffered(std::string_view platform) {
    return platform.empty() || (PlatformManager().PlatformAvailable(platform, sSarvikPersonality) &&
                                PlatformManager().AvailablePlatforms(sSarvikPersonality).size() > 1);
}

void MirrorToEnvironmentFile(TInitializeEnvFileSave& save) {
    for (std::string_view platform : Platforms)
        if (IsOffered(platform))
            for (const auto& [field, property] : PasCppEnvOptions(platform).MirroredFields())
                save.UpdateEnvFile(SectionOf(platform), field->FieldName(), property);
}

/// The compiler proper that the IDE's PATH finds, as running it would: by its exact name, folder by folder. A search
/// that ignored case would list every folder before the compiler's, at each start.
std::string FindCompiler(std::string_view searchPath) {
    for (const std::string& folder : SplitList(searchPath, ':'))
        if (std::string path = JoinPath(folder, "ppcx64"); !folder.empty() && FileExists(path))
            return path;
    return {};
}

/// The default paths name the units and sources of the installed compiler through these two variables.
void DefineCompilerDirectories() {
    const auto environment = Service<TEnvironmentList>();
    if (!environment)
        return;
    const std::string compiler = FindCompiler(environment->Value("PATH"));
    if (compiler.empty())
        return;
    const std::string directory = ExtractFileDir(RealPath(compiler)), version = ExtractFileName(directory);
    const std::string prefix = ExtractFileDir(RealPath(ExtractFileDir(compiler)));
    environment->AddVariable("FPCUNITS", directory + "/units/x86_64-linux", vutNoUpdate, true);
    environment->AddVariable("FPCSOURCE", JoinPath(prefix, "share/fpcsrc/" + version), vutNoUpdate, true);
}

class TCompilerEnvOptionsTrait : public ICompilerEnvOptionsTrait {
public:
    TCompilerEnvOptionsTrait() {
        for (std::string_view platform : Platforms)
            PasCppEnvOptions(platform).EvLibraryOptionsChanged.Add(this, [this] { FChanged.Send(); });
    }

    std::string GetValue(TCompilerEnvOption option, std::string_view platform) override {
        const std::string shared = FieldOf(PasCppEnvOptions(), option).Value();
        const std::string own = platform.empty() ? "" : FieldOf(OfferedOptions(platform), option).Value();
        if (own.empty() || own == shared)
            return shared;
        const bool isList =
            option != TCompilerEnvOption::PackageOutputDir && option != TCompilerEnvOption::PackageImportDir;
        return isList && !shared.empty() ? Concat({own, ";", shared}) : own;
    }

    void SetValue(TCompilerEnvOption option, std::string_view platform, std::string_view value) override {
        FieldOf(OfferedOptions(platform), option).Set(value);
        OfferedOptions(platform).Store();
    }

    TEvent<>& ChangedEvent() override { return FChanged; }

private:
    static TPasCppEnvOptions& OfferedOptions(std::string_view platform) {
        return PasCppEnvOptions(IsOffered(platform) ? platform : AllPlatforms);
    }

    static TStringPropField& FieldOf(TPasCppEnvOptions& options, TCompilerEnvOption option) {
        switch (option) {
            case TCompilerEnvOption::PackageOutputDir: return options.PackageSPLOutput;
            case TCompilerEnvOption::PackageImportDir: return options.PackageSCPOutput;
            case TCompilerEnvOption::Namespaces: return options.NamespaceSearchPath;
            case TCompilerEnvOption::DebugUnitPath: return options.DebugSCUPath;
            case TCompilerEnvOption::BrowsingPath: return options.BrowsingPath;
            case TCompilerEnvOption::LibraryPath: break;
        }
        return options.LibraryPath;
    }

    TEvent<> FChanged;
};

TEventBase::THandlerId Mirror;

}  // namespace

TPasCppEnvOptions::TPasCppEnvOptions(std::string_view platform)
    : Platform(platform),
      LibraryOpts(*this, "LibraryOpts", SectionOf(platform)),
      HistoryLists(*this, "LibraryHistoryLists",
                   Concat({"History Lists\\Library", platform.empty() ? "" : "\\Sarvik", platform})) {
    LibraryOpts.OnFieldChange.Add(this, &TPasCppEnvOptions::FieldChanged);
}

void TPasCppEnvOptions::LoadOptions() {
    TAddInOptions::LoadOptions();
    FLibraryOptionsChanged = FMiscOptionsChanged = false;
}

void TPasCppEnvOptions::FieldChanged(TPropField& field) {
    if (EnvironmentOptions().Editing)
        (&field == &LibraryPath ? FLibraryOptionsChanged : FMiscOptionsChanged) = true;
    else if (&field == &LibraryPath)
        EvLibraryOptionsChanged.Send();
}

void TPasCppEnvOptions::SendModified() {
    FMiscOptionsChanged = false;
    if (std::exchange(FLibraryOptionsChanged, false))
        EvLibraryOptionsChanged.Send();
}

TStrings TPasCppEnvOptions::PageClasses() const {
    if (Platform.empty())
        return {"TSarvikOptions", "TLibraryOptions", "TLocaleLIbraryOptions"};
    if (IsOffered(Platform))
        return {Concat({"TLibraryOptions", Platform})};
    return {};
}

auto TPasCppEnvOptions::MirroredFields() -> std::vector<TMirroredField> {
    const std::string prefix = "Sarvik" + Platform;
    std::vector<TMirroredField> fields{
        {&PackageSCPOutput, prefix + "SCPOutput"}, {&LibraryPath, prefix + "LibraryPath"},
        {&BrowsingPath, prefix + "BrowsingPath"},  {&NamespaceSearchPath, prefix + "NamespaceSearchPath"},
        {&DebugSCUPath, prefix + "DebugSCUPath"},  {&PackageSPLOutput, prefix + "DLLOutputPath"},
    };
    if (!Platform.empty())
        return fields;
    fields.push_back({&HPPOutputDirectory, "SarvikHPPOutputPath"});
    for (const std::string spelling : {"Sarvik", "Win32"})
        for (TStringPropField* field : {&TranslatedLibraryPath, &TranslatedDebugLibraryPath, &TranslatedResourcePath})
            fields.push_back({field, spelling + field->Name()});
    return fields;
}

void TPasCppEnvOptions::Store() {
    LibraryOpts.SavePropValues();
    const auto file = BeginEnvFileSave();
    for (const auto& [field, property] : MirroredFields())
        file->SetGlobalProperty(property, field->Value());
    EndEnvFileSave(file);
}

TPasCppEnvOptions& PasCppEnvOptions(std::string_view platform) {
    if (platform == cLinux64Platform)
        return OptionsOf<cLinux64Platform>();
    if (platform == cLinux32Platform)
        return OptionsOf<cLinux32Platform>();
    return platform == cOSX32Platform ? OptionsOf<cOSX32Platform>() : OptionsOf<AllPlatforms>();
}

Ref<ICompilerEnvOptionsTrait> CreateCompilerEnvOptionsTrait() {
    return New<TCompilerEnvOptionsTrait>();
}

void InitLibraryOptions() {
    DefineCompilerDirectories();
    for (std::string_view platform : Platforms)
        PasCppEnvOptions(platform);
    Mirror = RegisterEnvSave(MirrorToEnvironmentFile);
}

void DoneLibraryOptions() {
    UnregisterEnvSave(Mirror);
    EnvironmentOptions().UnregisterAddInOptions<TPasCppEnvOptions>();
}

}  // namespace pellam
