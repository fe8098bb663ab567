/*
 * Keeps the source of a form's class in step with its form: the class name and ancestor, the
 * component fields and the event handlers. Edits take their positions from the symbol tables of a
 * parse that Validate has checked, and change the text inside an Edit block. Adding fields in a
 * row takes a shorter path: FAdded remembers where the last one ended, and while nothing else has
 * changed the source the next goes there without a new parse. Symbols and positions hold for one
 * parse only, so look them up again after an edit.
 */
#include "pellam/source-model/updaters/FormUpdater.h"

#include "base/Format.h"
#include "base/Scope.h"
#include "pellam/source-model/PasMgr.h"
#include "pellam/source-model/parsing/MethodText.h"
#include "pellam/source-model/updaters/ClassEditor.h"
#include "plugin-api/CompInfo.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/UpdaterLists.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {
namespace {

constexpr int FormClassHelp = 5115, DuplicateMemberHelp = 5145;
// A bare inherited calls the ancestor's method of the same name, so a handler added to a form with
// an ancestor form still runs the ancestor's handler first.
constexpr std::string_view InheritedBody = "\r\nbegin\r\n  inherited;\r\n\r\nend;\r\n\r\n";

}  // namespace

// The form's name comes without the leading T of its class, which FindFormClass puts before it.
TPascalFormUpdater::TPascalFormUpdater(Ref<TPascalClassManager> classManager, std::string_view formName)
    : TPascalCodeUpdater(classManager), FClassManager(classManager), FFormName(formName) {}

// Null when the module is not a form module, a case the callers test for.
Ref<IFormModule> TPascalFormUpdater::FormModule() const {
    return Supports<IFormModule>(FClassManager->Module());
}

Ref<IForm> TPascalFormUpdater::Form() const {
    return FormModule() ? FormModule()->GetForm() : nullptr;
}

Ref<IForm> TPascalFormUpdater::GetAncestorForm() {
    return Form() ? Form()->GetAncestorForm() : nullptr;
}

/// While the form is being renamed, the source may have either name.
TClassSymbol* TPascalFormUpdater::FindFormClass() const {
    // With FFormName Main and a rename to Setup under way, TMain is tried first, then TSetup,
    // which RenameForm has put in NewFormClassName. Null when neither is declared.
    const auto& classes = FClassManager->ClassSymbols();
    TClassSymbol* found = classes.FindSymbol("T" + FFormName);
    return found ? found : classes.FindSymbol(FClassManager->NewFormClassName);
}

// Validate throws when the class is missing, so the pointer is not null here. The reference
// belongs to the current parse and must not be kept across a later one.
TClassSymbol& TPascalFormUpdater::FormClass() {
    Validate();
    return *FindFormClass();
}

// Stricter than Validate: an error at any position in the form's class makes this false, while
// Validate lets one pass that lies beyond the first section.
bool TPascalFormUpdater::SourceIsValid() {
    return TPascalCodeUpdater::SourceIsValid() && FindFormClass() && FindFormClass()->ErrorPos == 0;
}

void TPascalFormUpdater::Validate() {
    TPascalCodeUpdater::Validate();
    const TClassSymbol* form = FindFormClass();
    // An error tied to a class is let pass when the form's class was found; whether that class can
    // still be edited is decided below.
    if (FClassManager->HasError() && (!FClassManager->ErrorClass() || !form))
        RaiseParseError(FClassManager->ErrorPos(), FClassManager->ErrorMessage());
    if (!form)
        throw EModuleError(Format("Error in module %s: Declaration of class %s is missing or incorrect",
                                  GetModuleName(), GetFormClassName()),
                           FormClassHelp);
    // An error further down the class does not hinder edits of its first section, if the places
    // for new fields and methods there are known. With FirstDirectivePos at 400, an error at 520
    // is let pass and one at 380 is raised.
    const bool ownSectionIsWhole = form->MethodPos[TAccess::Default] != 0 && form->FieldPos[TAccess::Default] != 0 &&
                                   form->FirstDirectivePos != 0 && form->ErrorPos >= form->FirstDirectivePos;
    if (form->ErrorPos != 0 && !ownSectionIsWhole)
        RaiseParseError(form->ErrorPos, form->ErrorMessage);
}

