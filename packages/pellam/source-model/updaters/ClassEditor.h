#pragma once

#include "pellam/source-model/symbols/TypeSymbols.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"

namespace pellam {

inline constexpr std::string_view EmptyBody = "\r\nbegin\r\n\r\nend;\r\n\r\n";

enum class TMemberKind { Field, Method };

/// What InsertField adds for a field: a line of its own, after the place it is added at.
std::string FieldDeclaration(std::string_view name, std::string_view typeName);

/// Queues changes to the declaration of one class and to its methods, for the updater to commit.
///
/// An editor that gathers its sections keeps each new section whole until `Flush`: then its word, its fields in the
/// order they came and its methods in name order are queued as one text, so that members of sections that begin at
/// one place never change places with each other's words.
class TClassEditor {
public:
    enum class TSections { Immediate, Gathered };

    TClassEditor(TPascalCodeUpdater& updater, TClassSymbol& symbol, TSections sections = TSections::Immediate)
        : FUpdater(updater), FClass(symbol), FGathered(sections == TSections::Gathered) {}

    /// Makes sure that a section of that visibility exists, and with a position that it starts no later.
    void EnsureSection(TAccess access, int position = 0);
    /// Queues a member in the last section of that visibility, which must exist. Methods of one section come in the
    /// order of their keys.
    void AddMember(TAccess access, TMemberKind kind, std::string_view text, std::string_view key);
    /// Queues the sections gathered so far.
    void Flush();
    void InsertField(TAccess access, std::string_view name, std::string_view typeName);
    void DoInsertMethod(TAccess access, std::string_view name, const TMethodRecord& method, std::string_view body);
    /// Copies the methods in the text into the class of that form, renaming identifiers by the old=new pairs, to which
    /// it adds those of the old class and form. Answers the methods' names.
    TStrings AddMethods(std::string_view formName, TAccess access, std::string_view text, TStringList& replacements);
    /// Wherever the class is named; `withoutPrefix` changes only what follows the "T".
    void UpdateClassNames(std::string_view newName, bool withoutPrefix);

private:
    void AddSection(TAccess access, int position, TAddType order);
    /// Whether members stand between the start of the body and the first visibility word.
    bool HasInitialMembers(int bodyStart) const;

    struct TNewSection {
        TAccess Access;
        int Position;
        std::string Word;
        std::vector<std::string> Fields;
        std::vector<std::pair<std::string, std::string>> Methods;
        /// The word that keeps the visibility of the members before the first one.
        bool Initial = false;
    };
    /// On a line of its own, indented as deep as the class.
    std::string SectionWord(TAccess access) const;
    void AddInitialWord(int position);
    TNewSection* GatheredSection(TAccess access);

    TPascalCodeUpdater& FUpdater;
    TClassSymbol& FClass;
    const bool FGathered;
    std::vector<TNewSection> FNewSections;
};

/// Queues the field's new name and type, leaving alone the other names of `A, B: T;`. Either one empty removes it.
void RedeclareField(TPascalCodeUpdater& updater, const TFieldSymbol& field, std::string_view name,
                    std::string_view typeName);
/// In the declaration and the implementation of each overload.
void RenameMethodSymbol(TPascalCodeUpdater& updater, const TMethodSymbol& method, std::string_view newName);
/// The text of its implementation; empty when it has none.
std::string GetMethodText(ISource& source, const TMethodSymbol* method);

}  // namespace pellam
