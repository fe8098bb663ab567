/*
 * Adds fields, methods, properties and used units to a unit and renames its classes and members,
 * all by editing the source text. An operation on a class or its members starts at FindClass,
 * which validates the parse, and then checks the names and queues its edits, which are committed
 * together. A check that throws before the commit leaves the text as it was. A null class stands
 * for the unit itself, whose globals and procedures then take the place of fields and methods.
 * When the class belongs to a form, the form takes part in the rename or carries it out.
 */
#include "pellam/source-model/updaters/UnitUpdater.h"

#include "base/Format.h"
#include "pellam/source-model/parsing/Headings.h"
#include "pellam/source-model/parsing/MethodText.h"
#include "pellam/source-model/parsing/Routines.h"
#include "pellam/source-model/updaters/ClassEditor.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleIntf.h"

namespace pellam {
namespace {

/// Stands on the first symbol of a line of source.
struct TDeclarationScanner : TPascalScanner {
    explicit TDeclarationScanner(std::string_view text) {
        StartScannerString(std::string(text));
        TokenToSymbol();
    }
};

// Fields, methods and properties share one scope in a Pascal class, so a name that one kind has
// taken is taken for the others too.
bool HasMember(const TClassSymbol& symbol, std::string_view name) {
    return symbol.Fields.Contains(name) || symbol.Methods.Contains(name) || symbol.Properties.Contains(name);
}

/// What follows a property's name, as it is to be written.
std::string ReadPropertySpecification(TPascalScanner& scanner) {
    // The text is put together anew from the parts read, not copied, so the spacing of the input
    // does not matter.
    std::string text;
    if (scanner.Token() == '[') {
        const auto params = ParseParamList(scanner, ']');
        if (!params)
            scanner.Expected(']');
        text = WriteParamList(*params, TParamText::Declarations, '[', ']');
        scanner.NextSymbol();
    }
    scanner.Expect(':');
    text += ": " + scanner.ExpectTypeIdent();
    std::string reader, writer;
    // The two may come in either order but are written as read, then write: `write FSize read
    // GetSize` becomes `read GetSize write FSize`.
    while (scanner.AtWord("read") || scanner.AtWord("write")) {
        std::string& accessor = scanner.AtWord("read") ? reader : writer;
        scanner.NextSymbol();
        accessor = scanner.ExpectIdent();
    }
    // The semicolon may be missing at the end of the text, and the result has one either way. Any
    // other word here, such as `stored`, is refused.
    if (scanner.Token() != tk::EndOfFile)
        scanner.Expect(';');
    return Concat({text, reader.empty() ? "" : " read ", reader, writer.empty() ? "" : " write ", writer, ";"});
}

}  // namespace

// Null comes back only for an empty name, and means the unit's own scope; a name that is not found
// throws. The symbol belongs to the current parse, so do not use it after an Edit.
TClassSymbol* TUnitUpdater::FindClass(std::string_view className) {
    Validate();
    TClassSymbol* found = className.empty() ? nullptr : FUnitManager->FindClass(className);
    if (!found && !className.empty())
        throw EModuleError(Format("Class %s not found in unit %s", className, GetModuleName()));
    return found;
}

// The owner decides both where to look and whether the error speaks of a field or a variable.
const TFieldSymbol& TUnitUpdater::FindField(const TClassSymbol* owner, std::string_view name) {
    if (const TFieldSymbol* found = (owner ? owner->Fields : Unit().Globals).FindSymbol(name))
        return *found;
    throw EModuleError(owner ? Format("Field %s not found in class %s", name, owner->FullName())
                             : Format("Variable %s not found in unit %s", name, GetModuleName()));
}

const TMethodSymbol& TUnitUpdater::FindMethod(const TClassSymbol* owner, std::string_view name) {
    if (const TMethodSymbol* found = (owner ? owner->Methods : Unit().Procedures).FindSymbol(name))
        return *found;
    throw EModuleError(owner ? Format("Method %s not found in class %s", name, owner->FullName())
                             : Format("Procedure %s not found in unit %s", name, GetModuleName()));
}

// Both positions must be known although one is returned: NewMethod adds a heading here and then a
// body at StatementPos, and must not write the first without the second.
int TUnitUpdater::DeclPos() const {
    if (Unit().DeclPos == 0 || Unit().StatementPos == 0)
        throw EModuleError(Format("%s has no interface section to add to", FUnitManager->FindModuleName()));
    return Unit().DeclPos;
}

// Gives the form only for the form's own class: `Form1` matches `TForm1` in any case. Another
// class in the same unit gets null, as does the unit's scope.
Ref<IForm> TUnitUpdater::GetForm(const TClassSymbol* symbol) const {
    const auto module = Supports<IFormModule>(FUnitManager->Module());
    const auto form = module && symbol ? module->GetForm() : nullptr;
    return form && SameText("T" + form->GetName(), symbol->FullName()) ? form : nullptr;
}

// Adding

std::string TUnitUpdater::NewItem(std::string_view className, std::string_view item, TAccess access) {
    // Looks only at the leading words to choose a method, which then scans the whole item again
    // from its start.
    TDeclarationScanner scanner(item);
    if (scanner.Token() == tk::Property)
        return NewProperty(className, item, access);
    // Accept steps over `class`, so the test below sees the word after it. Only a procedure or
    // function may follow.
    if (scanner.Accept(tk::Class) && !TTokenSet{tk::Procedure, tk::Function}.Has(scanner.Token()))
        scanner.Expected(tk::Procedure);
    if (TTokenSet{tk::Procedure, tk::Function, tk::Constructor, tk::Destructor}.Has(scanner.Token()))
        return NewMethod(className, item, access);
    // Anything that starts with none of these keywords is read as a field, and NewField throws if
    // it is not one.
    return NewField(className, item, access);
}

std::string TUnitUpdater::NewField(std::string_view className, std::string_view fieldDecl, TAccess access) {
    TClassSymbol* owner = FindClass(className);
    TDeclarationScanner scanner(fieldDecl);
    const std::string name = scanner.ExpectIdent();
    scanner.Expect(':');
    const std::string type = scanner.ExpectType();
    if (owner && owner->Fields.Contains(name))
        throw EModuleError(Format("Field %s already exists in class %s", name, owner->FullName()));
    if (!owner && Unit().Globals.Contains(name))
        throw EModuleError(Format("Variable %s already exists in unit %s", name, GetModuleName()));
    Edit([&] {
        if (owner)
            return TClassEditor(*this, *owner).InsertField(access, name, type);
        // When the declarations already end in a variable section, the new line simply joins it;
        // otherwise it brings a `var` of its own. The access plays no part for a global.
        Add(DeclPos(),
            Format("%s\r\n  %s: %s;", Unit().LastSection == TLastSection::Variable ? "" : "\r\n\r\nvar", name, type));
    });
    return name;
}

std::string TUnitUpdater::NewMethod(std::string_view className, std::string_view methodDecl, TAccess access) {
    TClassSymbol* owner = FindClass(className);
    TDeclarationScanner scanner(methodDecl);
    const TMethodKind kind = ReadMethodKind(scanner);
    const std::string name = scanner.ExpectIdent();
    const auto heading = ParseMethodHeading(scanner, kind, THeadingOption::AllowEnd);
    // A heading that cannot be read gives an empty name and no edit, so the caller has to look at
    // the result.
    if (!heading)
        return {};
    Edit([&] {
        if (owner)
            return TClassEditor(*this, *owner).DoInsertMethod(access, name, heading->Method, EmptyBody);
        // A routine of the unit is written twice: with its directives in the interface, and
        // without them above the empty body.
        const auto text = [&](TUseDirectives directives) {
            return FormatText(
                Concat({MethodPrefix(heading->Method), " ", name, MethodHeader(heading->Method, directives)}), 0, 2);
        };
        Add(DeclPos(),
            (Unit().LastSection == TLastSection::Procedure ? "\r\n" : "\r\n\r\n") + text(TUseDirectives::Yes));
        // StatementPos is not 0 here, as DeclPos has thrown otherwise.
        Add(Unit().StatementPos, text(TUseDirectives::No).append(EmptyBody));
    });
    return name;
}

std::string TUnitUpdater::NewProperty(std::string_view className, std::string_view propertyDecl, TAccess access) {
    TClassSymbol* owner = FindClass(className);
    if (!owner)
        throw EModuleError("Property is only allowed in a class");
    TDeclarationScanner scanner(propertyDecl);
    scanner.Expect(tk::Property);
    const std::string name = scanner.ExpectIdent();
    // The whole declaration is read before Edit, so a malformed one never gets as far as queueing.
    const std::string declaration = Concat({"\r\n    property ", name, ReadPropertySpecification(scanner)});
    if (HasMember(*owner, name))
        throw EModuleError(Format("Property %s already exists in class %s", name, className));
    Edit([&] {
        TClassEditor(*this, *owner).EnsureSection(access);
        // MethodPos is read only after EnsureSection has seen to a section of this access, so keep
        // the order. The bars are taken out because this text does not pass through FormatText.
        Add(owner->MethodPos[access], ReplaceStr(declaration, "|", ""), TAddType::Second);
    });
    return name;
}

std::string TUnitUpdater::NewUses(std::string_view unitName) {
    Validate();
    ValidateModuleName(unitName);
    if (Unit().IntfUses.InsertPos == 0)
        throw EParseError("Location of INTERFACE uses section not found. Could not import unit.");
    // A unit that the clause already lists is not added again, and its name is returned all the
    // same.
    Edit([&] { DoEnsureUnitsUsed({std::string(unitName)}, Unit().IntfUses); });
    return std::string(unitName);
}

// Renaming

void TUnitUpdater::ValidateNameChange(std::string_view oldName, std::string_view newName, const TClassSymbol* owner) {
    // A change of case alone must skip the checks, or the name would clash with itself.
    if (SameText(oldName, newName))
        return;
    ValidateIdent(newName);
    if (owner && (HasMember(*owner, newName) || owner->Interfaces.Contains(newName)))
        throw EModuleError(Format("A symbol by name of \"%s\" already exists in class %s", newName, owner->FullName()));
}

// Replaces as many characters as the old name has, so that name must stand at the position, in
// whatever case.
void TUnitUpdater::ReplaceName(int position, std::string_view oldName, std::string_view newName) {
    Replace(position, position + static_cast<int>(oldName.size()), newName);
}

void TUnitUpdater::RenameField(std::string_view className, std::string_view name, std::string_view newName) {
    const TClassSymbol* owner = FindClass(className);
    ValidateNameChange(name, newName, owner);
    // The designer's rename of a component comes back through the form updater.
    if (const auto form = GetForm(owner); !form || !form->RenameComponent(name, newName))
        Edit([&] {
            // An unknown field throws here, before anything is committed.
            ReplaceName(FindField(owner, name).IdentPos, name, newName);
            // The properties that read, write or test the field keep naming it.
            if (owner)
                for (const auto& property : owner->Properties.Symbols())
                    for (const auto& [accessor, position] : {std::pair(property.ReadIdent, property.ReadPos),
                                                             {property.WriteIdent, property.WritePos},
                                                             {property.StoredIdent, property.StoredPos}})
                        if (position && SameText(accessor, name))
                            ReplaceName(position, accessor, newName);
        });
}

void TUnitUpdater::RenameMethod(std::string_view className, std::string_view name, std::string_view newName) {
    const TClassSymbol* owner = FindClass(className);
    ValidateNameChange(name, newName, owner);
    const TMethodSymbol& method = FindMethod(owner, name);
    // Asked for before the Edit, because GetForm reads the owner's name and the Edit outdates the
    // parse that the owner comes from.
    const auto form = GetForm(owner);
    if (!SameText(name, newName))
        Edit([&] { RenameMethodSymbol(*this, method, newName); });
    // Comes after the source, so a rename that throws in the Edit never reaches the form. A change
    // of case alone is passed on too, though the source is not edited for it.
    if (form)
        form->RenameMethod(name, newName);
}

void TUnitUpdater::RenameProperty(std::string_view className, std::string_view name, std::string_view newName) {
    // An exact comparison, so `size` to `Size` is still carried out.
    if (name == newName)
        return;
    const TClassSymbol* owner = FindClass(className);
    ValidateNameChange(name, newName, owner);
    const TPropertySymbol* property = owner ? owner->Properties.FindSymbol(name) : nullptr;
    if (!property)
        throw EModuleError(Format("Property %s not found in class %s", name, className));
    Edit([&] {
        ReplaceName(property->IdentPos, name, newName);
        TTextMap<std::string> renamed;  // One member may be both reader and writer.
        for (const auto& [accessor, position] : {std::pair(property->ReadIdent, property->ReadPos),
                                                 {property->WriteIdent, property->WritePos},
                                                 {property->StoredIdent, property->StoredPos}}) {
            // RenameAccessor also queues the rename of the member itself, so it may run only once
            // for each. With `read FSize write FSize` the second turn finds the entry, and just
            // the mention after `write` is replaced.
            if (!renamed.contains(accessor))
                renamed[accessor] = RenameAccessor(*owner, accessor, name, newName);
            // A missing accessor is an empty name that comes back empty, so its position is never
            // used.
            if (!SameText(renamed[accessor], accessor))
                ReplaceName(position, accessor, renamed[accessor]);
        }
    });
}

std::string TUnitUpdater::RenameAccessor(const TClassSymbol& owner, const std::string& accessor,
                                         std::string_view oldName, std::string_view newName) {
    // Only a name that is built on the property's own follows it. When `Size` becomes `Width`,
    // `FSize` becomes `FWidth` and `SetSize` becomes `SetWidth`, while `FCount` stays.
    if (accessor.size() <= oldName.size() || !EndsText(accessor, oldName) || SameText(oldName, newName))
        return accessor;
    // For `SetSize` and `Size` this keeps 7 - 4 = 3 characters, `Set`.
    const std::string prefix = accessor.substr(0, accessor.size() - oldName.size());
    const std::string renamed = Concat({prefix, newName});
    const bool isField = SameText(prefix, "F");
    if (!isField && IndexText(prefix, {"Set", "Get", "Stored", "IsStored", "get_", "set_"}) < 0)
        return accessor;
    // Throws if the class already has a member of the new name. This runs inside the caller's
    // Edit, which then drops all that was queued so far.
    ValidateNameChange(accessor, renamed, &owner);
    if (isField) {
        ReplaceName(FindField(&owner, accessor).IdentPos, accessor, renamed);
        RenameUsesInMethods(owner, accessor, renamed);
    } else
        RenameMethodSymbol(*this, FindMethod(&owner, accessor), renamed);
    return renamed;
}

void TUnitUpdater::RenameUsesInMethods(const TClassSymbol& owner, const std::string& name, std::string_view newName) {
    // The methods read and write the field by its name: left as it was, the unit would no longer compile. A name
    // of the same spelling outside them is another class's, or a routine's own.
    std::vector<std::pair<int, int>> bodies;
    for (const TMethodSymbol& method : owner.Methods.Symbols())
        for (const TMethodSignature& signature : method.Signatures())
            if (const int end = signature.ImplEnd ? signature.ImplEnd : signature.CodeEnd;
                signature.CodeHeaderEnd && end > signature.CodeHeaderEnd)
                bodies.emplace_back(signature.CodeHeaderEnd, end);
    // Without a body there is nothing to replace, and the scan of the whole source is spared.
    if (bodies.empty())
        return;
    TPascalScanner scanner;
    for (scanner.StartScanner(FSource); scanner.ScanFindSymbol(name); scanner.NextToken()) {
        const int at = scanner.GetTokenPos();
        // The end is not part of the body: in one from 100 to 180, a name at 100 is replaced and
        // one at 180 is not.
        if (std::ranges::any_of(bodies, [at](const auto& body) { return body.first <= at && at < body.second; }))
            ReplaceName(at, name, newName);
    }
}

void TUnitUpdater::RenameClass(std::string_view className, std::string_view newName) {
    if (className.empty() || newName.empty())
        return;
    TClassSymbol& symbol = *FindClass(className);
    ValidateIdent(newName);
    // The bool serves as an offset of 0 or 1: `TMain` gives the form the name `Main`, and `Main`
    // stays whole. The source is not edited here in this case.
    if (const auto form = GetForm(&symbol))
        return form->SetName(newName.substr(newName.starts_with('T')));
    // The parse noted only the declaration and the method headings.
    TPascalScanner scanner;
    // Adds the other mentions, such as the types of variables and parameters, so that they are
    // renamed too.
    for (scanner.StartScanner(FSource); scanner.ScanFindSymbol(symbol.GetIdent()); scanner.NextToken())
        symbol.AddNamePosition(scanner.GetTokenPos());
    // When both names start with `T`, that letter stays and only the rest is replaced: `TOld` to
    // `TNew` passes `New`. From `Old` to `TNew` the whole new name is passed.
    const bool keepsPrefix = symbol.GetIdent().starts_with('T') && newName.starts_with('T');
    Edit([&] { TClassEditor(*this, symbol).UpdateClassNames(newName.substr(keepsPrefix), keepsPrefix); });
}

}  // namespace pellam
