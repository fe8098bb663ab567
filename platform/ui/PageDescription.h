#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

/// What the controls of a page say, written once as data. The page is built from it, and whoever needs a page's
/// captions without making the page, such as the IDE's search, reads it instead:
///     using K = TControlKind;
///     constexpr TDescribedControl SampleControls[] = {
///         {K::Group, "IndentGroup", "Indentation"},
///         {K::CheckBox, "UseTabs", "Use &tabs", "IndentGroup"},
///         {K::Label, "", "Tab &width:", "IndentGroup", "TabWidth"},
///     };
///     constexpr TPageDescription SamplePage{"TSamplePage", "Sample", "Editor", 0, SampleControls};
/// A control that no caption names, such as an edit box, is described only as the field of its label.
inline namespace tessel {

enum class TControlKind {
    /// Names the control it leads to, and nothing when it leads nowhere.
    Label,
    CheckBox,
    RadioButton,
    /// Its caption says what it does, not what it shows, so nobody finds it by that.
    Button,
    /// Its caption is added to that of every control inside; one with an accelerator is a control itself.
    Group,
};

struct TDescribedControl {
    TControlKind Kind;
    /// The component name. A label's may be empty.
    std::string_view Name;
    /// With its accelerator mark.
    std::string_view Caption;
    /// The component name of the group box around it; empty when none is.
    std::string_view Group = {};
    /// For a label: the component name of the control that it leads to.
    std::string_view FocusControl = {};
};

/// A page of an options dialog: where it hangs, and its controls in the page's order. Each name once.
struct TPageDescription {
    constexpr TPageDescription(std::string_view className, std::string_view caption, std::string_view area,
                               int helpContext, std::span<const TDescribedControl> controls)
        : ClassName(className), Caption(caption), Area(area), HelpContext(helpContext), Controls(controls) {}

    /// The name that the page is registered by.
    std::string_view ClassName;
    std::string_view Caption;
    /// The dotted path of the page under which this one hangs.
    std::string_view Area;
    int HelpContext = 0;
    std::span<const TDescribedControl> Controls;

    /// Throws when the page describes no control of that name: the page and its description disagree.
    const TDescribedControl& Control(std::string_view name) const;
    std::string CaptionOf(std::string_view name) const { return std::string(Control(name).Caption); }
    /// The label that leads to the field. Throws when none does.
    const TDescribedControl& LabelOf(std::string_view field) const;
};

/// The controls of two parts of a page as one list, for a part that several pages share.
template <size_t N, size_t M>
constexpr std::array<TDescribedControl, N + M> JoinControls(const TDescribedControl (&first)[N],
                                                            const TDescribedControl (&second)[M]) {
    std::array<TDescribedControl, N + M> joined{};
    for (size_t index = 0; index < N; ++index)
        joined[index] = first[index];
    for (size_t index = 0; index < M; ++index)
        joined[N + index] = second[index];
    return joined;
}

/// Descriptions are found by the class name of their page, ignoring case. The description must outlive its
/// registration; a later one of the same class replaces it.
void RegisterPageDescription(const TPageDescription& page);
void UnregisterPageDescription(std::string_view className);
/// Null when the page of that class is not described.
const TPageDescription* FindPageDescription(std::string_view className);

}  // namespace tessel
