#pragma once

#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

/// Offered by a project that can be added to the repository.
struct IGalleryTemplateFiles : virtual IInterface {
    /// The full names of the files that a copy of it needs.
    virtual TStrings GetTemplateFiles() = 0;
};

/// Offered by one whose copy also needs folders that may be empty.
struct IGalleryTemplateFolders : virtual IInterface {
    virtual TStrings GetTemplateFolders() = 0;
};

}  // namespace tavrin
