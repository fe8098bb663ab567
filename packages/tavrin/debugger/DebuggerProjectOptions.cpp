/*
 * Keeps a project's debug parameters as variants under text names and moves them to and from an
 * ini file. The Parameters table drives this: it gives each name its kind, its place in the file
 * and its default, and loading, saving, merging and lookup all go by it. TDebuggerProjectOptions
 * holds one set per platform plus the shared one, and builds merged copies in which the platform's
 * values follow the shared ones. A value that really changes sends Changed, which the owner of the
 * sets passes on.
 */
#include "tavrin/debugger/DebuggerProjectOptions.h"

#include <algorithm>

#include "base/Environment.h"
#include "base/IniFile.h"
#include "base/StringList.h"

namespace tavrin {
namespace {

constexpr auto Text = TOTAOptionKind::String, Flag = TOTAOptionKind::Enumeration, List = TOTAOptionKind::Strings;

// LoadOptions unpacks this with a structured binding, so the order of the fields matters there as
// well as in the table.
struct TParameter {
    std::string_view Name;
    TOTAOptionKind Kind;
    /// Its key among the "Parameters", or the section of a list. Empty when it is not stored.
    std::string_view StoredAs;
    // What a flag counts as when its key is absent from the file.
    bool OnByDefault = false;
};

constexpr TParameter Parameters[] = {
    {"HostApplication", Text, "HostApplication"},
    {"RunParams", Text, "RunParams"},
    {"EnvVars", List, "DebugEnvironmentVariables"},
    {"SymTabs", List, "DebugSymbolTables"},
    {"Launcher", Text, "Launcher"},
    {"UseLauncher", Flag, "UseLauncher"},
    {"DebugCWD", Text, "DebugCWD"},
    {"DebugSourcePath", Text, "DebugSourceDirs"},
    {"RemoteHost", Text},
    {"RemotePath", Text},
    {"RemoteParams", Text},
    {"RemoteLauncher", Text},
    {"UseRemoteLauncher", Flag},
    {"RemoteCWD", Text},
    {"RemoteDebug", Flag},
    {"LoadAllSymbols", Flag, "LoadAllSymbols", true},
    {"LoadUnspecifiedSymbols", Flag, "LoadUnspecifiedSymbols"},
    {"SymbolSearchPath", Text, "Debug Symbols Search Path"},
    {"IncludeSystemVars", Flag, "IncludeSystemVars"},
};

// Points into the static table, so the result stays valid; null for an unknown name.
const TParameter* FindParameter(std::string_view name) {
    const auto found = std::ranges::find_if(Parameters, [name](const auto& item) { return SameText(item.Name, name); });
    return found == std::end(Parameters) ? nullptr : found;
}

// Brings a value to the parameter's kind, so that like is compared with like. An empty variant
// gives the kind's blank value.
TVariant Converted(const TParameter& parameter, const TVariant& value) {
    if (parameter.Kind == Flag)
        return value.AsBoolean();
    return parameter.Kind == List ? TVariant(value.AsStrings()) : TVariant(value.AsString());
}

TVariant ValueIn(const TTextMap<TVariant>& values, const TParameter& parameter) {
    const auto found = values.find(parameter.Name);
    return found == values.end() ? Converted(parameter, {}) : found->second;
}

TStrings ReadList(const TCustomIniFile& ini, std::string_view section) {
    TStrings lines;
    for (const auto& [name, value] : ini.ReadSectionValues(section))
        lines.push_back(Concat({name, "=", DequotedStr(value)}));
    return lines;
}

void WriteList(TCustomIniFile& ini, std::string_view section, const TStrings& lines) {
    // Erased first, as otherwise a variable removed from the list would survive in the file. Lines
    // without a name are dropped.
    ini.EraseSection(section);
    for (const std::string& line : lines)
        if (!NameOf(line).empty())
            ini.WriteString(section, NameOf(line), QuotedStr(ValueOf(line)));
}

}  // namespace

std::string TDebugProjectOption::Section(std::string_view base) const {
    // The shared set uses the bare section name; for a platform named X, Parameters becomes
    // Parameters_X.
    return Concat({base, FPlatform.empty() ? "" : "_", FPlatform});
}

void TDebugProjectOption::LoadOptions(const TCustomIniFile& ini) {
    // Values that are not stored go too, so the remote settings do not survive a load.
    FValues.clear();
    for (const auto& [name, kind, storedAs, onByDefault] : Parameters) {
        if (storedAs.empty())
            continue;
        TVariant& value = FValues[std::string(name)];
        if (kind == List)
            value = ReadList(ini, Section(storedAs));
        else if (kind == Flag)
            value = ini.ReadBool(Section("Parameters"), storedAs, onByDefault);
        else
            value = ini.ReadString(Section("Parameters"), storedAs);
    }
}

void TDebugProjectOption::SaveOptions(TCustomIniFile& ini) const {
    const std::string section = Section("Parameters");
    for (const TParameter& parameter : Parameters) {
        if (parameter.StoredAs.empty())
            continue;
        const TVariant value = ValueIn(FValues, parameter);
        // A default leaves no key behind. LoadAllSymbols is on by default: true deletes the key
        // and reads back as true, while false is written. For UseLauncher it is the other way
        // round.
        if (parameter.Kind == List)
            WriteList(ini, Section(parameter.StoredAs), value.AsStrings());
        else if (parameter.Kind == Flag && value.AsBoolean() != parameter.OnByDefault)
            ini.WriteBool(section, parameter.StoredAs, value.AsBoolean());
        else if (parameter.Kind == Text && !value.AsString().empty())
            ini.WriteString(section, parameter.StoredAs, value.AsString());
        else
            ini.DeleteKey(section, parameter.StoredAs);
    }
}

void TDebugProjectOption::Merge(const TDebugProjectOption& other) {
    for (const TParameter& parameter : Parameters) {
        const TVariant value = ValueIn(other.FValues, parameter);
        if (parameter.Kind == List) {
            // The other's lines go behind those already here. GetDebugEnvBlockForRunning lets the
            // last line of a name win, so a platform's variable beats the shared one.
            TStrings lines = GetOptionValue(parameter.Name).AsStrings();
            std::ranges::move(value.AsStrings(), std::back_inserter(lines));
            SetOptionValue(parameter.Name, lines);
        } else if (value != Converted(parameter, {})) {
            // A flag that is off in the other set does not switch this one off: UseLauncher true
            // here and false there stays true.
            SetOptionValue(parameter.Name, value);
        }
    }
}

std::vector<TOTAOptionName> TDebugProjectOption::GetOptionNames() {
    std::vector<TOTAOptionName> names;
    for (const TParameter& parameter : Parameters)
        names.push_back({std::string(parameter.Name), parameter.Kind});
    return names;
}

TVariant TDebugProjectOption::GetOptionValue(std::string_view name) {
    const TParameter* parameter = FindParameter(name);
    return parameter ? ValueIn(FValues, *parameter) : TVariant();
}

void TDebugProjectOption::SetOptionValue(std::string_view name, const TVariant& value) {
    const TParameter* parameter = FindParameter(name);
    // Unknown names are ignored. Setting the value that is already there, or a blank one where
    // nothing is held, sends no event.
    if (!parameter || Converted(*parameter, value) == ValueIn(FValues, *parameter))
        return;
    FValues[std::string(name)] = Converted(*parameter, value);
    Changed.Send();
}

TStrings TDebugProjectOption::GetDebugEnvBlockForRunning() {
    // The program inherits the IDE's environment, which holds the user's overrides, whatever "Include System
    // Variables" says: a program started without PATH, HOME or LANG cannot do the simplest thing.
    TStrings block = EnvironmentBlock();
    for (const std::string& own : GetDebugEnvBlock()) {
        // Names are compared exactly. If the list holds A=1 and then A=2, the second pass removes
        // A=1 and the block ends with A=2.
        std::erase_if(block, [&own](const std::string& line) { return NameOf(line) == NameOf(own); });
        block.push_back(own);
    }
    return block;
}

void TDebuggerProjectOptions::AddPlatform(std::string_view platform) {
    // A known platform keeps its object, so references handed out earlier still reach the live
    // values.
    if (FPlatformOptions.contains(platform))
        return;
    const auto options = New<TDebugProjectOption>(platform);
    options->Changed.Add(this, [this] { Changed.Send(); });
    FPlatformOptions.emplace(platform, options);
}

Ref<TDebugProjectOption> TDebuggerProjectOptions::GetOptionClassObject(std::string_view platform) const {
    const auto found = FPlatformOptions.find(platform);
    return found == FPlatformOptions.end() ? nullptr : found->second;
}

Ref<IDebugParamOptions> TDebuggerProjectOptions::GetMergedOptionsForPlatform(std::string_view platform) {
    const auto merged = New<TDebugProjectOption>();
    merged->Merge(*GetOptionClassObject({}));
    // The test for an empty name keeps the shared set from being merged twice, which would double
    // the lines of its lists.
    if (const auto own = GetOptionClassObject(platform); own && !platform.empty())
        merged->Merge(*own);
    return merged;
}

void TDebuggerProjectOptions::LoadOptions(const TCustomIniFile& ini, const TStrings& platforms) {
    for (const std::string& platform : platforms)
        AddPlatform(platform);
    // Also reloads platforms that an earlier call added and that are absent from the list now.
    for (const auto& [platform, options] : FPlatformOptions)
        options->LoadOptions(ini);
}

void TDebuggerProjectOptions::SaveOptions(TCustomIniFile& ini) const {
    for (const auto& [platform, options] : FPlatformOptions)
        options->SaveOptions(ini);
}

}  // namespace tavrin
