#pragma once

#include <vector>

#include "base/Text.h"

/// What is done to all open documents at once.
namespace tavrin {

class TDocModule;

/// Closes, unsaved, the files that no project owns; with `all`, also the modules that are not files.
void FreeModules(bool all);
/// At shut-down: no module is left afterwards.
void DoneDocModules();

/// Saves everything that changed, asking only for missing names. False when the user cancels.
bool SaveModifiedModules();
bool AnyModuleModified();

/// False at the first module that refuses.
bool UpdateModules();
void KibbitzUpdateModules();
bool AllModulesDormant();
bool MakeModulesDormant();
/// Switches the active module between its form and its text.
void ToggleForm();

/// How to name a new module. "%d" in a pattern stands for the number; it is appended where it is missing.
struct TModuleNamePattern {
    /// "Unit%d" when empty. With a directory it is the whole name, extension included.
    std::string Template;
    /// A second name that gets the same number, such as the form's.
    std::string ModuleName;
    /// The personality's unit extension when empty.
    std::string Ext;
    /// Files with these extensions must not exist either.
    TStrings OtherExts;
    bool CheckIdent = false;
    /// In the active project's directory, if there is one, rather than the start-up directory.
    bool UseProjectDir = true;
    /// When false, the name without a number is tried first.
    bool Numbered = true;
};

struct TUniqueModuleName {
    std::string FileName;
    std::string ModuleName;
};

TUniqueModuleName MakeUniqueModuleName(TModuleNamePattern pattern);
bool IsUniqueProjectName(const std::vector<TDocModule*>& projects, std::string_view name);
/// Throws EModuleError for what is no identifier, or is a reserved word.
void ValidateIdent(std::string_view ident, bool allowDots);

}  // namespace tavrin
