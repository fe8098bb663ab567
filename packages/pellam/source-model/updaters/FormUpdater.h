#pragma once

#include <optional>

#include "pellam/source-model/managers/PascalClassManager.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"

namespace tavrin {
struct IFormModule;
}

namespace pellam {

/// Keeps the class of a form, data module or frame in step with the designer.
class TPascalFormUpdater : public TPascalCodeUpdater, public IFormUpdater {
public:
    TPascalFormUpdater(Ref<TPascalClassManager> classManager, std::string_view formName);

    bool SourceIsValid() override;
    /// An error in another class, or below the designer's own section of this one, does not count.
    void Validate() override;
    void ValidateFormEdit() override;

    std::string GetFormName() override { return FFormName; }
    std::string GetFormClassName() override { return "T" + FFormName; }
    Ref<IForm> GetAncestorForm() override;
    bool ClassHasGlobalVar(std::string_view formName) override;
    TStrings GetImportedForms() override;
    void SetAncestorClassName(std::string_view name) override;
    void RenameForm(std::string_view newName) override;

    TFieldSymbol* FindField(std::string_view name) override { return FormClass().Fields.FindSymbol(name); }
    std::vector<TFieldSymbol*> GetFields() override;
    std::string GetFieldType(std::string_view name) override;
    /// Does nothing: a new field comes as a RenameComponent from no name.
    void InsertField(std::string_view, std::string_view, std::string_view, TAccess) override {}
    void SetFieldType(const TFieldSymbol& field, std::string_view typeName) override;
    /// The handlers that are named after the component follow.
    void RenameComponent(ICompInfo& component, std::string_view oldName, std::string_view newName,
                         bool restored) override;
    void RestoreComponent(ICompInfo& component, std::string_view name, std::string_view previous) override;

    TMethodSymbol* FindMethod(std::string_view name) override { return FormClass().Methods.FindSymbol(name); }
    bool MethodExists(std::string_view name) override;
    std::string GetMethod(std::string_view name) override;
    TStrings GetMethods(IEventInfo& event) override;
    void ShowMethod(std::string_view name) override;
    void InsertMethod(std::string_view name, IEventInfo& event) override;
    void InsertCall(std::string_view handlerName, std::string_view componentName, std::string_view methodName,
                    IEventInfo& event) override;
    TStrings AddMethods(std::string_view text, TStringList& replacements) override;
    void RenameMethod(std::string_view oldName, std::string_view newName) override;
    void RemoveEmptyMethods() override;

private:
    /// Validates first.
    TClassSymbol& FormClass();
    TClassSymbol* FindFormClass() const;
    Ref<IFormModule> FormModule() const;
    Ref<IForm> Form() const;
    bool IsMember(std::string_view name) { return FindField(name) || FindMethod(name); }
    void ValidateName(std::string_view name);
    [[noreturn]] void RaiseParseError(int position, std::string_view message);
    void RenameComponentMethods(ICompInfo& component, std::string_view oldName, std::string_view newName,
                                bool restored);
    /// The field of a component that was added to the form.
    void AddField(std::string_view name, std::string_view typeName);

    /// The fields that were added to the form's class one after the other since its last parse, and where the next
    /// one goes. While nothing else changed the text, that parse still holds for all before them, and they leave the
    /// class as whole as it found it: a control dropped onto the form of a large unit then costs no parse of it.
    struct TAddedFields {
        TStrings Names;
        int NextPos = 0;
        /// The class manager's count of changes after the last one was added, and a reader of the text as it was
        /// then, which may tell when the text has changed since.
        unsigned Changes = 0;
        Ref<IReader> Reader;
        std::optional<int64_t> Size;
    };
    /// Forgets the fields added when anything else has happened to the text or its parse since.
    bool OnlyFieldsAdded();
    void NoteFieldAdded(std::string_view name, int position, std::string_view declaration);

    const Ref<TPascalClassManager> FClassManager;
    std::string FFormName;
    std::optional<TAddedFields> FAdded;
};

}  // namespace pellam
