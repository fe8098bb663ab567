#pragma once

#include "pellam/packages/creators/PackageCompExpert.h"

namespace pellam {

/// The new-component page of the New Component dialog, whose search path is also edited as a list of folders.
class TCompExpertPage : public TPackageCompExpertPage {
public:
    TCompExpertPage();
};

/// Both new-component pages, for the dialogs that make their pages by class name.
void InitComponentExpertPages();
void DoneComponentExpertPages();

}  // namespace pellam
