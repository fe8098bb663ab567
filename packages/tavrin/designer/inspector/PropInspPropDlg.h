#pragma once

#include "tavrin/services/ui/BaseOptionsForm.h"

namespace tavrin {

/// The options dialog with the one page of the Object Inspector, as its local menu's "Properties" opens it.
class TPropInspPropertyDialog : public TBaseOptionsForm {
public:
    TPropInspPropertyDialog();
};

/// Runs it through the environment options, which keep or undo what the page changed. Answers whether it was
/// accepted.
bool ShowPropInspProperties();

}  // namespace tavrin
