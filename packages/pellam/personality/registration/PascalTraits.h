/*
 * Declares the traits through which the core handles Pascal: one class for editing, project menus
 * and module lookup, one that picks the compiler, and one that turns compiler messages into lines.
 * The short answers stand here, and the others are worked out from the view, project or message
 * passed in. The character sets are built on one another through virtual calls, so a derived class
 * that changes a basic set changes the wider ones too.
 */
#pragma once

#include "base/Text.h"
#include "pellam/Pellam.h"
#include "plugin-api/EditView.h"
#include "plugin-api/SyncEdit.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/projects/project/ProjectTraits.h"
#include "tavrin/projects/source/ModulesIntf.h"

/// What the core asks of a Pascal personality.
namespace pellam {

class TPascalPersonalityTraits : public IOptionSetTrait,
                                 public IOTAMethodNavigationTrait,
                                 public IBlockCompletionTrait,
                                 public ICommentSourceTrait,
                                 public IInsertCompilerOptionsTrait,
                                 public IInsertGuidFileTrait,
                                 public IOpenFileAtCursorFileTrait,
                                 public ICharacterSetsTrait,
                                 public IViewMenuUnitItemTrait,
                                 public IViewMenuFormItemTrait,
                                 public IViewMenuToggleFormUnitItemTrait,
                                 public IProjectCompileMenuItemTrait,
                                 public IModulesQueryFunctionsTrait,
                                 public ISyncEditIdentifierExclusionTrait {
public:
    Ref<IOptionSet> CreateOptionSet(std::string_view fileName, bool loadIfExists) override;
    void ToggleComment(TEditView& view) override { BlockComment(view, "//", "///"); }
    // False also when the view has no edit view to work on.
    bool CompleteBlock(TEditView& view, TEdPos token) override;
    bool Navigate(IOTAEditView& view, TOTANavigateType type, bool classOnly) override;
    std::string GetCompilerOptionsText() override;
    // Brackets and quotes give the form in which Pascal source attaches a GUID to an interface.
    std::string GetGuidText() override { return "['" + TGuid::Generate().ToString() + "']"; }
    void OpenFileAtCursor(TEditView& view) override;
    // Empty if the project's options yield no compiler options.
    std::string GetProjectSearchPath(ICustomProject& project) override;

    // The range from \x80 up lets bytes beyond ASCII belong to a word, in keeping with
    // SupportsUnicodeIdentifiers.
    TCharSet SearchChars() override { return TCharSet("a-zA-Z0-9$_\x80-\xFF"); }
    // The dot keeps a qualified name together: "System.Classes" is one word here but two by
    // SearchChars.
    TCharSet IdentChars() override { return SearchChars() | TCharSet("."); }
    // Adds what a path needs, so that OpenFileAtCursor can pick up "../lib/my-unit.inc" whole. The
    // hyphen stands in a set by itself, where it cannot be taken for the sign of a range.
    TCharSet FileChars() override { return IdentChars() | TCharSet(":\\/") | TCharSet("-"); }
    TCharSet EvalSyms() override { return TCharSet(".^"); }
    // Digits are left out because a name cannot begin with one; EvalIdent adds them for the
    // characters that follow. In Pascal "$" begins a hexadecimal number and "&" a name that would
    // otherwise be a reserved word.
    TCharSet EvalFirst() override { return TCharSet("a-zA-Z$&_"); }
    TCharSet EvalIdent() override { return EvalFirst() | TCharSet("0-9"); }
    // Names together with member access and dereferencing, so "Node.Next^" fits entirely.
    // EvalLegal allows blanks and tabs besides.
    TCharSet EvalChars() override { return EvalIdent() | EvalSyms(); }
    TCharSet EvalLegal() override { return EvalChars() | TCharSet("\t "); }
    std::string EvalString() override { return {}; }
    bool SupportsUnicodeIdentifiers() override { return true; }

    bool CanView() override;
    TViewFiles GetViewFiles(ICustomProject& project) override;
    TViewFiles GetViewForms(ICustomProject& project) override;
    /// Only a module with a form has something to switch to.
    bool CanToggle() override;
    std::string GetToggleCaption() override { return "To&ggle Form/Unit"; }
    void Toggle() override;
    bool CanCompile(const Ref<ICustomProject>& project) override;
    void ShowProjectInformation(const Ref<ICustomProject>& project) override;

    bool IsReservedWord(std::string_view word) override;
    /// Reserved words are never linked, but "string" is: it is also the name of a type.
    bool IsExcluded(std::string_view ident) override { return !SameText(ident, "string") && IsReservedWord(ident); }
    // Pascal treats "Count" and "COUNT" as the same name.
    bool IsCaseSensitive() override { return false; }
    /// The open form file of a unit if `wantForm` is set, and the open unit of a form file.
    TDocModule* FindModuleFile(std::string_view fileName, bool wantForm) override;
};

class TPascalNativeCompilerTrait : public ICompilerTrait {
public:
    Ref<ICompiler> GetCompiler(std::string_view platform) override;
};

class TPascalMessageLineTrait : public ICompilerMessageLineTrait {
public:
    // The reference is empty when the message is filtered out, and during a build also when it is
    // information or has no text.
    TOTAMessageRef CreateMessageLine(const TCompilerMessage& message) override;
};

// Both results are keyed by file name, with the name to show as the value.
TViewFiles CommonViewUnit(ICustomProject& project);
TViewFiles CommonViewForm(ICustomProject& project);

}  // namespace pellam
