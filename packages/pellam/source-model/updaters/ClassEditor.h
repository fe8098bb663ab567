#pragma once

#include "pellam/source-model/symbols/TypeSymbols.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"

namespace pellam {

inline constexpr std::string_view EmptyBody = "\r\nbegin\r\n\r\nend;\r\n\r\n";

/// Queues changes to the declaration of one class and to its methods, for the updater to commit.
class TClassEditor {
public:
    TClassEditor(TPascalCodeUpdater& updater, TClassSymbol& symbol) : FUpdater(updater), FClass(symbol) {}

    /// Makes sure that a section of that visibility exists, and with a position that it starts no later.
    void EnsureSection(TAccess access, int position = 0);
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

    TPascalCodeUpdater& FUpdater;
    TClassSymbol& FClass;
};

/// Queues the field's new name and type, leaving alone the other names of `A, B: T;`. Either one empty removes it.
void RedeclareField(TPascalCodeUpdater& updater, const TFieldSymbol& field, std::string_view name,
                    std::string_view typeName);
/// In the declaration and the implementation of each overload.
void RenameMethodSymbol(TPascalCodeUpdater& updater, const TMethodSymbol& method, std::string_view newName);
/// The text of its implementation; empty when it has none.
std::string GetMethodText(ISource& source, const TMethodSymbol* method);

}  // namespace pellam
