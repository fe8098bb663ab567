/*
 * Reads and edits what the main source holds besides its file lists: the module name, single
 * directives and the Application statements. A setter compares the wanted value with the parsed
 * layout and leaves the source alone when they agree. Otherwise it queues replacements within
 * EditSource at positions taken from that layout, which hold only for the text it was parsed from.
 * The start-up forms take another path: they are changed in a pending list, which Update then
 * writes.
 */
#include "base/Format.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "tavrin/projects/code/UpdaterLists.h"
#include "tavrin/projects/documents/ModuleEvents.h"

/// The header, the single directives and the Application statements.
namespace pellam {
namespace {

constexpr int CreateFormHelp = 5110;

[[noreturn]] void NoMainBlock() {
    throw EModuleError(Format("Call to Application%sCreateForm is missing or incorrect", "."), CreateFormHelp);
}

// Steps over at most the given number of line breaks from the position, counting CRLF as two
// characters and a lone LF as one. Other text adds 0. Before "\r\n\r\nbegin" with a limit of 2 it
// moves on by 4, before "\nbegin" by 1.
int AfterLineBreaks(std::string_view text, int position, int atMost) {
    for (; atMost > 0; --atMost)
        position += text.substr(position).starts_with(CRLF) ? 2 : text.substr(position).starts_with('\n');
    return position;
}

}  // namespace

void TPascalProjectUpdater::SetModuleName(std::string_view name) {
    if (!IsValid())
        return;
    const TModuleHeader header = FProjectMgr->Header();
    // A header without a name has nothing to replace. The comparison is exact, so a change of case
    // alone is still written.
    if (header.NameLen == 0 || header.Name == name)
        return;
    ValidateModuleName(name);
    // The file may have its new name already, which is no clash.
    if (FProjectMgr->UsesUnit(name) || FProjectMgr->FormExists(name))
        ValidateName(name);
    EditSource([&] { Replace(header.NamePos, header.NamePos + header.NameLen, name); });
}

TModuleTarget TPascalProjectUpdater::GetModuleTarget() {
    // Until the project has its options, such as while they are being made, its header answers: a parse then
    // would read the source's directives and resource file into nothing, and count as read all the same.
    const bool parse = FProjectMgr->Options() || FProjectMgr->IsParsed();
    // When the full parse is skipped or finds the source invalid, the header alone is still tried,
    // so the target can be known for a source that does not parse as a whole.
    return (parse && IsValid()) || FProjectMgr->ParseHeader() ? FProjectMgr->ModuleTarget() : TModuleTarget::Unknown;
}

int TPascalProjectUpdater::PlaceAfterUses() {
    // The end of a malformed clause is no place to insert at, so callers get an exception before
    // they have queued anything there.
    if (Layout().Uses.Malformed)
        throw EModuleError("USES clause is missing or incorrect");
    return Layout().Uses.Span.End;
}

void TPascalProjectUpdater::ReflectCompilerOptions() {
    const auto options = FProjectMgr->Options();
    if (!options)
        return;
    // The options are read before IsLibrary, because its parse may overwrite them with what the
    // source says. Read afterwards, the user's change would be lost.
    const TDirectiveOptions wanted = options->GetDirectiveOptions();
    if (!IsLibrary())
        return;
    FProjectMgr->StoreOptions(wanted);  // That parse may have put the source's values back.
    const TProjectLayout& layout = Layout();
    // New directives go after the resource directive, else after the extension directive, else
    // after the uses clause. The place counts only when the source has none of them yet, since
    // Rewrite otherwise works where they stand.
    const TTextSpan anchor = layout.Res.Empty() ? layout.AppExt : layout.Res;
    const int place = anchor.Empty() ? PlaceAfterUses() : SkipBlanksFrom(layout.Text, anchor.End);
    EditSource([&] { layout.LibraryNames.Rewrite(*this, layout.Text, LibraryDirectives(wanted), place); });
}

TAppInfo TPascalProjectUpdater::GetAppInfo() {
    const TProjectLayout& layout = Layout();
    return {layout.AppTitle.Value, layout.AppHelpFile.Value, layout.AppFileExt, GetCreateFormList()};
}

void TPascalProjectUpdater::SetAppInfo(const TAppInfo& info) {
    const TProjectLayout& layout = Layout();
    if (info.Title != layout.AppTitle.Value || info.HelpFile != layout.AppHelpFile.Value) {
        // Both statements are queued in one edit, as both spans refer to the same parsed text. An
        // edit of the first alone would move the second.
        EditSource([&] {
            // Queued as any other addition: where both are new, they stand in the order of their texts.
            QueueAssignment("Title", layout.AppTitle, info.Title);
            QueueAssignment("HelpFile", layout.AppHelpFile, info.HelpFile);
        });
    }
    // Without a list the start-up forms stay as they are, while an empty list removes them all.
    if (info.CreateForms)
        SetCreateFormList(*info.CreateForms);
    SetAppFileExt(info.TargetExtension);
}

void TPascalProjectUpdater::QueueAssignment(std::string_view property, const TAppAssignment& assignment,
                                            std::string_view value) {
    if (value == assignment.Value)
        return;
    if (!assignment.Span)
        NoMainBlock();
    // The text ends with a line break and two blanks, so that the statement after it starts on its
    // own indented line.
    Replace(assignment.Span->Start, assignment.Span->End,
            Format("Application.%s := %s;\r\n  ", property, StringToLiteral(value)));
}

void TPascalProjectUpdater::SetAppFileExt(std::string_view extension) {
    const TProjectLayout& layout = Layout();
    if (SameText(extension, layout.AppFileExt))
        return;
    // A "}" would end the directive early, and a line break would split it.
    if (extension.find_first_of("}\r\n") != extension.npos)
        throw EModuleError(Format("'%s' is not a valid file extension", extension));
    EditSource([&] {
        if (layout.AppExt.Empty())
            Add(PlaceAfterUses(), Format("{$E %s}\r\n\r\n", extension));
        else if (extension.empty())
            Delete(layout.AppExt.Start, AfterLineBreaks(layout.Text, layout.AppExt.End, 2));
        else
            Replace(layout.AppExt.Start, layout.AppExt.End, Format("{$E %s}", extension));
    });
}

// The forms that are created at start-up

std::vector<TCreatedForm>& TPascalProjectUpdater::CreatedForms() {
    // The first access copies the parsed list. From then on changes go to the copy, and the
    // getters answer from it until it is dropped.
    if (!FPendingForms)
        FPendingForms = Layout().CreateForms;
    return *FPendingForms;
}

void TPascalProjectUpdater::QueueCreateForms() {
    const TProjectLayout& layout = FProjectMgr->Layout();
    if (!FPendingForms || *FPendingForms == layout.CreateForms || !layout.CreateFormsSpan)
        return;
    std::string statements;
    // The pair holds the variable first, but the call names the class first: Form1 of class TForm1
    // becomes "Application.CreateForm(TForm1, Form1);".
    for (const auto& [variable, className] : *FPendingForms)
        statements += Format("Application.CreateForm(%s, %s);\r\n  ", className, variable);
    Replace(layout.CreateFormsSpan->Start, layout.CreateFormsSpan->End, statements);
}

TStrings TPascalProjectUpdater::GetCreateFormList() {
    TStrings names;
    for (const TCreatedForm& form : FPendingForms ? *FPendingForms : Layout().CreateForms)
        names.push_back(form.Variable);
    return names;
}

void TPascalProjectUpdater::SetCreateFormList(const TStrings& formNames) {
    // Order counts in this comparison, so moving a form to the front is a change.
    if (formNames == GetCreateFormList())
        return;
    // Checked before the pending list is touched, so the exception leaves that list unchanged.
    if (!Layout().CreateFormsSpan)
        NoMainBlock();
    const auto old = std::exchange(CreatedForms(), {});
    for (const auto& name : formNames) {
        // A form already listed keeps its class, even an unusual one. A new name gets the class by
        // convention: Form2 becomes TForm2.
        const auto known = std::ranges::find_if(old, [&](const auto& form) { return SameText(form.Variable, name); });
        CreatedForms().push_back({name, known == old.end() ? "T" + name : known->ClassName});
    }
    Update();
}

void TPascalProjectUpdater::RemoveFromCreateList(std::string_view formName) {
    TStrings names = GetCreateFormList();
    std::erase_if(names, [&](const auto& name) { return SameText(name, formName); });
    SetCreateFormList(names);
}

std::string TPascalProjectUpdater::GetMainFormName() {
    const std::string name =
        GetMainFormNameImpl(GetCreateFormList(), std::bind_front(&TPascalProjectUpdater::FindUsesEntry, this));
    // Without a main form among the created ones, the answer is the type named in the
    // Application.Run statement.
    return name.empty() ? Layout().AppWinFormType : name;
}

void TPascalProjectUpdater::SetMainFormName(std::string_view formName) {
    TStrings names = GetCreateFormList();
    const TProjectLayout& layout = Layout();
    // Index 0 means that the form is the main one already, so only a later place calls for a move.
    if (const int index = IndexText(formName, names); index > 0) {
        // Moves the one name to the front and keeps the order of the others: A, B, C with index 2
        // becomes C, A, B.
        std::rotate(names.begin(), names.begin() + index, names.begin() + index + 1);
        SetCreateFormList(names);
    } else if (!layout.AppWinFormRun.Empty() && !SameText(layout.AppWinFormType, formName)) {
        EditSource([&] {
            Replace(layout.AppWinFormRun.Start, layout.AppWinFormRun.End,
                    Format("Application.Run(%s.Create);", formName));
        });
    }
}

// The type library

void TPascalProjectUpdater::AddTypeLibrary(std::string_view) {
    // The directive names the library by a wildcard, so the file name is not needed. It goes
    // before the resource directive if there is one.
    if (const TProjectLayout& layout = Layout(); layout.TypeLibrary.Empty())
        EditSource([&] { Add(layout.Res.Empty() ? PlaceAfterUses() : layout.Res.Start, "{$R *.TLB}\r\n\r\n"); });
}

void TPascalProjectUpdater::MarkTypeLibraryAsCorba() {
    if (const TProjectLayout& layout = Layout(); !layout.TypeLibrary.Empty() && !layout.IsTLBCorba)
        EditSource([&] { Add(layout.TypeLibrary.End, " {CORBA}"); });
}

void TPascalProjectUpdater::RemoveTypeLibraryRef() {
    if (const TProjectLayout& layout = Layout(); !layout.TypeLibrary.Empty())
        EditSource([&] { Delete(layout.TypeLibrary.Start, layout.TypeLibrary.End); });
}

}  // namespace pellam
