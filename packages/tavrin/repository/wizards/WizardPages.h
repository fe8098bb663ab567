#pragma once

#include "base/Text.h"
#include "plugin-api/WizardFramework.h"

namespace tavrin {

/// The creators of the ready-made pages, one for each page identifier.
Ref<IWizardPageCreator> OptionsWizardCreator();
Ref<IWizardPageCreator> ChoiceWizardCreator();
Ref<IWizardPageCreator> ItemsWizardCreator();
Ref<IWizardPageCreator> NewComponentWizardCreator();
Ref<IWizardPageCreator> NewPackageWizardCreator();
Ref<IWizardPageCreator> WSDLLocationWizardCreator();
Ref<IWizardPageCreator> FeaturesWizardCreator();

/// What the component and package pages offer as the user types: the files of the active project's units, and the
/// package projects of the project group followed by the packages the IDE knows.
TStrings ProjectUnitFiles();
TStrings KnownPackageNames();

/// Whether an items page's row shows the item: one value against the caption, more against the caption and exactly
/// the sub-items that follow it. Exact and case-sensitive.
bool SelectionRowMatches(const TSelectionItem& row, const TSelectionItem& item);

/// For pages: a creator that makes pages of type P, reporting P's identifier.
template <class P>
class TPageCreator : public IWizardPageCreator {
public:
    explicit TPageCreator(const TGuid& id) : FID(id) {}
    Ref<IWizardPage> CreatePage() override { return New<P>(); }
    TGuid PageID() override { return FID; }

private:
    TGuid FID;
};

}  // namespace tavrin
