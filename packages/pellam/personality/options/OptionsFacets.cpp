// The interfaces of a project's options that merely pass calls on (ProjectOptions.h). Each is made when it is asked
// for.

#include "pellam/personality/options/ProjectOptions.h"

namespace pellam {
namespace {

// Base of the facets below. It stores nothing but its own Ref to the options and reaches the
// manager and the compiler options anew on each call. So the facets of one project's options read
// and write the same values, and none has a copy that could go stale.
class TFacet {
public:
    explicit TFacet(TProjectOptions& options) : FOptions(&options) {}

protected:
    TProjOptsManager& Manager() const { return FOptions->Manager(); }
    TCompilerOptions& Options() const { return Manager().CompilerOptions(); }

private:
    Ref<TProjectOptions> FOptions;
};

class TLibraryFacet : public TFacet, public virtual IDynamicLibraryProjectOptions {
public:
    using TFacet::TFacet;
    std::string GetDllBaseName() override { return Options().Get(opt::SOName); }
    void SetDllBaseName(std::string_view value) override { Options().Set(opt::SOName, value); }
    std::string GetDllDescription() override { return Options().Get(opt::ExeDescription); }
    void SetDllDescription(std::string_view value) override { Options().Set(opt::ExeDescription, value); }
    std::string GetDllPrefix() override { return Options().Get(opt::SOPrefix); }
    void SetDllPrefix(std::string_view value) override { Options().Set(opt::SOPrefix, value); }
    // Kept apart from the prefix itself, so that an empty prefix can be told from one that was
    // never given: LibraryName uses SOPrefix only when this is true, and a default otherwise.
    bool GetDllPrefixDefined() override { return Options().Get(opt::SOPrefixDefined); }
    void SetDllPrefixDefined(bool value) override { Options().Set(opt::SOPrefixDefined, value); }
    std::string GetDllSuffix() override { return Options().Get(opt::SOSuffix); }
    void SetDllSuffix(std::string_view value) override { Options().Set(opt::SOSuffix, value); }
    std::string GetDllVersion() override { return Options().Get(opt::SOVersion); }
    void SetDllVersion(std::string_view value) override { Options().Set(opt::SOVersion, value); }
    std::string GetUnitSourceDirs() override { return Options().Get(opt::UnitDir); }
};

class TPackageFacet : public TLibraryFacet, public virtual IPackageProjectOptions {
public:
    using TLibraryFacet::TLibraryFacet;
    bool GetDesignOnly() override { return Options().Get(opt::DesigntimeOnly); }
    void SetDesignOnly(bool value) override { Options().Set(opt::DesigntimeOnly, value); }
    bool GetRuntimeOnly() override { return Options().Get(opt::RuntimeOnly); }
    void SetRuntimeOnly(bool value) override { Options().Set(opt::RuntimeOnly, value); }
    // The interface asks the opposite of what is stored, so reading and writing both negate:
    // SetNeverBuild(true) stores ImplicitBuild as false, and GetNeverBuild then gives true.
    // Changing one without the other would flip the flag.
    bool GetNeverBuild() override { return !Options().Get(opt::ImplicitBuild); }
    void SetNeverBuild(bool value) override { Options().Set(opt::ImplicitBuild, !value); }
};

class TSigningFacet : public TFacet, public IDotNetSigningOptions {
public:
    using TFacet::TFacet;
    bool GetSignAssembly() override { return Options().Get(opt::SignAssembly); }
    void SetSignAssembly(bool value) override { Options().Set(opt::SignAssembly, value); }
    bool GetDelaySign() override { return Options().Get(opt::DelaySign); }
    void SetDelaySign(bool value) override { Options().Set(opt::DelaySign, value); }
    std::string GetKeyFile() override { return Options().Get(opt::KeyFile); }
    void SetKeyFile(std::string_view value) override { Options().Set(opt::KeyFile, value); }
    std::string GetKeyContainer() override { return Options().Get(opt::KeyContainer); }
    void SetKeyContainer(std::string_view value) override { Options().Set(opt::KeyContainer, value); }
};

// Works on the manager's configurations rather than on the compiler options, so
// Manager().Configurations() must not be null when a method is called.
class TConfigurationsFacet : public TFacet, public IOTAProjectOptionsConfigurations {
public:
    using TFacet::TFacet;
    using TConfig = Ref<IOTABuildConfiguration>;
    int GetConfigurationCount() override { return static_cast<int>(All().GetGlobalConfigurations().size()); }
    // Valid indexes run from 0 to GetConfigurationCount() - 1. With two configurations, 0 and 1
    // pass while -1 and 2 throw; with none, any index throws.
    TConfig GetConfiguration(int index) override {
        if (index < 0 || index >= GetConfigurationCount())
            throw EListError("There is no such build configuration");
        return All().GetGlobalConfigurations()[index];
    }
    TConfig GetBaseConfiguration() override { return All().GetBaseConfiguration(); }
    TConfig GetActiveConfiguration() override { return All().GetActiveConfiguration(); }
    // Only the name is handed on, and config must not be null, as the name is read from it here.
    void SetActiveConfiguration(const TConfig& config) override { All().SetActiveConfiguration(config->GetName()); }
    std::string GetCurrentConfigurationName() override {
        const auto active = GetActiveConfiguration();
        return active ? active->GetName() : "";
    }
    TConfig AddConfiguration(std::string_view name, const TConfig& parent) override {
        return All().AddConfiguration(name, Supports<IBuildConfiguration>(parent));
    }
    void RemoveConfiguration(std::string_view name) override {
        if (const auto config = All().GetConfiguration(name))
            config->Delete(false);
    }

private:
    IProjectBuildConfigurations& All() const { return *Manager().Configurations(); }
};

// One row of the table behind TVersionFacet. Get and Set are plain function pointers, so the
// lambdas that fill them cannot capture; the member they work on has to come in as a template
// argument or be named in the lambda.
struct TVersionProperty {
    std::string_view Name;
    TOTAOptionKind Kind;
    TVariant (*Get)(const TVersionInfo&);
    /// Null for one that is only read.
    void (*Set)(TVersionInfo&, const TVariant&);
};

template <bool TVersionInfo::* flag>
constexpr TVersionProperty VersionFlag(std::string_view name) {
    return {name, TOTAOptionKind::Enumeration, [](const TVersionInfo& info) { return TVariant(info.*flag); },
            [](TVersionInfo& info, const TVariant& value) { info.*flag = value.AsBoolean(); }};
}

// For a number behind a getter and a setter. The getter must be a const method, as it is called
// through a const reference.
template <auto get, auto set>
constexpr TVersionProperty VersionNumber(std::string_view name) {
    return {name, TOTAOptionKind::Integer, [](const TVersionInfo& info) { return TVariant((info.*get)()); },
            [](TVersionInfo& info, const TVariant& value) { (info.*set)(value.AsInteger()); }};
}

// The list of names and the lookups all run over this table, so a row here is enough to offer a
// new property. CodePage has no fourth initialiser, which leaves its Set null. ModuleAttribs goes
// in and out as a number that holds the bits of the set.
constexpr TVersionProperty VersionProperties[] = {
    VersionFlag<&TVersionInfo::AutoIncBuildNum>("AutoIncBuildNum"),
    VersionNumber<&TVersionInfo::Build, &TVersionInfo::SetBuild>("Build"),
    {"CodePage", TOTAOptionKind::Integer, [](const TVersionInfo& info) { return TVariant(info.CodePage()); }},
    VersionFlag<&TVersionInfo::IncludeVersionInfo>("IncludeVersionInfo"),
    {"Keys", TOTAOptionKind::Strings, [](const TVersionInfo& info) { return TVariant(info.Keys.Items()); },
     [](TVersionInfo& info, const TVariant& value) { info.Keys = value.AsStrings(); }},
    VersionNumber<&TVersionInfo::Locale, &TVersionInfo::SetLocale>("Locale"),
    VersionNumber<&TVersionInfo::MajorVersion, &TVersionInfo::SetMajorVersion>("MajorVersion"),
    VersionNumber<&TVersionInfo::MinorVersion, &TVersionInfo::SetMinorVersion>("MinorVersion"),
    {"ModuleAttribs", TOTAOptionKind::Set, [](const TVersionInfo& info) { return TVariant(info.ModuleAttribs.Bits()); },
     [](TVersionInfo& info, const TVariant& value) { info.ModuleAttribs = TModuleAttribs::FromBits(value.AsInt64()); }},
    VersionNumber<&TVersionInfo::Release, &TVersionInfo::SetRelease>("Release"),
};

class TVersionFacet : public TFacet, public IOTAOptionValues {
public:
    using TFacet::TFacet;
    std::vector<TOTAOptionName> GetOptionNames() override {
        std::vector<TOTAOptionName> names;
        for (const TVersionProperty& property : VersionProperties)
            names.push_back({std::string(property.Name), property.Kind});
        return names;
    }
    // Names match whatever their case. An unknown name gives an empty variant rather than an
    // error.
    TVariant GetOptionValue(std::string_view name) override {
        for (const TVersionProperty& property : VersionProperties)
            if (SameText(property.Name, name))
                return property.Get(Manager().VersionInfo);
        return {};
    }
    // With "build" and 7, the row Build matches and SetBuild(7) is called. With "CodePage" the row
    // matches but has no Set, so nothing changes, just as for an unknown name.
    void SetOptionValue(std::string_view name, const TVariant& value) override {
        for (const TVersionProperty& property : VersionProperties)
            if (SameText(property.Name, name) && property.Set)
                property.Set(Manager().VersionInfo, value);
    }
};

}  // namespace

// The first two interfaces are answered for whatever kind of project, even without one. The other
// two depend on the module target, so they come after the test for a project. False means that
// nothing here fits the query.
bool TProjectOptions::AskFacets(TInterfaceQuery& query) {
    if (query.Wants<IOTAProjectOptionsConfigurations>())
        return query.Ask(New<TConfigurationsFacet>(*this));
    if (query.Wants<IDotNetSigningOptions>())
        return query.Ask(New<TSigningFacet>(*this));
    const auto project = Manager().Project();
    if (!project || !query.Wants<IDynamicLibraryProjectOptions, IPackageProjectOptions>())
        return false;
    // TPackageFacet derives from TLibraryFacet, so for a package it can answer a query for either
    // interface.
    if (project->GetModuleTarget() == TModuleTarget::Package)
        return query.Ask(New<TPackageFacet>(*this));
    // For a program the comparison fails first, and no facet is made.
    return project->GetModuleTarget() == TModuleTarget::Library && query.Ask(New<TLibraryFacet>(*this));
}

Ref<IOTAOptionValues> TProjectOptions::VersionInfoValues() {
    return New<TVersionFacet>(*this);
}

}  // namespace pellam
