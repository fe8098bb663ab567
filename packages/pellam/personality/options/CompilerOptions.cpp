#include "pellam/personality/options/CompilerOptions.h"

#include "base/StringList.h"
#include "pellam/personality/compiler/ComTypes.h"
#include "pellam/personality/options/CompilerOptionTable.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"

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

namespace {

bool IsNumberSwitch(char letter) {
    return letter == 'A' || letter == 'Y' || letter == 'Z';
}

std::string WarningProperty(int code) {
    return Concat({"ORMIC_", WarningString[code]});
}

}  // namespace

TCompilerOptions::TCompilerOptions(Ref<IBuildConfiguration> configuration, std::string_view personality)
    : FConfiguration(std::move(configuration)), FIsHalvery(SameText(personality, sCppPersonality)) {}

Ref<IBuildConfiguration> TCompilerOptions::SetConfiguration(Ref<IBuildConfiguration> configuration) {
    return std::exchange(FConfiguration, std::move(configuration));
}

std::vector<TOTAOptionName> TCompilerOptions::GetOptionNames() {
    std::vector<TOTAOptionName> names;
    for (const TOptionProperty& property : OptionProperties())
        names.push_back({std::string(property.Name), property.Access.Kind});
    return names;
}

TVariant TCompilerOptions::GetOptionValue(std::string_view name) {
    const TOptionProperty* property = FindOptionProperty(name);
    return property ? property->Access.Get(*this) : TVariant();
}

void TCompilerOptions::SetOptionValue(std::string_view name, const TVariant& value) {
    if (const TOptionProperty* property = FindOptionProperty(name))
        property->Access.Set(*this, value);
}

int TCompilerOptions::GetToggle(char letter) const {
    const std::string_view property = ToggleNames.at(letter - 'A');
    if (!IsNumberSwitch(letter))
        return FConfiguration->GetBoolean(property);
    const std::string text = FConfiguration->GetValue(property);
    return text.empty() ? 0 : static_cast<uint8_t>(StrToInt(text));
}

void TCompilerOptions::SetToggle(char letter, int value) {
    const std::string_view property = ToggleNames.at(letter - 'A');
    if (IsNumberSwitch(letter))
        FConfiguration->SetInt(property, static_cast<uint8_t>(value));
    else
        FConfiguration->SetBoolean(property, value != 0);
}

TToggles TCompilerOptions::GetToggles() const {
    TToggles toggles;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        toggles[letter - 'A'] = GetToggle(letter);
    return toggles;
}

void TCompilerOptions::SetToggles(const TToggles& toggles) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        SetToggle(letter, toggles[letter - 'A']);
}

TWarningLevel TCompilerOptions::GetPasCompilerWarning(int code) const {
    const int level = IndexText(FConfiguration->GetValue(WarningProperty(code)), {"false", "true"});
    return level < 0 ? TWarningLevel::Error : static_cast<TWarningLevel>(level);
}

void TCompilerOptions::SetPasCompilerWarning(int code, TWarningLevel level) {
    constexpr const char* texts[] = {"false", "true", "error"};
    if (static_cast<size_t>(level) >= std::size(texts))
        throw Exception("Unknown warning byte value");
    FConfiguration->SetValue(WarningProperty(code), texts[static_cast<size_t>(level)]);
}

TStrings TCompilerOptions::GetDefines() {
    TStrings defines;
    std::string item;
    char quote = 0;
    for (const char c : Get(opt::Defines) + '\n') {
        if (c == '\n' || c == '\r' || (!quote && (c == ',' || c == ';'))) {
            if (!TrimView(item).empty())
                defines.push_back(Trim(item));
            item.clear();
            quote = 0;
            continue;
        }
        if (c == quote)
            quote = 0;
        else if (!quote && (c == '"' || c == '\''))
            quote = c;
        item += c;
    }
    return defines;
}

void TCompilerOptions::SetDefines(const TStrings& defines) {
    TStrings items = defines;
    std::erase(items, "");
    Set(opt::Defines, Join(items, ";"));
}

TCompilerOptions* CompilerOptionsOf(const Ref<ICustomProjectOptions>& options) {
    return options ? dynamic_cast<TCompilerOptions*>(options->GetCompilerOpts()) : nullptr;
}

}  // namespace pellam
