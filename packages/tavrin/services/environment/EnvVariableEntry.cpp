/*
 * Lets the user type a variable's name and value and hands the pair back. GetEnvVariableInfo gives
 * the dialog a working copy, which the accept handler overwrites and checks; the copy is returned
 * only when Execute reports success.
 */
#include "tavrin/services/environment/EnvVariableEntry.h"

#include "base/Format.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr int VariableEntryHelp = 1668;

void CheckName(std::string_view name, bool allowRootMacOverride) {
    if (!allowRootMacOverride && SameText(name, RootMacEnv))
        throw Exception(Format("Cannot override value of built-in variable '%s'", name));
    // Overrides are kept as "NAME=value", so a "=" in the name would move the split.
    if (ContainsStr(name, "="))
        throw Exception("The name of a variable cannot contain '='");
}

class TVariableEntry : public TDialog {
public:
    TVariableEntry(std::string_view caption, bool allowRootMacOverride, TEnvVariable& variable)
        : TDialog(caption, VariableEntryHelp) {
        auto* name = Edit("VarName", variable.Name);
        auto* value = Edit("VarValue", variable.Value);
        value->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
        SetBody(Column{Form{{"Variable &name:", name}, {"&Variable value:", value}}, Buttons(Ok | Cancel | Help)});
        // With a name given, as for an edit, typing starts in the value.
        FocusControl(variable.Name.empty() ? name : value);
        // `variable` is held by reference and must outlive the dialog. The name is trimmed before
        // the check; the value stays as typed.
        OnAccept([=, &variable] {
            variable = {Trim(Text(name)), Text(value)};
            CheckName(variable.Name, allowRootMacOverride);
        });
    }
};

}  // namespace

std::optional<TEnvVariable> GetEnvVariableInfo(std::string_view caption, bool allowRootMacOverride,
                                               const TEnvVariable& initial) {
    TEnvVariable variable = initial;
    return TVariableEntry(caption, allowRootMacOverride, variable).Execute() ? std::optional(variable) : std::nullopt;
}

}  // namespace tavrin