void TPascalFormUpdater::RaiseParseError(int position, std::string_view message) {
    // The message may be a view of text held by a symbol that a new parse replaces, so the
    // exception is built before the source is shown.
    const EParseError error(message, position);  // Showing the source may start a new parse.
    FSource->ShowSource(position);
    throw error;
}

void TPascalFormUpdater::ValidateFormEdit() {
    if (!AllowFormEdits)
        throw EModuleError("Operation not supported on pascal forms");
    // After nothing but added fields the check is skipped, since it would cost a parse for each
    // component placed on the form.
    if (!OnlyFieldsAdded())
        Validate();
}

// Names are compared without regard to case, so a change of case alone would find the member
// itself as its own duplicate. Callers that rename skip this check then.
void TPascalFormUpdater::ValidateName(std::string_view name) {
    ValidateIdent(name);
    if (IsMember(name))
        throw EModuleError(Format("A field or method named %s already exists", name), DuplicateMemberHelp);
}

// The form

bool TPascalFormUpdater::ClassHasGlobalVar(std::string_view formName) {
    Validate();
    const auto& classes = FClassManager->ClassSymbols();
    // The name may come with or without the T: Main finds TMain at once, while TMain is first
    // sought as TTMain and then as it stands.
    const TClassSymbol* found = classes.FindSymbol(Concat({"T", formName}));
    found = found ? found : classes.FindSymbol(formName);
    return found && found->HasGlobalVar;
}

TStrings TPascalFormUpdater::GetImportedForms() {
    Validate();
    // The local reference keeps the project alive while both calls below use its raw pointer,
    // which is null without a form module.
    const auto project = FormModule() ? FormModule()->GetActiveOwnerProject() : nullptr;
    TStrings forms = IterateUsesForms(FClassManager->Imports.Symbols, project.Get());
    std::ranges::copy(IterateUsesForms(FClassManager->Uses.Symbols, project.Get()), std::back_inserter(forms));
    return forms;
}

void TPascalFormUpdater::SetAncestorClassName(std::string_view name) {
    // Position 0 means that the class names no ancestor, and nothing is written. Otherwise just
    // the old name is replaced: TForm at 120 covers 120 to 125.
    if (const TClassSymbol& form = FormClass(); form.AncestorPos != 0)
        Edit([&] { Replace(form.AncestorPos, form.AncestorPos + static_cast<int>(form.Ancestor.size()), name); });
}

void TPascalFormUpdater::RenameForm(std::string_view newName) {
    if (newName == FFormName)
        return;
    // Both names are set for the length of this method only and get their former values back on
    // leaving, also by an exception.
    const TScopedValue newClass(FClassManager->NewFormClassName, Concat({"T", newName}));
    const TScopedValue oldClass(FClassManager->OldFormClassName, GetFormClassName());
    Modified();  // Only a parse that knows of the rename finds the form's variable.
    Validate();
    ValidateIdent(newName);
    ValidateIdent(FClassManager->NewFormClassName);
    // The text is edited here only if the module has not carried out the rename itself.
    if (!FormModule() || !FormModule()->RenameRoot(newName)) {
        TClassSymbol& form = FormClass();
        Edit([&] {
            TClassEditor(*this, form).UpdateClassNames(newName, true);
            // The old name's position may already be among the class name positions just updated;
            // replacing it again would edit the same text twice.
            if (form.OldNamePosition != 0 && std::ranges::count(form.ClassNamePositions, form.OldNamePosition) == 0)
                Replace(form.OldNamePosition, form.OldNamePosition + static_cast<int>(FFormName.size()), newName);
        });
    }
    // Set last: until here the class is looked up by its old name, and a rename that throws leaves
    // that name in force.
    FFormName = newName;
}

