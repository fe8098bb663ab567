#pragma once

/// Keeping an open form in the object repository, for File > New to copy, inherit from or use.
namespace pellam {

/// Asks which open form, under what title, description, author, icon and category, and stores it as a template.
/// Its ancestors must be templates already. Does nothing visible when no form is open.
void SaveFormTemplate();

/// The handler of "Add to Repository" for units with a form, from the code editor and the form's local menu.
void InitFormTemplateCommand();
void DoneFormTemplateCommand();

}  // namespace pellam
