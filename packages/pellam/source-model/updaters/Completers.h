#pragma once

#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"
#include "tavrin/projects/code/Updaters.h"

namespace pellam {

/// Completes a class of a unit: finishes its properties with their field and accessors, writes empty implementations
/// for the methods that are declared only, and declares the methods that are implemented only. Everything one
/// completion adds is applied at once, as one step of undo, or nothing is when it fails.
class TPascalClassCompleter : public TPascalCodeUpdater, public IClassCompleter {
public:
    explicit TPascalClassCompleter(Ref<TUnitManager> manager, bool toldOfChanges = false);

    /// The full name of the class whose declaration, or one of whose method bodies, holds the position; empty if none.
    std::string ClassByPosition(int position) override;
    /// Answers the name of the method to show afterwards; empty when none was added or the class is not known.
    std::string Complete(std::string_view className) override;
    /// The full names of all the unit's classes, each before the classes nested in it.
    TStrings GetClasses() override;

    /// The innermost class whose declaration holds the position, or null.
    TClassSymbol* ClassSymbolByPosition(int position);
    /// Queues a member declaration in the section of that visibility, for the caller to commit.
    void AddClassDecl(TClassSymbol& classSymbol, std::string_view decl, std::string_view key, TAccess access);
    /// Whether the current personality is the one that writes accessors as "get_"/"set_" and keeps their visibility.
    static bool IsSarvikDotNet();

    TUnitManager& Manager() const { return *FManager; }

private:
    class TRun;

    const Ref<TUnitManager> FManager;
};

}  // namespace pellam
