/*
 * Keeps a registry of page descriptions by class name, and builds controls whose captions come
 * from a description. The builders look up their control through Control or LabelOf, so a name
 * that the description lacks throws instead of giving a control without its caption. The registry
 * holds pointers, not copies.
 */
#include "ui/PageDescription.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ui/Components.h"
#include "ui/Layout.h"

inline namespace tessel {
namespace {

TTextMap<const TPageDescription*>& Descriptions() {
    // Made at the first call, so a page that registers while static objects are still being
    // initialised finds the map ready.
    static TTextMap<const TPageDescription*> descriptions;
    return descriptions;
}

struct EPageDescriptionError : Exception {
    using Exception::Exception;
};

}  // namespace

const TDescribedControl& TPageDescription::Control(std::string_view name) const {
    const auto found = std::ranges::find(Controls, name, &TDescribedControl::Name);
    // Labels may have no name, so a search for an empty one could hit such a label; it is refused
    // instead.
    if (found == Controls.end() || name.empty())
        throw EPageDescriptionError(Format("The page %s describes no control %s", ClassName, name));
    return *found;
}

const TDescribedControl& TPageDescription::LabelOf(std::string_view field) const {
    const auto found = std::ranges::find_if(Controls, [field](const TDescribedControl& control) {
        return control.Kind == TControlKind::Label && control.FocusControl == field;
    });
    // An empty field would match a label that leads nowhere, so it counts as not found.
    if (found == Controls.end() || field.empty())
        throw EPageDescriptionError(Format("The page %s describes no label of %s", ClassName, field));
    return *found;
}

void RegisterPageDescription(const TPageDescription& page) {
    // The key is a copy of the name, but the value points at the caller's object.
    Descriptions().insert_or_assign(std::string(page.ClassName), &page);
}

void UnregisterPageDescription(std::string_view className) {
    // Goes by name alone: it removes whichever description is registered now, also one that
    // replaced an earlier one. An unknown name changes nothing.
    if (const auto found = Descriptions().find(className); found != Descriptions().end())
        Descriptions().erase(found);
}

const TPageDescription* FindPageDescription(std::string_view className) {
    const auto found = Descriptions().find(className);
    return found == Descriptions().end() ? nullptr : found->second;
}

QLabel* FieldLabel(const TPageDescription& page, std::string_view field) {
    const TDescribedControl& label = page.LabelOf(field);
    // The label's own name may be empty and is passed on as it is.
    return Label(label.Name, label.Caption);
}

QLabel* Label(const TPageDescription& page, std::string_view name) {
    return Label(name, page.Control(name).Caption);
}

QCheckBox* CheckBox(const TPageDescription& page, std::string_view name, bool checked) {
    return CheckBox(name, page.Control(name).Caption, checked);
}

QRadioButton* RadioButton(const TPageDescription& page, std::string_view name, bool checked) {
    return RadioButton(name, page.Control(name).Caption, checked);
}

QPushButton* Button(const TPageDescription& page, std::string_view name, std::function<void()> onClick) {
    return Button(name, page.Control(name).Caption, std::move(onClick));
}

QGroupBox* Group(const TPageDescription& page, std::string_view name, TLayoutItem body) {
    QGroupBox* group = Group(page.Control(name).Caption, body);
    // The Group called above takes only a caption and a body, so the name is set afterwards.
    SetComponentName(group, name);
    return group;
}

TRadioGroup* RadioGroup(const TPageDescription& page, std::string_view name, const TStrings& items, int index,
                        int columns) {
    // Only the caption is described; the items come from the caller.
    return RadioGroup(name, page.Control(name).Caption, items, index, columns);
}

}  // namespace tessel
