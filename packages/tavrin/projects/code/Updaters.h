#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "tavrin/projects/code/Access.h"

inline namespace tessel {
class TStringList;
}
inline namespace dravel {
struct ICompInfo;
struct IEventInfo;
}  // namespace dravel

/// How the IDE reads and changes the source of a module, through whichever personality owns it.
namespace tavrin {

struct IForm;
struct TFieldSymbol;
class TMethodSymbol;

struct IUpdater : virtual IInterface {
    virtual bool GetIsEditable() = 0;
    /// The text has changed: parse it again before the next use.
    virtual void Modified() = 0;
    virtual bool SourceIsValid() = 0;
    /// Shows the user the first error of the source, and throws it.
    virtual void Validate() = 0;
};

struct IModuleUpdater : virtual IUpdater {
    virtual std::string GetModuleName() = 0;
    virtual std::string GetModuleTab() = 0;
    virtual void SetModuleName(std::string_view name) = 0;
    /// Throws unless the language allows the name.
    virtual void ValidateIdent(std::string_view name) = 0;
    virtual std::string GetAncestorClassName(std::string_view className) = 0;

    virtual TStrings GetUsedInterfaceUnits() = 0;
    virtual TStrings GetUsedImplementationUnits() = 0;
    virtual TStrings GetUsedPackages() = 0;
    virtual bool Imports(std::string_view unitName) = 0;
    virtual void ImportUnit(std::string_view unitName, bool toInterface) = 0;
    virtual void EnsureUnitsUsed(const TStrings& unitNames) = 0;
    /// Those of the units that would have to be added.
    virtual TStrings FilterUsedUnits(const TStrings& unitNames) = 0;

    virtual bool HasCompanionFile(std::string_view fileName) = 0;
    virtual std::string GetCompanionFileName(std::string_view fileName) = 0;
    /// Which of the form-file extensions, given without their dot, the module links in; empty for none.
    virtual std::string HasForm(std::span<const std::string> extensions) = 0;
    virtual TStrings GetAdditionalFiles() = 0;

    /// Whether the source is to be shown when the module opens.
    virtual bool ShowSource() = 0;
    virtual bool GetReadOnly() = 0;
    virtual void ModuleClosed() = 0;
};

struct IModuleNameValidator : virtual IModuleUpdater {
    /// Throws unless the language allows a module of that name.
    virtual void ValidateFileIdent(std::string_view name) = 0;
};

/// The symbols that it answers last until the source is parsed again.
struct IClassUpdater : virtual IModuleUpdater {
    virtual TFieldSymbol* FindField(std::string_view name) = 0;
    virtual std::vector<TFieldSymbol*> GetFields() = 0;
    virtual std::string GetFieldType(std::string_view name) = 0;
    virtual void InsertField(std::string_view name, std::string_view typeName, std::string_view ancestor,
                             TAccess access) = 0;
    /// An empty type removes the field.
    virtual void SetFieldType(const TFieldSymbol& field, std::string_view typeName) = 0;

    virtual TMethodSymbol* FindMethod(std::string_view name) = 0;
    virtual bool MethodExists(std::string_view name) = 0;
    /// The text of its implementation.
    virtual std::string GetMethod(std::string_view name) = 0;
    /// The names of the methods that can handle the event.
    virtual TStrings GetMethods(IEventInfo& event) = 0;
    virtual void InsertMethod(std::string_view name, IEventInfo& event) = 0;
    virtual void InsertCall(std::string_view handlerName, std::string_view componentName, std::string_view methodName,
                            IEventInfo& event) = 0;
    virtual void RenameMethod(std::string_view oldName, std::string_view newName) = 0;
    virtual void RemoveEmptyMethods() = 0;
    virtual void ShowMethod(std::string_view name) = 0;

    virtual void SetAncestorClassName(std::string_view name) = 0;
};

struct IFormUpdater : virtual IClassUpdater {
    virtual std::string GetFormName() = 0;
    virtual std::string GetFormClassName() = 0;
    virtual Ref<IForm> GetAncestorForm() = 0;
    virtual bool ClassHasGlobalVar(std::string_view formName) = 0;
    virtual TStrings GetImportedForms() = 0;

    /// Copies the methods in `text` into the class, renaming by the old=new pairs. Answers their names.
    virtual TStrings AddMethods(std::string_view text, TStringList& replacements) = 0;
    /// An empty old name adds the component, and an empty new one removes it. A rename taken back or made again is
    /// restored: the component's events name its handlers as they are to be named.
    virtual void RenameComponent(ICompInfo& component, std::string_view oldName, std::string_view newName,
                                 bool restored) = 0;
    /// A removed component's field comes back where it stood: after the published field named previous, or first
    /// among the published fields when previous is empty. After no published field of that name, it goes last.
    virtual void RestoreComponent(ICompInfo& component, std::string_view name, std::string_view previous) = 0;
    virtual void RenameForm(std::string_view newName) = 0;
    virtual void ValidateFormEdit() = 0;
};

/// Adds and renames members that are described by a line of source. An empty class name means the unit itself.
/// The New functions answer the name of what they added.
struct IUnitUpdater : virtual IInterface {
    virtual std::string NewItem(std::string_view className, std::string_view item, TAccess access) = 0;
    virtual std::string NewMethod(std::string_view className, std::string_view methodDecl, TAccess access) = 0;
    virtual std::string NewField(std::string_view className, std::string_view fieldDecl, TAccess access) = 0;
    virtual std::string NewProperty(std::string_view className, std::string_view propertyDecl, TAccess access) = 0;
    virtual std::string NewConstant(std::string_view constantDecl) = 0;
    virtual std::string NewResourceString(std::string_view ident, std::string_view value) = 0;
    virtual std::string NewUses(std::string_view unitName) = 0;

    virtual void RenameClass(std::string_view className, std::string_view newName) = 0;
    virtual void RenameMethod(std::string_view className, std::string_view name, std::string_view newName) = 0;
    virtual void RenameField(std::string_view className, std::string_view name, std::string_view newName) = 0;
    virtual void RenameProperty(std::string_view className, std::string_view name, std::string_view newName) = 0;
};

struct IClassCompleter : virtual IInterface {
    virtual std::string ClassByPosition(int position) = 0;
    virtual std::string Complete(std::string_view className) = 0;
    virtual TStrings GetClasses() = 0;
};

}  // namespace tavrin
