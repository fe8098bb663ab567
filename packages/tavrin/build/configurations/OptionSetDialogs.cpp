#include "tavrin/build/configurations/OptionSetDialogs.h"

#include <QComboBox>
#include <QPushButton>

#include "plugin-api/Personalities.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/services/PersonalityTraits.h"
#include "ui/Forms.h"
#include "ui/Images.h"

namespace tavrin {

std::optional<std::string> SelectPersonalityDlg(const TStrings& personalities, std::string_view prompt) {
    auto services = PersonalityServices();
    auto iconTrait = [&](std::string_view name) { return services->FindTrait<IActivePersonalityIconTrait>(name); };
    TStrings choices = personalities;
    std::erase_if(choices,
                  [&](const std::string& name) { return !services->PersonalityExists(name) || !iconTrait(name); });
    if (choices.size() < 2)
        return choices.empty() ? std::nullopt : std::optional(choices.front());

    TDialog dialog("Select Personality");
    dialog.setObjectName("SelectPersonalityDlg");
    QComboBox* list = ComboBox("ComboBox");
    for (const std::string& name : choices)
        list->addItem(ThemeIcon(iconTrait(name)->GetIconName()), ToQt(iconTrait(name)->GetDisplayName()));
    dialog.SetBody(
        Column{std::string(prompt.empty() ? "Please select a personality:" : prompt), list, Buttons(Ok | Cancel)});
    return dialog.Execute() ? std::optional(choices.at(list->currentIndex())) : std::nullopt;
}

std::optional<std::string> AskOptionSetName(const TStrings& takenNames) {
    TDialog dialog("Save Build Configuration");
    dialog.setObjectName("SaveOptionsSet");
    QComboBox* name = EditableComboBox("cbOptionsSet", takenNames);
    dialog.SetBody(Column{"Save Build Configuration as:", name, Buttons(Ok | Cancel)});
    auto update = [&] {
        const std::string text = Text(name);
        const bool taken = IndexText(text, takenNames) >= 0 || IndexText(text, {sRelease, sDebug}) >= 0;
        dialog.StandardButton(Ok)->setEnabled(!text.empty() && !taken);
    };
    OnChange({name}, update);
    update();
    return dialog.Execute() ? std::optional(Text(name)) : std::nullopt;
}

}  // namespace tavrin