// Fields

std::vector<TFieldSymbol*> TPascalFormUpdater::GetFields() {
    // The pointers lead into the tables of the current parse and are stale after the next one.
    std::vector<TFieldSymbol*> fields;
    for (TFieldSymbol& field : FormClass().Fields.Symbols())
        fields.push_back(&field);
    return fields;
}

std::string TPascalFormUpdater::GetFieldType(std::string_view name) {
    const TFieldSymbol* field = FindField(name);
    return field ? field->GetTypeIdent() : "";
}

void TPascalFormUpdater::SetFieldType(const TFieldSymbol& field, std::string_view typeName) {
    // The symbol may be of an earlier parse, whose positions no longer hold.
    const std::string name = field.GetIdent();
    // A field that has since gone from the class is left alone.
    if (const TFieldSymbol* current = FindField(name))
        Edit([&] { RedeclareField(*this, *current, name, typeName); });
}

void TPascalFormUpdater::RenameComponent(ICompInfo& component, std::string_view oldName, std::string_view newName,
                                         bool restored) {
    if (oldName == newName)
        return;
    // A component without an old name is new to the class and has no handlers to follow a rename.
    if (oldName.empty())
        return AddField(newName, component.GetClassName());
    if (const TFieldSymbol* field = FindField(oldName)) {
        // Button1 to button1 is not checked, as the name would clash with the field itself.
        if (!newName.empty() && !SameText(oldName, newName))
            ValidateName(newName);
        Edit([&] { RedeclareField(*this, *field, newName, component.GetClassName()); });
    }
    // Runs also when no field was found, so the handlers follow the component even if its
    // declaration is gone.
    if (!newName.empty())
        RenameComponentMethods(component, oldName, newName, restored);
}

void TPascalFormUpdater::RestoreComponent(ICompInfo& component, std::string_view name, std::string_view previous) {
    ValidateName(name);
    TClassSymbol& form = FormClass();
    // A component's field may stand in the class's first section or under an explicit published.
    const auto published = [](const TFieldSymbol* field) {
        // Fields of other sections do not count, so a restored component never lands in a private
        // or public one.
        return field && field->FieldDecl &&
               (field->GetAccess() == TAccess::Default || field->GetAccess() == TAccess::Published);
    };
    int position = 0;
    if (!previous.empty()) {
        // The new field goes after the whole declaration of the previous one, not just after its
        // name.
        if (const TFieldSymbol* field = form.Fields.FindSymbol(previous); published(field))
            position = field->FieldDecl->LastPos;
    } else {
        // With no previous field the new one goes before the first, found as the lowest position:
        // of 310, 290 and 350 it is 290.
        for (const TFieldSymbol& field : form.Fields.Symbols())
            if (published(&field) && (position == 0 || field.GetFirstPos() < position))
                position = field.GetFirstPos();
    }
    // The neighbour is gone or no field qualifies, so the field is added as a new one would be.
    if (position == 0)
        return AddField(name, component.GetClassName());
    Edit([&] { Add(position, FieldDeclaration(name, component.GetClassName())); });
    // The fields added since the last parse no longer end where the next one goes.
    FAdded.reset();
}

void TPascalFormUpdater::AddField(std::string_view name, std::string_view typeName) {
    ValidateIdent(name);
    int position = 0;
    if (OnlyFieldsAdded()) {
        // The tables of the last parse still hold every member declared before the fields added since.
        const TClassSymbol& form = *FindFormClass();
        // Fields added since the last parse are missing from its tables, so their names are
        // checked in FAdded as well.
        if (form.Fields.FindSymbol(name) || form.Methods.FindSymbol(name) || IndexText(name, FAdded->Names) >= 0)
            throw EModuleError(Format("A field or method named %s already exists", name), DuplicateMemberHelp);
        position = FAdded->NextPos;
        Edit([&] { Add(position, FieldDeclaration(name, typeName)); });
    } else {
        ValidateName(name);
        TClassSymbol& form = FormClass();
        // Read before the edit, which makes the symbol's positions stale.
        position = form.FieldPos[TAccess::Default];
        Edit([&] { TClassEditor(*this, form).InsertField(TAccess::Default, name, typeName); });
        // NoteFieldAdded fills FAdded without testing it, so it has to exist by now.
        FAdded = TAddedFields{};
    }
    NoteFieldAdded(name, position, FieldDeclaration(name, typeName));
}

