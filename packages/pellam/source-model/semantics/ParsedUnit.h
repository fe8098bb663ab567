#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/scanner/Conditionals.h"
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
    /// Whether a condition asked what a compiled unit declares while that was being read: a parse once it has been
    /// read may take another branch.
    bool AwaitsUnitNames = false;
    /// What those conditions were told that used units declare: once one declares otherwise, so may this parse.
    TUnitNamesAsked UnitNamesAsked;
    /// For a model whose routines keep no locals (`TCodeRoutine::Locals`): reads what the body of one declares from
    /// the text of `Tokens`, where its scope is asked; the nested routines among them are not in `Bodies`. Null where
    /// the locals are kept. It sets `awaitsUnitNames`, where given, when a condition among those declarations asked
    /// what a unit declares while that was being read.
    class TLocalsReader {
    public:
        using TRead = std::shared_ptr<const ormic::insight::TCodeScope>(const ormic::insight::TCodeSymbol& routine,
                                                                        const TSourceTokens& tokens,
                                                                        bool* awaitsUnitNames);
        TLocalsReader(std::nullptr_t = nullptr) {}
        TLocalsReader(TRead* read) : FRead(read) {}
        explicit operator bool() const { return FRead != nullptr; }
        std::shared_ptr<const ormic::insight::TCodeScope> operator()(const ormic::insight::TCodeSymbol& routine,
                                                                     const TSourceTokens& tokens,
                                                                     bool* awaitsUnitNames = nullptr) const {
            return FRead(routine, tokens, awaitsUnitNames);
        }

    private:
        TRead* FRead = nullptr;
    };
    TLocalsReader ReadLocals;
};

/// What `KeepAfterEdit` could keep of a unit's model after an edit.
struct TKeptAfterEdit {
    /// The model moved with the text, for an edit inside the statements of one block; nothing for another edit.
    std::optional<TParsedUnit> Parsed;
    /// Without a model: the tokens of the new text where they had to be cut to find that out, else null.
    std::shared_ptr<const TSourceTokens> Tokens;
};

/// Where the edit that made `text` of `previous`'s text stays inside the statements of one routine's body or main
/// block and leaves its blocks closing where they did, the model of `previous` is kept: only the new text is cut into
/// tokens, and the positions of the declarations behind the edit are moved in place, so that its symbols then belong
/// to the new text. That is done only while `previous` is the one holder of its model (`previous.Unit`): one that
/// another holds, who may be reading it meanwhile, is never changed, and nothing is kept. A model that reads the
/// locals of its routines where they are asked (`TParsedUnit::ReadLocals`) keeps no locals to move, and its nested
/// routines' bodies count as blocks too. The text is moved into the tokens that either answer holds; without any, it
/// stays as it was.
TKeptAfterEdit KeepAfterEdit(const TParsedUnit& previous, std::shared_ptr<const std::string>& text);

}  // namespace pellam::semantics
