#include "pellam/personality/options/OptionAccess.h"

#include <algorithm>

#include "base/Format.h"
#include "pellam/personality/compiler/ComTypes.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/options/OptionManager.h"

namespace pellam {

const std::array<std::string_view, 26> ToggleNames = {"ORMIC_Alignment",
                                                      "ORMIC_FullBooleanEvaluations",
                                                      "ORMIC_AssertionsAtRuntime",
                                                      "ORMIC_DebugInformation",
                                                      "ORMIC_E",
                                                      "ORMIC_F",
                                                      "ORMIC_ImportedDataReferences",
                                                      "ORMIC_LongStrings",
                                                      "ORMIC_IOChecking",
                                                      "ORMIC_WriteableConstants",
                                                      "ORMIC_K",
                                                      "ORMIC_LocalDebugSymbols",
                                                      "ORMIC_RunTimeTypeInfo",
                                                      "ORMIC_N",
                                                      "ORMIC_Optimize",
                                                      "ORMIC_OpenStringParams",
                                                      "ORMIC_IntegerOverflowCheck",
                                                      "ORMIC_RangeChecking",
                                                      "ORMIC_S",
                                                      "ORMIC_TypedAtParameter",
                                                      "ORMIC_PentiumSafeDivide",
                                                      "ORMIC_StrictVarStrings",
                                                      "ORMIC_GenerateStackFrames",
                                                      "ORMIC_ExtendedSyntax",
                                                      "ORMIC_SymbolReferenceInfo",
                                                      "ORMIC_MinimumEnumSize"};

}  // namespace pellam

