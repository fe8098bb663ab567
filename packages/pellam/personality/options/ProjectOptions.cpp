/*
 * Answers for a project's options on top of one TProjOptsManager, which holds all the state apart
 * from the notifier and the new-project flag. A named option is looked up with FindOptionObject
 * among the objects that OptionObjects gathers, and falls through to the base configuration.
 * GetOption and SetOption use whatever configuration the manager's compiler options are set to at
 * the moment, while GetOptionValue and SetOptionValue first switch them to the active one. The
 * directive methods leave that setting alone and build their own compiler options over the base
 * configuration.
 */
#include "pellam/personality/options/ProjectOptions.h"

#include <algorithm>

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "pellam/personality/options/CompilerOptionTable.h"
#include "plugin-api/Projects.h"
#include "tavrin/debugger/DebuggerProjectOptions.h"

namespace pellam {
namespace {

/// Until the scope ends.
[[nodiscard]] auto BindToActive(TProjOptsManager& manager) {
    // SetConfiguration hands back the configuration it replaces, and the returned guard restores
    // that one. Keep the guard in a named variable: a temporary would end at once and undo the
    // switch before an option is read or written.
    auto previous = manager.CompilerOptions().SetConfiguration(manager.Configurations()->GetActiveConfiguration());
    return TFinally([&manager, previous] { manager.CompilerOptions().SetConfiguration(previous); });
}

}  // namespace

TProjectOptions::TProjectOptions(Owned<TProjOptsManager> manager, bool newProject)
    : FManager(std::move(manager)), FNewProject(newProject) {}

void TProjectOptions::AfterConstruction() {
    // Not done in the constructor, since the project is handed `this` as its notifier and needs a
    // finished object.
    FNotifier.Add(Supports<IOTAProject>(FManager->Project()), this);
}

void TProjectOptions::Destroyed() {
    // Removing the notifier may drop the last outside reference, so this one keeps the object and
    // its manager alive until ForgetProject has run.
    const Ref self = this;
    FNotifier.Remove();
    FManager->ForgetProject();
}

bool TProjectOptions::QueryDelegates(TInterfaceQuery& query) {
    if (query.Wants<IDebugParamOptionsPlatforms>())
        return query.Ask(&FManager->DebuggerOptions());
    // The handlers are found through the project, which asks its options in turn.
    if (query.Wants<IProjectOptionsModule>())
        return false;
    // Handlers come last and are asked only on the main thread. On other threads an interface that
    // only a handler offers counts as not supported.
    return AskFacets(query) || query.Ask(FManager->Configurations()) ||
           (IsMainThread() && query.AskAll(FManager->Handlers()));
}

void TProjectOptions::Initialize() {
    FManager->LoadOptions();
    FManager->Initialize(FNewProject);
}

std::string TProjectOptions::Rename(std::string_view projectFileName) {
    FManager->Rename(projectFileName);
    return FManager->OptionFileName();
}

// Options by name

std::vector<Ref<IOTAOptionValues>> TProjectOptions::OptionObjects() {
    // The order decides which object wins when two share a name. An entry may turn out null, hence
    // the erasure below, which lets callers dereference whatever they get.
    const auto project = Supports<ICustomProject>(FManager->Project());
    std::vector<Ref<IOTAOptionValues>> objects{
        &FManager->CompilerOptions(), VersionInfoValues(),
        FManager->DebuggerOptions().GetOptionClassObject(project ? project->GetCurrentPlatform() : "")};
    for (const auto& item : FManager->Handlers())
        if (const auto handler = Supports<IProjectOptionsHandler>(item))
            objects.push_back(handler->GetOptionObject());
    std::erase(objects, nullptr);
    return objects;
}

Ref<IOTAOptionValues> TProjectOptions::FindOptionObject(std::string_view name) {
    // FindOptionProperty recognises the compiler options without listing their names, so the loop
    // passes that object over.
    if (FindOptionProperty(name))
        return &FManager->CompilerOptions();
    const auto isNamed = [name](const TOTAOptionName& option) { return SameText(option.Name, name); };
    for (const auto& object : OptionObjects())
        if (object != &FManager->CompilerOptions() && std::ranges::any_of(object->GetOptionNames(), isNamed))
            return object;
    return nullptr;
}

std::vector<TOTAOptionName> TProjectOptions::GetOptionNames() {
    std::vector<TOTAOptionName> names;
    // A name that two objects share is listed twice, though GetOption reaches only the first of
    // them.
    for (const auto& object : OptionObjects())
        std::ranges::move(object->GetOptionNames(), std::back_inserter(names));
    return names;
}

TVariant TProjectOptions::GetOption(std::string_view name) {
    if (const auto object = FindOptionObject(name))
        return object->GetOptionValue(name);
    const auto base = FManager->Configurations()->GetBaseConfiguration();
    return base->HasValue(name) ? base->GetValue(name) : TVariant();
}

void TProjectOptions::SetOption(std::string_view name, const TVariant& value) {
    const auto object = FindOptionObject(name);
    if (!object) {
        // An unknown name is stored as text and the method ends here: nothing is reflected, no
        // cache is cleared and the manager does not save.
        FManager->Configurations()->GetBaseConfiguration()->SetValue(name, value.AsString());
        return FManager->Configurations()->MarkProjectModified();
    }
    TCompilerOptions& options = FManager->CompilerOptions();
    // Copies from before the change, to compare with afterwards. If the unit directory goes from
    // "a" to "b" and the packages stay, ClearCaches gets true and false. Comparing also catches a
    // change that reaches these two under another option's name.
    const std::string unitDir = options.Get(opt::UnitDir), packages = options.Get(opt::Packages);
    object->SetOptionValue(name, value);
    FManager->Modified = true;
    FManager->ReflectVersionInfo();
    FManager->ReflectCompilerOpts();
    FManager->ClearCaches(!SameFileName(unitDir, options.Get(opt::UnitDir)),
                          !SameText(packages, options.Get(opt::Packages)));
    FManager->Configurations()->MarkProjectModified();
    FManager->Save();
    // That was in memory only.
    FManager->Modified = true;
}

TVariant TProjectOptions::GetOptionValue(std::string_view name) {
    // The guard lasts until GetOption has produced its value, and only then is the earlier
    // configuration restored.
    const auto binding = BindToActive(*FManager);
    return GetOption(name);
}

void TProjectOptions::SetOptionValue(std::string_view name, const TVariant& value) {
    // The cache comparison and the save inside SetOption also run before the guard ends, thus with
    // the active configuration set.
    const auto binding = BindToActive(*FManager);
    SetOption(name, value);
}

// Directives

TDirectiveOptions TProjectOptions::GetDirectiveOptions() {
    TCompilerOptions base(FManager->Configurations()->GetBaseConfiguration());
    // A prefix that is defined but empty comes out as an empty string, an undefined one as
    // nullopt. The prefix text alone could not tell the two apart.
    TDirectiveOptions options{
        .ImageBase = static_cast<uint32_t>(base.Get(opt::ImageBase)),
        .Description = base.Get(opt::ExeDescription),
        .SOName = base.Get(opt::SOName),
        .SOSuffix = base.Get(opt::SOSuffix),
        .SOVersion = base.Get(opt::SOVersion),
        .SOPrefix = base.Get(opt::SOPrefixDefined) ? std::optional(base.Get(opt::SOPrefix)) : std::nullopt,
        .RunOnly = base.Get(opt::RuntimeOnly),
        .DesignOnly = base.Get(opt::DesigntimeOnly),
        .ImplicitBuild = base.Get(opt::ImplicitBuild),
        .Defines = base.GetDefines(),
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        options.Switches[letter] = base.GetToggle(letter);
    return options;
}

void TProjectOptions::SetDirectiveOptions(const TDirectiveOptions& options) {
    TCompilerOptions base(FManager->Configurations()->GetBaseConfiguration());
    // Writes only what differs, so values that the base configuration already yields are not set
    // in it again.
    const auto update = [&base](auto key, const auto& value) {
        if (base.Get(key) != value)
            base.Set(key, value);
    };
    for (const auto [letter, value] : options.Switches)
        if (base.GetToggle(letter) != value)
            base.SetToggle(letter, value);
    // The option is a signed number: 0x80000000 goes in as -2147483648, and the cast in
    // GetDirectiveOptions turns it back.
    update(opt::ImageBase, static_cast<int>(options.ImageBase));
    update(opt::ExeDescription, options.Description);
    update(opt::SOName, options.SOName);
    update(opt::SOSuffix, options.SOSuffix);
    update(opt::SOVersion, options.SOVersion);
    update(opt::SOPrefix, options.SOPrefix.value_or(""));
    update(opt::SOPrefixDefined, options.SOPrefix.has_value());
    update(opt::RuntimeOnly, options.RunOnly);
    update(opt::DesigntimeOnly, options.DesignOnly);
    update(opt::ImplicitBuild, options.ImplicitBuild);
    if (base.GetDefines() != options.Defines)
        base.SetDefines(options.Defines);
}

// The rest

void TProjectOptions::UpdateVersionInfo(TResFile* resourceFile) {
    // Version information already in the resource wins: it is left as it is and the option is
    // switched on to match.
    if (TVersionInfo::ResHasVerInfo(resourceFile))
        FManager->VersionInfo.IncludeVersionInfo = true;
    else if (FManager->VersionInfo.IncludeVersionInfo)
        FManager->VersionInfo.WriteVerInfo(resourceFile);
}

bool TProjectOptions::IsAPackage() {
    const auto project = FManager->Project();
    return project && project->GetModuleTarget() == TModuleTarget::Package;
}

void TProjectOptions::SetUsePackages(bool value) {
    FManager->Configurations()->GetBaseConfiguration()->SetBoolean("UsePackages", value);
}

void TProjectOptions::SetExcludedPackageList(const TStrings& packages) {
    FManager->ExcludedPackages.Clear();
    for (const std::string& file : packages)
        FManager->ExcludedPackages.Add(file, {});
    // With no project, or with the default one, the list is saved as part of the defaults.
    if (const auto project = FManager->Project(); project && !project->GetIsDefaultProject())
        FManager->Save();
    else
        FManager->SaveAsDefault();
}

TStrings TProjectOptions::GetExcludedPackageList() {
    TStrings files;
    for (int index = 0; index < FManager->ExcludedPackages.GetCount(); ++index)
        files.push_back(FManager->ExcludedPackages.GetFile(index));
    return files;
}

void TProjectOptions::EditConfiguration(const Ref<IBuildConfiguration>& config) {
    // Edit takes no configuration, so the choice must be in the manager before the dialog opens.
    FManager->DialogConfiguration = config->GetName();
    FManager->DialogPlatform = config->GetPlatform();
    Edit({}, {});
}

Ref<TProjectOptions> CreateDefaultProjectOptions(std::string_view personality) {
    // The manager gets no project and the new-project flag stays false.
    auto options = New<TProjectOptions>(NewOwned<TProjOptsManager>(nullptr, "", nullptr, personality));
    options->Initialize();
    return options;
}

}  // namespace pellam
