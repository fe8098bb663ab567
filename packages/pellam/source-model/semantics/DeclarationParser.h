#pragma once

#include <memory>
#include <optional>
#include <string>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/semantics/SourceTokens.h"

namespace pellam::semantics {

/// A unit's declarations read from its text, with the tokens they came from (for questions at a position).
struct TParsedUnit {
    std::shared_ptr<const TSourceTokens> Tokens;
    std::shared_ptr<const ormic::insight::TCodeUnit> Unit;
    /// The routines that have a body, with their nested ones, in the order of the text.
    std::vector<const ormic::insight::TCodeSymbol*> Bodies;
    /// Where the implementation section starts; the text's size when there is none.
    int ImplementationPos = 0;
    /// Where a program's or library's main block starts (its `begin`) and ends; 0 for none.
    int MainBlockBegin = 0, MainBlockEnd = 0;
    /// For a model whose routines keep no locals (`TCodeRoutine::Locals`): reads what the body of one declares from
    /// the text of `Tokens`, where its scope is asked; the nested routines among them are not in `Bodies`. Null where
    /// the locals are kept.
    using TLocalsReader = std::shared_ptr<const ormic::insight::TCodeScope> (*)(
        const ormic::insight::TCodeSymbol& routine, const TSourceTokens& tokens);
    TLocalsReader ReadLocals = nullptr;
};

/// Reads the declarations of a unit, program or library: sections, types with their members, routines with their
/// parameters, locals and nested routines. Statements are passed over, and so are words between declarations that
/// start none. A declaration that cannot be read is passed over too, and the first such syntax error is recorded in
/// the unit: the reading goes on with the next declaration of the same list, type, routine or section. Never throws
/// but for lack of memory.
TParsedUnit ParseDeclarations(std::string text, const std::string& fileName);

/// Reads a unit again after an edit of the text that `previous` was read from, with the result that
/// `ParseDeclarations` gives. Where the edit stays inside the statements of one routine or main block and leaves its
/// blocks closing where they did, only the new text is cut into tokens: the declarations of `previous` are kept, their
/// positions behind the edit moved in place, so that nobody may read `previous.Unit` while this runs and its symbols
/// then belong to the new text. Any other edit has the whole text read again, and `previous` stays as it was.
TParsedUnit ParseDeclarationsAfterEdit(const TParsedUnit& previous, std::string text, const std::string& fileName);

/// What `KeepAfterEdit` could keep of a unit's model after an edit.
struct TKeptAfterEdit {
    /// The model moved with the text, for an edit inside the statements of one block; nothing for another edit.
    std::optional<TParsedUnit> Parsed;
    /// Without a model: the tokens of the new text where they had to be cut to find that out, else null.
    std::shared_ptr<const TSourceTokens> Tokens;
};

/// The part of `ParseDeclarationsAfterEdit` that does not depend on who read the declarations: where the edit that
/// made `text` of `previous`'s text stays inside the statements of one routine's body or main block, the model of
/// `previous` is kept, its positions behind the edit moved in place, as that function says. A model that reads the
/// locals of its routines where they are asked (`TParsedUnit::ReadLocals`) keeps no locals to move, and its nested
/// routines' bodies count as blocks too. The text is moved into the tokens that either answer holds; without any, it
/// stays as it was.
TKeptAfterEdit KeepAfterEdit(const TParsedUnit& previous, std::string& text);

}  // namespace pellam::semantics
