#pragma once

#include "plugin-api/Wizards.h"
#include "tavrin/repository/GalleryTypes.h"

namespace tavrin {

struct ICustomProject;

/// The gallery item of a plug-in's form wizard or project wizard.
class TGalleryExpert : public TGalleryItem {
public:
    explicit TGalleryExpert(Ref<IOTARepositoryWizard> wizard);

    void Assign(const TGalleryItem& source) override;
    bool GetEnabled() const override { return FWizard->GetState().Has(TWizardStateFlag::Enabled); }
    TTimeStamp GetFileDate() const override { return NoTime; }
    bool Valid() const override { return !IDString.empty(); }
    /// Whether it can be chosen while that project, or none, is active.
    bool IsVisibleFor(const Ref<ICustomProject>& project) const;

private:
    void Selected(TBrowseOption) override { FWizard->Execute(); }

    Ref<IOTARepositoryWizard> FWizard;
};

/// Appends an item for each registered wizard of those two kinds, and adds the categories that they ask for.
void LoadWizards(TGalleryItems& items);

}  // namespace tavrin
