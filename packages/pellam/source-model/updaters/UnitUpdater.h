#pragma once

#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"

namespace pellam {

/// Adds declarations to a unit and renames them. The designer hears of renames in a form's class.
class TUnitUpdater : public TPascalCodeUpdater, public IUnitUpdater {
public:
    explicit TUnitUpdater(Ref<TUnitManager> unitManager) : TPascalCodeUpdater(unitManager), FUnitManager(unitManager) {}

    std::string NewItem(std::string_view className, std::string_view item, TAccess access) override;
    std::string NewMethod(std::string_view className, std::string_view methodDecl, TAccess access) override;
    std::string NewField(std::string_view className, std::string_view fieldDecl, TAccess access) override;
    std::string NewProperty(std::string_view className, std::string_view propertyDecl, TAccess access) override;
    std::string NewUses(std::string_view unitName) override;
    /// These two are not offered for Pascal: they change nothing.
    std::string NewConstant(std::string_view) override { return {}; }
    std::string NewResourceString(std::string_view, std::string_view) override { return {}; }

    void RenameClass(std::string_view className, std::string_view newName) override;
    void RenameMethod(std::string_view className, std::string_view name, std::string_view newName) override;
    void RenameField(std::string_view className, std::string_view name, std::string_view newName) override;
    /// The accessors that are named after it follow.
    void RenameProperty(std::string_view className, std::string_view name, std::string_view newName) override;

private:
    /// Validates first. Null for the empty name, which means the unit itself; the others throw for a missing name.
    TClassSymbol* FindClass(std::string_view className);
    const TFieldSymbol& FindField(const TClassSymbol* owner, std::string_view name);
    const TMethodSymbol& FindMethod(const TClassSymbol* owner, std::string_view name);
    TUnitSymbol& Unit() const { return *FUnitManager->UnitSymbol(); }
    /// Where a declaration of the interface goes.
    int DeclPos() const;
    /// The unit's form, if this is its class.
    Ref<IForm> GetForm(const TClassSymbol* symbol) const;

    void ValidateNameChange(std::string_view oldName, std::string_view newName, const TClassSymbol* owner);
    void ReplaceName(int position, std::string_view oldName, std::string_view newName);
    /// Queues the rename of what the accessor names, and answers the accessor's new name.
    std::string RenameAccessor(const TClassSymbol& owner, const std::string& accessor, std::string_view oldName,
                               std::string_view newName);
    /// Queues the rename of a field's uses in the bodies of its class's methods.
    void RenameUsesInMethods(const TClassSymbol& owner, const std::string& name, std::string_view newName);

    const Ref<TUnitManager> FUnitManager;
};

}  // namespace pellam
