#pragma once

#include "ui/Forms.h"

namespace tavrin {

/// Lists the modules of the process with their versions.
class TLoaded : public TDialog {
public:
    TLoaded();
};

}  // namespace tavrin
