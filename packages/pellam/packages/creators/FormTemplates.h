#pragma once

#include "base/Text.h"
#include "pellam/Pellam.h"
#include "tavrin/repository/gallery/NewItems.h"

namespace pellam {

/// A unit with a form that the repository keeps. Its FileName is the unit, with or without the extension. Used, it
/// joins the project; inherited, a new form of the project inherits from it; copied, copies of the unit and its form
/// join the project under free names. Its ancestors join the project with it, without being created at start-up
/// unless they were before.
class TInheritTemplate : public TFormTemplate {
public:
    TInheritTemplate() { Operations.Set(TGalleryItemOperation::AddsToProject, true); }

    void Assign(const TGalleryItem& source) override;
    bool IsItemVisible() const override;
    bool GetEnabled() const override;
    TTimeStamp GetFileDate() const override;
    TBrowseOptions GetBrowseOptions() const override;
    /// Drops from `after` the collected forms that `before` did not list: the forms that joining made auto-created.
    static void UpdateAutoList(const TStrings& collected, const TStrings& before, TStrings& after);

    /// The units of the form's ancestors, with commas between them, the direct one last.
    std::string AncestorList;
    /// The form's file.
    std::string FormName;

    /// A new form of the active project that inherits from the open form of that name, which the unit holds.
    static void CreateNewInheritedModule(const std::string& formName, const std::string& unitFile);

protected:
    void Selected(TBrowseOption option) override;

private:
    /// The form file beside the unit, by the designer it was made for.
    std::string FormFile(const std::string& source) const;
    /// Says why the template cannot be used so, if it cannot.
    bool CanUse(TBrowseOption option) const;
    /// What choosing it does, once the form designer has loaded.
    void Use(TBrowseOption option);
};

}  // namespace pellam
