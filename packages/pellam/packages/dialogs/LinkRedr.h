#pragma once

#include <optional>

#include "base/Text.h"
#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"
#include "ui/Forms.h"

namespace pellam {

/// The entry of the redirection list that removes the links instead.
inline constexpr char SRemoveLinks[] = "(Remove links)";

/// Asks where the links of a form that point to a form that cannot be found are to point instead.
class TLinkRedirect : public TDialog {
public:
    TLinkRedirect(std::string_view formName, std::string_view missingName);

    /// Offers a form. Names are kept sorted and once each.
    void GetNames(std::string_view name);
    /// Puts the remove entry on top, and leaves the form being read out.
    void Finish(std::string_view formName);
    /// Selects the first form for which accepts answers true.
    void Preselect(const std::function<bool(std::string_view formName)>& accepts);
    /// -1 when nothing is selected, 0 for the remove entry.
    int ItemIndex() const;
    std::string SelectedName() const;

private:
    QListWidget* FLinkNames;
};

/// The links of designer's form to missingName: the form to point them to, empty to remove them, or nothing when
/// cancelled. The forms offered are those the designer reaches; first chosen is one that has every referenced name.
std::optional<std::string> RedirectLinks(const Ref<IDesigner>& designer, std::string_view missingName,
                                         const TStrings& referencedNames);

/// What the designer tells the dialog: the forms it reaches and whether "Form2.Button1" is a component of one.
struct TLinkTargets {
    TStrings Roots;
    std::function<bool(std::string_view namePath)> Exists;
};
std::optional<std::string> RedirectLinks(std::string_view formName, std::string_view missingName,
                                         const TStrings& referencedNames, const TLinkTargets& targets);

}  // namespace pellam