namespace pellam::stored {
namespace {

bool IsNumberSwitch(char letter) {
    return letter == 'A' || letter == 'Y' || letter == 'Z';
}

std::string WarningProperty(int code) {
    return Concat({"ORMIC_", WarningString[code]});
}

using enum TOTAOptionKind;

/// For a property that needs only the configuration.
TOptionAccess InConfiguration(TOTAOptionKind kind, std::function<TVariant(IBuildConfiguration&)> get,
                              std::function<void(IBuildConfiguration&, const TVariant&)> set) {
    return {kind, [get](const TOptionTarget& options) { return get(*options.Configuration); },
            [set](const TOptionTarget& options, const TVariant& value) { set(*options.Configuration, value); }};
}

TOptionAccess KeywordIf(TName property, TName on, TName off, std::function<bool(std::string_view)> isOn) {
    return InConfiguration(
        Enumeration, [=](auto& config) { return isOn(config.GetValue(property)); },
        [=](auto& config, const TVariant& value) { config.SetValue(property, value.AsBoolean() ? on : off); });
}

int MajorOf(std::string_view version, int fallback) {
    return StrToIntDef(Split(version, ".").front(), fallback);
}

int MinorOf(std::string_view version) {
    const TStrings parts = Split(version, ".");
    return parts.size() > 1 ? StrToInt(parts[1]) : 0;
}

constexpr char OutputProperty[] = "ORMIC_HalveryOutput";
enum TObjectBit { ooC = 1, ooCPP = 2, ooNamespace = 4, ooVIRDEF = 8, ooExportAll = 16, ooGenPkgAll = 32 };

struct TOutputKind {
    TName Text;
    int Objects;
    bool Headers;
};
constexpr TOutputKind OutputKinds[] = {
    {"None", 0, false},
    {"All", ooNamespace | ooVIRDEF | ooGenPkgAll, true},
    {"J", ooC | ooVIRDEF, false},
    {"JP", ooCPP | ooVIRDEF, false},
    {"JPH", ooCPP | ooVIRDEF, true},
    {"JPN", ooCPP | ooNamespace | ooVIRDEF, false},
    {"JPHN", ooCPP | ooNamespace | ooVIRDEF, true},
    {"JPNE", ooCPP | ooNamespace | ooVIRDEF | ooExportAll, false},
    {"JPHNE", ooCPP | ooNamespace | ooVIRDEF | ooExportAll, true},
    {"JPE", ooCPP | ooVIRDEF | ooExportAll, false},
    {"JPHE", ooCPP | ooVIRDEF | ooExportAll, true},
};

const TOutputKind& OutputKindOf(IBuildConfiguration& config) {
    const std::string text = config.GetValue(OutputProperty);
    const auto found = std::ranges::find_if(OutputKinds, [&](const auto& kind) { return SameText(kind.Text, text); });
    return found == std::end(OutputKinds) ? OutputKinds[0] : *found;
}

/// Empty when there is no such combination.
TName OutputText(int objects, bool headers) {
    for (const TOutputKind& kind : OutputKinds)
        if (kind.Objects == objects && kind.Headers == headers)
            return kind.Text;
    return {};
}

}  // namespace

TOptionAccess Flag(TName property) {
    return InConfiguration(
        Enumeration, [=](auto& config) { return config.GetBoolean(property); },
        [=](auto& config, const TVariant& value) { config.SetBoolean(property, value.AsBoolean()); });
}

TOptionAccess Negated(TOptionAccess flag) {
    return {Enumeration, [flag](auto& options) { return !flag.Get(options).AsBoolean(); },
            [flag](auto& options, const TVariant& value) { flag.Set(options, !value.AsBoolean()); }};
}

TOptionAccess Number(TName property) {
    return InConfiguration(
        Integer, [=](auto& config) { return config.GetInt(property); },
        [=](auto& config, const TVariant& value) { config.SetInt(property, value.AsInteger()); });
}

TOptionAccess Text(TName property) {
    return InConfiguration(
        String, [=](auto& config) { return config.GetValue(property); },
        [=](auto& config, const TVariant& value) { config.SetValue(property, value.AsString()); });
}

TOptionAccess ByPersonality(TOptionAccess pascal, TOptionAccess cpp) {
    return {pascal.Kind, [=](auto& options) { return (options.IsHalvery ? cpp : pascal).Get(options); },
            [=](auto& options, const TVariant& value) { (options.IsHalvery ? cpp : pascal).Set(options, value); }};
}

TOptionAccess Ordinal(TOptionAccess access) {
    return {Enumeration, [access](auto& options) { return access.Get(options).AsInteger(); }, access.Set};
}

TOptionAccess Transient(TName name, TVariant initial) {
    const bool isText = initial.Kind() == TVariant::TKind::String, isFlag = initial.Kind() == TVariant::TKind::Boolean;
    return {isText   ? String
            : isFlag ? Enumeration
                     : Integer,
            [=](auto& options) { return options.Transient.try_emplace(std::string(name), initial).first->second; },
            [=](auto& options, const TVariant& value) {
                const TVariant converted = isText   ? TVariant(value.AsString())
                                           : isFlag ? TVariant(value.AsBoolean())
                                                    : TVariant(value.AsInteger());
                options.Transient[std::string(name)] = converted;
            }};
}

int ReadToggle(IBuildConfiguration& config, char letter) {
    const std::string_view property = ToggleNames.at(letter - 'A');
    if (!IsNumberSwitch(letter))
        return config.GetBoolean(property);
    const std::string text = config.GetValue(property);
    return text.empty() ? 0 : static_cast<uint8_t>(StrToInt(text));
}

void WriteToggle(IBuildConfiguration& config, char letter, int value) {
    const std::string_view property = ToggleNames.at(letter - 'A');
    if (IsNumberSwitch(letter))
        config.SetInt(property, static_cast<uint8_t>(value));
    else
        config.SetBoolean(property, value != 0);
}

TWarningLevel ReadWarning(IBuildConfiguration& config, int code) {
    const int level = IndexText(config.GetValue(WarningProperty(code)), {"false", "true"});
    return level < 0 ? TWarningLevel::Error : static_cast<TWarningLevel>(level);
}

void WriteWarning(IBuildConfiguration& config, int code, TWarningLevel level) {
    constexpr const char* texts[] = {"false", "true", "error"};
    if (static_cast<size_t>(level) >= std::size(texts))
        throw Exception("Unknown warning byte value");
    config.SetValue(WarningProperty(code), texts[static_cast<size_t>(level)]);
}

TOptionAccess Switch(char letter) {
    return InConfiguration(
        Integer, [=](auto& config) { return ReadToggle(config, letter); },
        [=](auto& config, const TVariant& value) { WriteToggle(config, letter, value.AsInteger()); });
}

TOptionAccess Warning(int code) {
    return InConfiguration(
        Integer, [=](auto& config) { return static_cast<int>(ReadWarning(config, code)); },
        [=](auto& config, const TVariant& value) {
            WriteWarning(config, code, static_cast<TWarningLevel>(value.AsInteger()));
        });
}

TOptionAccess Keyword(TName property, TName on, TName off) {
    return KeywordIf(property, on, off, [=](std::string_view text) { return SameText(text, on); });
}

TOptionAccess ExactKeyword(TName property, TName on, TName off) {
    return KeywordIf(property, on, off, [=](std::string_view text) { return text == on; });
}

TOptionAccess UnlessKeyword(TName property, TName on, TName off) {
    return KeywordIf(property, on, off, [=](std::string_view text) { return !SameText(text, off); });
}

TOptionAccess AnyFlag(TNames properties, TName written) {
    return InConfiguration(
        Enumeration,
        [=](auto& config) {
            return std::ranges::any_of(properties, [&](TName name) { return config.GetBoolean(name); });
        },
        [=](auto& config, const TVariant& value) {
            if (!written.empty())
                config.SetBoolean(written, value.AsBoolean());
        });
}

TOptionAccess Choice(TName property, TNames texts, int fallback, TName refusal) {
    return InConfiguration(
        Enumeration,
        [=](auto& config) {
            const std::string value = config.GetValue(property);
            const auto found = std::ranges::find_if(texts, [&](TName text) { return SameText(text, value); });
            return value.empty() || found == texts.end() ? fallback : static_cast<int>(found - texts.begin());
        },
        [=](auto& config, const TVariant& value) {
            const auto ordinal = static_cast<size_t>(value.AsInt64());
            if (ordinal >= texts.size() || texts[ordinal].empty())
                throw Exception(refusal);
            config.SetValue(property, texts[ordinal]);
        });
}

TOptionAccess OneOfFlags(TNames properties) {
    return InConfiguration(
        Enumeration,
        [=](auto& config) { return config.GetBoolean(properties[1])   ? 1
                                   : config.GetBoolean(properties[0]) ? 0
                                                                      : 2; },
        [=](auto& config, const TVariant& value) {
            for (int ordinal : {1, 0, 2})
                config.SetBoolean(properties[ordinal], value.AsInteger() == ordinal);
        });
}

TOptionAccess MajorVersion(TName property, int fallback) {
    return InConfiguration(
        Integer, [=](auto& config) { return MajorOf(config.GetValue(property), fallback); },
        [=](auto& config, const TVariant& value) {
            config.SetValue(property, Format("%d.%d", value.AsInteger(), MinorOf(config.GetValue(property))));
        });
}

TOptionAccess MinorVersion(TName property, int majorFallback) {
    return InConfiguration(
        Integer, [=](auto& config) { return MinorOf(config.GetValue(property)); },
        [=](auto& config, const TVariant& value) {
            const int major = MajorOf(config.GetValue(property), majorFallback);
            config.SetValue(property, Format("%d.%d", major, value.AsInteger()));
        });
}

TOptionAccess Hexadecimal(TName property) {
    return InConfiguration(
        Integer,
        [=](auto& config) {
            if (const auto number = TryStrToInt("$" + config.GetValue(property)))
                return *number;
            return StrToInt("$" + Service<TOptionManager>()->GetOption(property)->DefaultValue());
        },
        [=](auto& config, const TVariant& value) {
            config.SetValue(property, LowerCase(IntToHex(static_cast<uint32_t>(value.AsInt64()), 8)));
        });
}

TOptionAccess OutputObjects() {
    return InConfiguration(
        Set, [](auto& config) { return OutputKindOf(config).Objects; },
        [](auto& config, const TVariant& value) {
            const int objects = value.AsInteger();
            const TName text = objects == 0            ? "None"
                               : objects & ooGenPkgAll ? "All"
                               : objects & ooC         ? "J"
                                                       : OutputText(objects, OutputKindOf(config).Headers);
            if (text.empty())
                throw Exception("invalid value for SetOutputObj");
            config.SetValue(OutputProperty, text);
        });
}

TOptionAccess OutputHeaders() {
    return InConfiguration(
        Enumeration, [](auto& config) { return OutputKindOf(config).Headers; },
        [](auto& config, const TVariant& value) {
            if (const int objects = OutputKindOf(config).Objects; objects & ooCPP)
                config.SetValue(OutputProperty, OutputText(objects, value.AsBoolean()));
        });
}

TOptionAccess PrecompiledHeaders() {
    enum { Off, Use, Cache };
    return InConfiguration(
        Enumeration,
        [](auto& config) -> int {
            const std::string usage = config.GetValue("QCC_PCHUsage");
            if (SameText(usage, "None") && !config.GetBoolean("QCC_PCHWithExternalTypeFiles"))
                return Off;
            const bool used = IndexText(usage, {"UseDontGenerate", "GenerateAndUse"}) >= 0;
            return used && !config.GetBoolean("QCC_PCHCache") && !config.GetBoolean("QCC_SmartPCHCache") ? Use : Cache;
        },
        [](auto& config, const TVariant& value) {
            const int mode = value.AsInteger();
            config.SetValue("QCC_PCHUsage", mode == Off ? "None" : "GenerateAndUse");
            if (mode != Off)
                for (TName cache : {"QCC_PCHCache", "QCC_SmartPCHCache"})
                    config.SetBoolean(cache, mode == Cache);
        });
}

}  // namespace pellam::stored