bool TPascalFormUpdater::OnlyFieldsAdded() {
    if (!FAdded)
        return false;
    // Once the unit is parsed again the tables hold the added fields, and the record has served
    // its purpose.
    bool unchanged = !FClassManager->IsParsed() && FindFormClass();
    try {
        // A reader of the editor's text answers no more once any text of the editor has changed. Of a source that
        // cannot tell, the class manager was told of each change.
        unchanged = unchanged && (FAdded->Size ? FAdded->Reader->TextSize() == FAdded->Size
                                               : FClassManager->Changes() == FAdded->Changes);
    } catch (const EAbort&) {
        unchanged = false;
    }
    // Asking also clears a record that no longer holds, so a later call cannot take it up again.
    if (!unchanged)
        FAdded.reset();
    return unchanged;
}

void TPascalFormUpdater::NoteFieldAdded(std::string_view name, int position, std::string_view declaration) {
    // The line breaks of the declaration became the text's own: the next field goes after it as the text has it.
    const auto reader = FSource->GetReader();
    // Reads back what now stands at the position. If a declaration of 24 characters ending in \r\n
    // was stored with a bare line feed, 23 of them match, and from position 500 the next field
    // goes to 523.
    std::string written = reader->GetText(position, static_cast<int>(declaration.size()));
    int length = 0;
    if (written == declaration)
        length = static_cast<int>(declaration.size());
    else if (const std::string lineFeeds = ReplaceStr(declaration, "\r\n", "\n"); written.starts_with(lineFeeds))
        length = static_cast<int>(lineFeeds.size());
    // The text was laid out differently, so the end of the field is unknown and the next field has
    // to go by a parse.
    if (length == 0) {
        FAdded.reset();
        return;
    }
    FAdded->Names.emplace_back(name);
    FAdded->NextPos = position + length;
    // Count, reader and size are taken after the field's own edit, so that only later changes make
    // the record invalid.
    FAdded->Changes = FClassManager->Changes();
    FAdded->Reader = reader;
    FAdded->Size = reader->TextSize();
}

void TPascalFormUpdater::RenameComponentMethods(ICompInfo& component, std::string_view oldName,
                                                std::string_view newName, bool restored) {
    for (const auto& [eventName, handlerName] : component.GetEvents()) {
        // OnClick gives Click, so a rename of Button1 to OkButton turns Button1Click into
        // OkButtonClick. An event without On keeps its whole name.
        const std::string suffix = eventName.substr(StartsText(eventName, "On") ? 2 : 0);
        const std::string previous = Concat({oldName, suffix}), renamed = Concat({newName, suffix});
        if (!restored) {
            // A handler with a name of its own is left alone, as is one whose new name another
            // member already has.
            if (SameText(handlerName, previous) && (SameText(renamed, handlerName) || !IsMember(renamed)))
                RenameMethod(handlerName, renamed);
        }
        // A rename taken back or made again gives the component its events as they were, which name the handler
        // that followed the rename as it was then: the handler comes back to that name. One that an event names
        // by the component's name before the restore was left by the rename and stays.
        else if (SameText(handlerName, renamed) && !SameText(previous, renamed) && FindMethod(previous) &&
                 !IsMember(renamed)) {
            // Taking back Button1 to OkButton, the event already says Button1Click while the
            // source still has OkButtonClick, which is renamed here to match.
            RenameMethod(previous, renamed);
        }
    }
}

// Methods

