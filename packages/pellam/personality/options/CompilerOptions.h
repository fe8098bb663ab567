#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Variant.h"
#include "pellam/Pellam.h"
#include "pellam/personality/options/OptionAccess.h"
#include "plugin-api/Options.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"

namespace tavrin {
struct IBuildConfiguration;
}

namespace pellam {

inline constexpr char sDotNetPersonality[] = "SarvikDotNet.Personality";
inline constexpr char sCppPersonality[] = "Mardolin.Personality";

/// The name of a property of TCompilerOptions, with the type of its value.
template <class T>
struct TOptionKey {
    std::string_view Name;
};

/// The properties that the IDE itself uses. CompilerOptionTable.cpp has all.
namespace opt {
// clang-format off
inline constexpr TOptionKey<bool>
    DebugInfo{"DebugInfo"}, RemoteSymbols{"RemoteSymbols"}, HintFlag{"HintFlag"}, WarnFlag{"WarnFlag"},
    GenDll{"GenDll"}, GenPackage{"GenPackage"}, GenConsoleApp{"GenConsoleApp"}, UsePackages{"UsePackages"},
    ImplicitBuild{"ImplicitBuild"}, RuntimeOnly{"RuntimeOnly"}, DesigntimeOnly{"DesigntimeOnly"},
    SOPrefixDefined{"SOPrefixDefined"}, SignAssembly{"SignAssembly"}, DelaySign{"DelaySign"};
inline constexpr TOptionKey<int>
    StackSize{"StackSize"}, MaxStackSize{"MaxStackSize"}, ImageBase{"ImageBase"}, MapFile{"MapFile"};
inline constexpr TOptionKey<std::string>
    Defines{"Defines"}, OutputDir{"OutputDir"}, UnitOutputDir{"UnitOutputDir"}, UnitDir{"UnitDir"},
    PkgDllDir{"PkgDllDir"}, PkgScpDir{"PkgScpDir"}, DebugSourcePath{"DebugSourcePath"}, Packages{"Packages"},
    UnitAliases{"UnitAliases"}, NamespacePrefix{"NamespacePrefix"}, DefaultNamespace{"DefaultNamespace"},
    OptionsString{"OptionsString"}, ExeDescription{"ExeDescription"}, SOName{"SOName"}, SOPrefix{"SOPrefix"},
    SOSuffix{"SOSuffix"}, SOVersion{"SOVersion"}, KeyFile{"KeyFile"}, KeyContainer{"KeyContainer"};
// clang-format on
}  // namespace opt

/// The options of one build configuration, under the names and with the types that plug-ins know them by. It keeps no
/// values: every read goes to the configuration, with inheritance.
///
///     if (options.Get(opt::GenDll)) options.Set(opt::SOSuffix, "150");
class TCompilerOptions : public TBaseCompilerOptions, public virtual IOTAOptionValues {
public:
    explicit TCompilerOptions(Ref<IBuildConfiguration> configuration, std::string_view personality = {});

    const Ref<IBuildConfiguration>& Configuration() const { return FConfiguration; }
    /// Answers the one that it was bound to.
    Ref<IBuildConfiguration> SetConfiguration(Ref<IBuildConfiguration> configuration);
    /// Whether it uses the C++ personality's properties, where the two differ.
    bool IsHalvery() const { return FIsHalvery; }

    bool Get(TOptionKey<bool> key) { return GetOptionValue(key.Name).AsBoolean(); }
    int Get(TOptionKey<int> key) { return GetOptionValue(key.Name).AsInteger(); }
    std::string Get(TOptionKey<std::string> key) { return GetOptionValue(key.Name).AsString(); }
    void Set(TOptionKey<bool> key, bool value) { SetOptionValue(key.Name, value); }
    void Set(TOptionKey<int> key, int value) { SetOptionValue(key.Name, value); }
    void Set(TOptionKey<std::string> key, std::string_view value) { SetOptionValue(key.Name, value); }

    /// Names ignore case. An enumeration is its ordinal and a set its bits. Text that has no such reading throws.
    std::vector<TOTAOptionName> GetOptionNames() override;
    TVariant GetOptionValue(std::string_view name) override;
    void SetOptionValue(std::string_view name, const TVariant& value) override;

    /// By a letter from 'A' to 'Z'. A, Y and Z are numbers, the others 0 or 1.
    int GetToggle(char letter) const;
    void SetToggle(char letter, int value);
    TToggles GetToggles() const;
    void SetToggles(const TToggles& toggles);

    /// By the index of its identifier in WarningString.
    TWarningLevel GetPasCompilerWarning(int code) const;
    void SetPasCompilerWarning(int code, TWarningLevel level);

    TStrings GetDefines();
    void SetDefines(const TStrings& defines);

    /// The values of the few properties that no configuration stores.
    TTextMap<TVariant> Transient;

private:
    TOptionTarget Target() { return {FConfiguration.Get(), FIsHalvery, Transient}; }

    Ref<IBuildConfiguration> FConfiguration;
    bool FIsHalvery;
};

/// Those of a Pascal project's options, which are bound to its base configuration. Null for any other options.
TCompilerOptions* CompilerOptionsOf(const Ref<ICustomProjectOptions>& options);

}  // namespace pellam
