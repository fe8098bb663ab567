#pragma once

#include "pellam/Pellam.h"
#include "tavrin/repository/gallery/NewItems.h"

namespace pellam {

/// A unit with a form that the repository keeps. Its FileName is the unit, with or without the extension.
// TODO(designer): offer Copy and Inherit too, and keep the forms of its ancestors from being created at start-up.
class TInheritTemplate : public TFormTemplate {
public:
    TInheritTemplate() { Operations.Set(TGalleryItemOperation::AddsToProject, true); }

    void Assign(const TGalleryItem& source) override;
    bool IsItemVisible() const override;
    bool GetEnabled() const override;
    TTimeStamp GetFileDate() const override;
    TBrowseOptions GetBrowseOptions() const override { return TBrowseOption::Reference; }

    /// The units of the form's ancestors, with commas between them, the direct one last.
    std::string AncestorList;
    /// The form's file.
    std::string FormName;

protected:
    void Selected(TBrowseOption option) override;
};

}  // namespace pellam
