#pragma once

#include <string_view>

namespace tavrin {

class TCodeTemplateLibrary;
struct TCodeTemplate;
class TCustomEditControl;

/// The templates of the installation and of the user, read on first use.
const TCodeTemplateLibrary& CodeTemplates();
/// Reads them anew, for one who changed a template file.
void ReloadCodeTemplates();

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
