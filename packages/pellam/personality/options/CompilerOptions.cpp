/*
 * Reads and writes the compiler options of one build configuration by name, by toggle letter or by
 * warning code. Named access finds the property in the option table and runs its accessor on a
 * target built afresh for the call, while toggles and warnings bypass the table and dereference
 * the configuration, which must not be null. The define list goes through named access.
 */
#include "pellam/personality/options/CompilerOptions.h"

#include "base/StringList.h"
#include "pellam/personality/options/CompilerOptionTable.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"

namespace pellam {

TCompilerOptions::TCompilerOptions(Ref<IBuildConfiguration> configuration, std::string_view personality)
    : FConfiguration(std::move(configuration)), FIsHalvery(SameText(personality, sCppPersonality)) {}

// Later calls use the new configuration, but Transient stays with this object. The caller can pass
// the result back in to restore the earlier binding.
Ref<IBuildConfiguration> TCompilerOptions::SetConfiguration(Ref<IBuildConfiguration> configuration) {
    return std::exchange(FConfiguration, std::move(configuration));
}

std::vector<TOTAOptionName> TCompilerOptions::GetOptionNames() {
    std::vector<TOTAOptionName> names;
    for (const TOptionProperty& property : OptionProperties())
        names.push_back({std::string(property.Name), property.Access.Kind});
    return names;
}

// An unknown name gives an empty variant, where SetOptionValue ignores it.
TVariant TCompilerOptions::GetOptionValue(std::string_view name) {
    const TOptionProperty* property = FindOptionProperty(name);
    return property ? property->Access.Get(Target()) : TVariant();
}

void TCompilerOptions::SetOptionValue(std::string_view name, const TVariant& value) {
    if (const TOptionProperty* property = FindOptionProperty(name))
        property->Access.Set(Target(), value);
}

int TCompilerOptions::GetToggle(char letter) const {
    return stored::ReadToggle(*FConfiguration, letter);
}

void TCompilerOptions::SetToggle(char letter, int value) {
    stored::WriteToggle(*FConfiguration, letter, value);
}

TToggles TCompilerOptions::GetToggles() const {
    // Slots are indexed from 'A', so 'C' is slot 2.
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
    return stored::ReadWarning(*FConfiguration, code);
}

void TCompilerOptions::SetPasCompilerWarning(int code, TWarningLevel level) {
    stored::WriteWarning(*FConfiguration, code, level);
}

TStrings TCompilerOptions::GetDefines() {
    TStrings defines;
    std::string item;
    char quote = 0;
    // The added line end flushes the last item. With A;"B;C" the result is A and "B;C", quotes
    // kept.
    for (const char c : Get(opt::Defines) + '\n') {
        if (c == '\n' || c == '\r' || (!quote && (c == ',' || c == ';'))) {
            if (!TrimView(item).empty())
                defines.push_back(Trim(item));
            item.clear();
            // A line end closes an item even inside quotes, so an unclosed quote cannot swallow
            // the following lines.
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
    // Drops only empty strings; blank ones are written, then skipped by GetDefines.
    std::erase(items, "");
    Set(opt::Defines, Join(items, ";"));
}

TCompilerOptions* CompilerOptionsOf(const Ref<ICustomProjectOptions>& options) {
    return options ? dynamic_cast<TCompilerOptions*>(options->GetCompilerOpts()) : nullptr;
}

}  // namespace pellam
