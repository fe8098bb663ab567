#pragma once

#include "controls/PropertySheets.h"
#include "tavrin/build/option-editors/OptionEditors.h"
#include "tavrin/services/ui/PageScanner.h"

inline namespace kiriv {
class TInspListBox;
}

namespace tavrin {

/// The options of one group, in an inspector list. It stays empty until it is initialized, and then follows the
/// dialog's configuration.
class TOptionGroupPage : public TPropertySheet {
public:
    TOptionGroupPage(Ref<IOTAOptionGroup> group, TPropertyDisplayOptions display);

    /// Only the first call counts.
    void Initialize(Ref<ICustomProject> project, std::string personality, Ref<IBuildConfiguration> config);
    void SetConfiguration(Ref<IBuildConfiguration> config);
    /// By the names of the rows that lead to it, joined by dots.
    void SelectOption(std::string_view path);

    QSize sizeHint() const override { return {2 * DefaultMiddle, 360}; }

    static constexpr int DefaultMiddle = 280;
    /// The width of the names, on all pages.
    static inline int Middle = DefaultMiddle;

private:
    TIPropertyArray Rows() const;
    void ExpandGroups();

    Ref<IOTAOptionGroup> FGroup;
    TOptionContext FContext;
    std::string FPersonality;
    /// Null until it is initialized.
    TInspListBox* FPropList = nullptr;
};

/// The pages that the project options dialog makes of the option groups of a personality, read from the groups
/// themselves: the IDE search finds each option by its description, and its name is the path that selects its row.
std::vector<TScannedPage> ScanOptionGroupPages(std::string_view personality);

}  // namespace tavrin
