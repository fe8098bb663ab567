#pragma once

#include <string_view>

#include "base/Interfaces.h"

namespace tavrin {

class TCodeTemplateLibrary;
struct TCodeTemplate;
class TCustomEditControl;

/// The templates that the code-template service holds, through `Service<ICodeTemplateLibrary>()` once it has
/// started.
struct ICodeTemplateLibrary : virtual IInterface {
    /// The templates of the installation and of the user, read on first use.
    virtual const TCodeTemplateLibrary& Templates() = 0;
    /// Reads them anew, for one who changed a template file.
    virtual void Reload() = 0;
};

/// Expands the template at the control's caret, in place of the word before it, as one step of undo, and lets the
/// user fill its places: Tab and Shift+Tab move between them, Enter or Esc leave. Answers false when a script of the
/// template refused it, or the control cannot be edited.
bool ExpandCodeTemplate(TCustomEditControl& control, const TCodeTemplate& codeTemplate);
/// Whether the user is filling in a template in the control.
bool IsFillingCodeTemplate(const TCustomEditControl& control);

/// Offers the code-template service to plug-ins and binds the editor's template keys.
void InitCodeTemplates();
void DoneCodeTemplates();

}  // namespace tavrin
