#pragma once

#include "pellam/source-model/managers/PascalCodeManager.h"

namespace pellam {

/// Also knows the classes of a unit's interface, the implementations of their methods and the places that name them:
/// what the designer needs to keep a form's class in step. An error in the source is recorded, not thrown.
class TPascalClassManager : public TPascalCodeManager {
public:
    using TPascalCodeManager::TPascalCodeManager;

    const TSymbolTable<TClassSymbol>& ClassSymbols() const { return FClassSymbols; }
    /// Where a new implementation goes: before the initialization or the final "end". 0 when neither was found.
    int StatementPos() const { return FStatementPos; }
    /// After the word "initialization".
    int InitPos() const { return FInitPos; }

    /// The first error, except that one outside any class takes the place of one inside a class.
    bool HasError() const { return !FErrorMessage.empty(); }
    int ErrorPos() const { return FErrorPos; }
    const std::string& ErrorMessage() const { return FErrorMessage; }
    /// The class that it lies in, or null.
    TClassSymbol* ErrorClass() const { return FErrorClass; }

    /// A syntax error: where the token that it was found at starts and ends, and what the user is told.
    struct TSyntaxError {
        int Start = 0, End = 0;
        std::string Message;
    };
    /// Every error of the last parse, in the order found; the parse goes on after each.
    const std::vector<TSyntaxError>& SyntaxErrors() const { return FSyntaxErrors; }

    void Modified() override {
        ++FChanges;
        TPascalCodeManager::Modified();
    }
    /// How often the text was said to have changed: one that is the same as before has not been.
    unsigned Changes() const { return FChanges; }

protected:
    TParseResult ParseSource() override;
    bool ParseClasses() override;
    /// The classes and the declarations are read to the end of the text.
    bool ParsesTheStartOnly() const override { return false; }

    void ClearError();
    void RecordError(const EParseError& error, TClassSymbol* inClass = nullptr);
    /// One that is shown but does not stop an edit of the module: the declarations around it were read.
    void RecordSyntaxError(const EParseError& error);

private:
    void ParseClassOrName();
    void ParseClass(std::string_view name, int position);
    void NoteOccurrence(const std::string& name, int position);

    TSymbolTable<TClassSymbol> FClassSymbols;
    int FStatementPos = 0, FInitPos = 0;
    int FErrorPos = 0;
    std::string FErrorMessage;
    TClassSymbol* FErrorClass = nullptr;
    std::vector<TSyntaxError> FSyntaxErrors;
    std::atomic<unsigned> FChanges = 0;
};

}  // namespace pellam