bool TPascalFormUpdater::MethodExists(std::string_view name) {
    // A handler that only the ancestor form has counts as well.
    return FindMethod(name) || (GetAncestorForm() && GetAncestorForm()->MethodExists(name));
}

std::string TPascalFormUpdater::GetMethod(std::string_view name) {
    return GetMethodText(*FSource, FindMethod(name));
}

TStrings TPascalFormUpdater::GetMethods(IEventInfo& event) {
    return GetFormMethods(FormClass().Methods, GetAncestorForm().Get(), event);
}

void TPascalFormUpdater::ShowMethod(std::string_view name) {
    const TMethodSymbol* method = FindMethod(name);
    if (!method)
        return;
    const int position = method->SourcePos();
    // On the empty line of a new body the caret stands where the first statement goes.
    const bool empty = StartsBlankLine(*FSource->GetReader(), position);
    const int columns = empty ? static_cast<int>(FSource->Indent(1).size()) : 0;
    FSource->ShowTextIndented(method->Signature().CodePos, position, columns);
}

void TPascalFormUpdater::InsertMethod(std::string_view name, IEventInfo& event) {
    // Checked before the edit starts, so a bad or taken name leaves the text untouched.
    ValidateName(name);
    const std::string_view body = GetAncestorForm() ? InheritedBody : EmptyBody;
    Edit([&] {
        TClassEditor(*this, FormClass()).DoInsertMethod(TAccess::Default, name, EventInfoToTypeData(event), body);
    });
}

void TPascalFormUpdater::InsertCall(std::string_view handlerName, std::string_view componentName,
                                    std::string_view methodName, IEventInfo& event) {
    constexpr int Column = 4, Indent = 2;
    const TMethodSymbol* handler = FindMethod(handlerName);
    const TMethodSignature* signature = handler ? handler->FindSignature(EventInfoToTypeData(event)) : nullptr;
    // Nothing is inserted unless an overload fits the event, has a body and the component has a
    // field in the class.
    if (!signature || signature->BeginPos == 0 || !FindField(componentName))
        return;
    // The call passes on the handler's own parameters by name, so the called method has to accept
    // the same ones.
    const std::string arguments = WriteParamList(signature->TypeData.Params, TParamText::NamesOnly);
    Edit([&] {
        Add(signature->BeginPos,
            FormatText(Format("  %s.%s%s;\r\n", componentName, methodName, arguments), Column, Indent));
    });
}

TStrings TPascalFormUpdater::AddMethods(std::string_view text, TStringList& replacements) {
    TStrings added;
    Edit([&] { added = TClassEditor(*this, FormClass()).AddMethods(FFormName, TAccess::Default, text, replacements); });
    return added;
}

void TPascalFormUpdater::RenameMethod(std::string_view oldName, std::string_view newName) {
    const TMethodSymbol* method = oldName == newName ? nullptr : FindMethod(oldName);
    if (!method)
        return;
    // A change of case alone skips the check, which would find the method itself.
    if (!SameText(oldName, newName))
        ValidateName(newName);
    Edit([&] { RenameMethodSymbol(*this, *method, newName); });
    // The form follows only after the source edit has succeeded; if that throws, its events keep
    // the old name.
    if (const auto form = Form())
        form->RenameMethod(oldName, newName);
}

void TPascalFormUpdater::RemoveEmptyMethods() {
    const TClassSymbol& form = FormClass();
    // All deletions share one Edit block because their positions come from one parse.
    Edit([&] {
        for (const TMethodSymbol& method : form.Methods.Symbols()) {
            const TMethodSignature& signature = method.Signature();
            // Only handlers in the class's first section are removed; an empty method under an
            // explicit visibility, or one without a complete implementation, stays.
            if (signature.Access == TAccess::Default && signature.Empty && signature.IsImplementationComplete()) {
                // Declaration and body go together, as either one left alone would keep the unit
                // from compiling.
                Delete(signature.HeaderPos, signature.HeaderEnd);
                Delete(signature.CodePos, signature.CodeEnd);
            }
        }
    });
}

}  // namespace pellam
