#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

/// What other packages may implement for the core to find.
namespace tavrin {

/// Offered by the module of a web page.
struct IURLModule : virtual IInterface {
    virtual std::string GetURL() = 0;
    virtual void LoadURL(std::string_view url) = 0;
};

/// Offered by an edit control that is part of a designer.
struct IDesignerEditControl : virtual IInterface {
    /// Whether the tool palette is to show its code-editor items when the control gets the focus.
    virtual bool ActsAsCodeEditor() = 0;
};

}  // namespace tavrin
