#pragma once

#include <string>

#include "form-designer/properties/PropEdits.h"
#include "plugin-api/DesignEditors.h"

inline namespace dravel {

/// The row of a property editor written in Pascal: each question is asked of the editor class in the design library
/// in use, about each of the objects, which `references` names as the library does ("Form1.Gauge1"); a change is
/// made there as one change of the designer.
Ref<IProperty> NewLibraryPropertyEditor(const TPropertyEditorSite& site, TStrings references, std::string editorClass);

}  // namespace dravel
