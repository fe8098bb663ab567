/*
 * Turns changes to a project's list of files into edits of its main source. A public operation
 * first has the source parsed, so that the list and layout match the text, then runs its checks,
 * changes the list in memory and calls Update. Update queues the directives, the clauses and the
 * CreateForm statements worked out from that list, and the result is parsed again. While
 * FUpdateCount is above zero, Update writes nothing and the list runs ahead of the source. The
 * package updater shares this path and queues its own directives and clauses.
 */
#include "pellam/source-model/project/ProjectUpdater.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "pellam/source-model/PasMgr.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/UpdaterLists.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/services/AppStrs.h"

/// The list of files, and the clauses and directives that follow from it.
namespace pellam {
namespace {

using enum TUsesFormType;

constexpr int UsesClauseHelp = 5105, DuplicateNameHelp = 5155;
// Entries of the kinds in NamedAfterFile take the file's name, extension included, as their module
// name, so AddModule and RenameModule don't hold that name against those of units and forms.
constexpr TUsesFormTypes UnitKinds{Form, DataModule, Unit}, NamedAfterFile{Rc, Custom};

// The name that an upgrade gives a required package. It is empty for other kinds of entry or
// without PackageUpgrade, and callers take empty as "keep the old name".
std::string NewPackageName(const TCustomFileEntry& entry) {
    return PackageUpgrade && KindOf(entry) == PackageImport ? PackageUpgrade->ReadString("Packages", entry.ModuleName())
                                                            : "";
}

}  // namespace

// Validates first, so the positions in the layout are those of the text as it stands.
// QueueFileList asks the manager directly instead, since Update has validated just before.
const TProjectLayout& TPascalProjectUpdater::Layout() {
    Validate();
    return FProjectMgr->Layout();
}

void TPascalProjectUpdater::Modified() {
    // In a batch the list is ahead of the source, and a new parse would undo its changes. The end of it parses anew.
    // A mark for what this updater wrote itself leaves the parse of what it wrote.
    if (FUpdateCount > 0 || (FMarkingWritten && FProjectMgr->IsParsed()))
        return;
    // The next parse empties the list, so files that the source does not name must be handed to
    // the project while the parse that holds them still stands.
    if (FProjectMgr->IsParsed())
        KeepProjectList();
    TPascalCodeUpdater::Modified();
}

// While `mark` runs, Modified returns early as long as a parse stands. If none stands and no batch
// is open, the change is treated like any other.
void TPascalProjectUpdater::MarkWritten(const std::function<void()>& mark) {
    const TScopedValue marking(FMarkingWritten, true);
    mark();
}

void TPascalProjectUpdater::KeepProjectList() {
    if (const auto list = Supports<IProjectListUpdater>(FProjectMgr->Module()))
        list->WriteProjectList();
}

void TPascalProjectUpdater::EditSource(const std::function<void()>& queueEdits) {
    Edit([&] {
        queueEdits();
        // Comes after the edits, which are worked out from the list, and before the Validate
        // below, whose parse empties it.
        KeepProjectList();
    });
    Validate();
}

// Batches nest: of two open ones, the first call takes the count from 2 to 1 and writes nothing,
// the second reaches 0 and writes. A call with no batch open does nothing.
void TPascalProjectUpdater::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Update();
}

void TPascalProjectUpdater::Update() {
    if (FUpdateCount > 0)
        return;
    // Must come before ProjectUpdating is set: that flag is for the parse of what is written
    // below, whose files need not exist yet.
    Validate();
    const TScopedValue updating(FProjectMgr->ProjectUpdating, true);
    // Runs on a throw as well, such as that for a malformed clause, so pending forms don't reach a
    // later Update. Being declared after `updating`, it runs while ProjectUpdating is still set.
    TFinally done([this] {
        FPendingForms.reset();
        FProjectMgr->SourceIsValid();
    });
    EditSource([this] {
        QueueFileList();
        QueueCreateForms();
    });
}

void TPascalProjectUpdater::QueueFileList() {
    constexpr TUsesFormTypes Allowed{Form, Rc, Res, FormResource, TypeLib, Custom};
    const TProjectLayout& layout = FProjectMgr->Layout();
    if (layout.Uses.Malformed) {
        // The parse let it pass, so that what does not write the clause can go on; this must show it.
        FSource->ShowSource(layout.Uses.ErrorPos);
        throw FProjectMgr->ParseError("USES clause is missing or incorrect", UsesClauseHelp, layout.Uses.ErrorPos)
            .Error();
    }
    // Like the check above, this throws before any edit is queued. Unit and DataModule entries are
    // refused here, although a package's contains clause takes them.
    if (!std::ranges::all_of(List().Entries(), [&](const auto& entry) { return Allowed.Has(KindOf(*entry)); }))
        throw EModuleError("Cannot add files of this type to project");
    layout.Directives.Rewrite(*this, layout.Text, FProjectMgr->EntryText().ResourceDirectives(List().Entries()),
                              layout.DirectivesPlace);
    QueueClause(layout.Uses, "uses", [](const auto& entry) { return KindOf(entry) == Form; });
}

// Queues the clause with the entries that `belongs` picks, in the order of the list. An entry that
// is no uses entry has no clause text of its own and is named after its file.
void TPascalProjectUpdater::QueueClause(const TUnitClause& clause, std::string_view keyword,
                                        const std::function<bool(const TCustomFileEntry&)>& belongs, bool anew) {
    const TEntryText text = FProjectMgr->EntryText();
    std::vector<TUnitClause::TItem> items;
    for (const auto& entry : List().Entries())
        if (const TUsesEntry* uses = AsUsesEntry(entry.Get()); belongs(*entry))
            items.push_back({entry, uses ? text.ClauseItem(*uses) : ExtractModuleName(entry->FileName())});
    if (!clause.Rewrite(*this, FProjectMgr->Layout().Text, keyword, items, anew))
        throw EModuleError(
            Format("This change would disturb the conditional directives or comments in the %s clause of %s. "
                   "Please make it in the source.",
                   UpperCase(keyword), ExtractFileName(FSource->GetFileName())),
            UsesClauseHelp);
}

// An entry's own name would count as taken, so the rename methods call this only when the new name
// differs by more than case.
void TPascalProjectUpdater::ValidateName(std::string_view name) {
    if (!IsUniqueName(name))
        throw EModuleError(Format("The project already contains a form or module named %s", name), DuplicateNameHelp);
}

// Answers false only for a file that is already listed when AddExisting is not set; other refusals
// throw. The name checks come before the list is touched, so a refused name leaves it as it was.
bool TPascalProjectUpdater::AddModule(const TNewProjectModule& module) {
    TCustomFileEntry* existing = FindFileEntry(module.FileName);
    if (existing && !module.AddExisting)
        return false;
    const TUsesFormType kind = GetUsesFormType(module.FileName);
    if (kind == Form)
        ValidateModuleName(module.ModuleName);
    // A unit that the clause names but whose file was found nowhere: adding the file says where it is.
    TUsesEntry* unlocated = existing || kind != Form ? nullptr : FindUsesEntry(module.ModuleName, TUsesNameType::Unit);
    // A unit of that name which has a file is a different one, so the name goes on to ValidateName
    // as a duplicate.
    if (unlocated && !unlocated->FileName().empty())
        unlocated = nullptr;
    if (!existing && !unlocated && !module.ModuleName.empty() && !NamedAfterFile.Has(kind))
        ValidateName(module.ModuleName);
    if (const TUsesEntry* old = AsUsesEntry(existing);
        !module.FormName.empty() && (!existing || (old && old->FormName.empty())))
        ValidateName(module.FormName);

    const auto entry = NewEntry(module);
    entry->Parent = module.Parent;
    if (unlocated) {
        List().Replace(unlocated, entry);
    } else {
        if (existing)
            List().Remove(existing);
        List().Add(entry);
    }
    // Only where the source has a place for CreateForm statements and the form is not created
    // already. A form MainForm is added as variable MainForm of class TMainForm.
    if (module.CreateForm && !module.FormName.empty() && module.CoClasses.empty() && Layout().CreateFormsSpan &&
        IndexText(module.FormName, GetCreateFormList()) < 0)
        CreatedForms().push_back({module.FormName, "T" + module.FormName});
    Update();
    return true;
}

// A Custom file without co-classes or additional files becomes a plain file entry, the rest uses
// entries. For logo.rc of kind Rc, the unit name is logo.rc and the form name logo.res.
Ref<TCustomFileEntry> TPascalProjectUpdater::NewEntry(const TNewProjectModule& module) const {
    const TUsesFormType kind = GetUsesFormType(module.FileName);
    if (kind == Custom && module.CoClasses.empty() && module.AdditionalFiles.empty())
        return FProjectMgr->EntryText().NewFileEntry(module.FileName, module.ContainerId);
    return New<TUsesEntry>(
        TUsesInfo{.FileName = module.FileName,
                  .UnitName = NamedAfterFile.Has(kind) ? ExtractFileName(module.FileName) : module.ModuleName,
                  .FormName = kind == Rc ? ExtractFileStem(module.FileName) + ".res" : module.FormName,
                  .DesignClass = module.DesignClass,
                  .UsesFormType = kind,
                  .CoClasses = module.CoClasses,
                  .AdditionalFiles = module.AdditionalFiles},
        Supports<ICustomProject>(FProjectMgr->Module()).Get());
}

bool TPascalProjectUpdater::RemoveModule(std::string_view fileName) {
    TCustomFileEntry* entry = FindFileEntry(fileName);
    if (!entry)
        return false;
    RemoveWithDependents(*entry);
    const auto project = FProjectMgr->Project();
    // For a closing project or a read-only source the entry leaves the list, but the source is not
    // written. The answer is still true.
    if (!(project && project->GetProjectIsClosing()) && !GetReadOnly())
        Update();
    return true;
}

void TPascalProjectUpdater::RemoveWithDependents(TCustomFileEntry& entry) {
    if (const TUsesEntry* unit = AsUsesEntry(&entry))
        std::erase_if(CreatedForms(), [&](const auto& form) { return SameText(form.Variable, unit->FormName); });
    // Copied, because Remove may drop the last reference to the entry, and the name is needed
    // after it.
    const std::string fileName = entry.FileName();
    List().Remove(&entry);
    // Files whose Parent is the removed one go too, and theirs in turn. An entry without a file
    // must be passed over, or its empty name would match the empty Parent of unrelated entries.
    for (const auto& other : GetUsesTList())
        if (!fileName.empty() && SameFileName(other->Parent, fileName))
            RemoveWithDependents(*other);
}

bool TPascalProjectUpdater::RenameModule(std::string_view oldFileName, std::string_view newFileName,
                                         std::string_view newModuleName) {
    TCustomFileEntry* entry = FindFileEntry(oldFileName);
    if (!entry)
        return false;
    const TUsesFormType kind = GetUsesFormType(oldFileName);
    std::string name(newModuleName);
    // A dependent file whose module name carries an extension keeps it: old.res renamed to Fresh
    // becomes Fresh.res.
    if (!entry->Parent.empty() && kind != Form && !ExtractFileExt(entry->ModuleName()).empty())
        name = ChangeFileExt(name, ExtractFileExt(entry->ModuleName()));
    if (KindOf(*entry) == Form)
        ValidateModuleName(name);
    if (!SameText(name, entry->ModuleName()) && !NamedAfterFile.Has(kind))
        ValidateName(name);

    // Must run before SetFileName below, since dependents are found by the old file name.
    for (const auto& other : List().Entries())
        if (SameFileName(other->Parent, entry->FileName()) && !other->Parent.empty())
            other->Parent = newFileName;
    TUsesEntry* unit = AsUsesEntry(entry);
    entry->SetFileName(unit && kind == FormResource ? ChangeFileExt(newFileName, ExtractFileExt(entry->FileName()))
                                                    : newFileName);
    entry->SetModuleName(name);
    // Additional files follow to the new folder and stem with their own extensions: New.pas turns
    // Old.hpp into New.hpp.
    if (unit)
        for (auto& file : unit->AdditionalFiles)
            file = ChangeFileExt(newFileName, ExtractFileExt(file));
    Update();
    return true;
}

bool TPascalProjectUpdater::RenameForm(std::string_view fileName, std::string_view newFormName) {
    TUsesEntry* entry = AsUsesEntry(FindFileEntry(fileName));
    if (!entry)
        return false;
    if (!SameText(newFormName, entry->FormName))
        ValidateName(newFormName);
    // Done before the entry's FormName changes, as the match is on the old name. The class follows
    // only if it was the default: Form1 of TForm1 becomes MainForm of TMainForm, while Form1 of
    // TOther keeps TOther.
    for (TCreatedForm& form : CreatedForms())
        if (SameText(form.Variable, entry->FormName))
            form = {std::string(newFormName),
                    SameText(form.ClassName, "T" + form.Variable) ? Concat({"T", newFormName}) : form.ClassName};
    entry->FormName = newFormName;
    Update();
    return true;
}

// Does nothing if the unit is already named, wherever in the clause it stands.
void TPascalProjectUpdater::UseFirst(std::string_view unitName) {
    Validate();
    if (FindUsesEntry(unitName, TUsesNameType::Unit))
        return;
    if (const TUnitClause& clause = Layout().Uses; clause.HasOtherComments && !clause.Items.empty()) {
        // Written around its comments and conditions, the clause would take the unit last.
        const int afterKeyword = clause.Span.Start + static_cast<int>(std::string_view("uses").size());
        // Goes into the text directly, not through the list; the parse at the end of EditSource
        // brings the unit into the list. "uses A, B" becomes "uses", a new line, "Foo, A, B". The
        // comma needs a unit after it, hence the test for items above.
        EditSource([&] { Add(afterKeyword, Concat({"\r\n  ", unitName, ","})); });
        return;
    }
    TFileEntries entries = List().Entries();
    // The kind is Form because QueueFileList writes only entries of that kind into a program's
    // uses clause.
    entries.insert(entries.begin(), New<TUsesEntry>(TUsesInfo{.UnitName = std::string(unitName), .UsesFormType = Form},
                                                    Supports<ICustomProject>(FProjectMgr->Module()).Get()));
    List().Assign(std::move(entries));
    Update();
}

std::vector<Ref<TCustomFileEntry>> TPascalProjectUpdater::GetUsesList() {
    Validate();
    return GetUsesListImpl(*this, List().Entries());
}

std::vector<Ref<TUsesEntry>> TPascalProjectUpdater::GetFormList() {
    Validate();
    return GetFormListImpl(List().Entries());
}

TStrings TPascalProjectUpdater::GetUnitList(TUsesFormTypes formTypes) {
    Validate();
    return GetUnitListImpl(List().Entries(), formTypes);
}

// The source comes first, then its .res and .orvoproj where they exist. Listed files and the form
// files derived from them are added without asking the disk.
TStrings TPascalProjectUpdater::GetVcsList() {
    Validate();
    TStrings files{FSource->GetFileName()};
    for (const char* extension : {".res", ".orvoproj"})
        if (auto file = ChangeFileExt(FSource->GetFileName(), extension); FileExists(file))
            files.push_back(std::move(file));
    for (const auto& entry : List().Entries()) {
        if (entry->FileName().empty() || TUsesFormTypes{Obj, Res, Lib}.Has(KindOf(*entry)))
            continue;
        files.push_back(entry->FileName());
        if (TUsesFormTypes{Form, DataModule}.Has(KindOf(*entry)))
            files.push_back(ChangeFileExt(entry->FileName(), FormExt));
    }
    return files;
}

// Packages

void TPascalPackageCodeUpdater::QueueFileList() {
    // The block holds the options here as well as the resources. The type library line is kept
    // only if the last parse found one. A malformed clause needs no test, since a package's parse
    // throws for it.
    const TProjectLayout& layout = FProjectMgr->Layout();
    const TEntryText text = FProjectMgr->EntryText();
    TStrings lines{"{$R *.res}"};
    std::ranges::copy(text.ResourceDirectives(List().Entries()), std::back_inserter(lines));
    if (!layout.TypeLibrary.Empty())
        lines.emplace_back("{$R *.TLB}");
    if (const auto options = FProjectMgr->Options())
        std::ranges::copy(
            PackageDirectives(options->GetDirectiveOptions(), layout.DisabledSwitches, layout.StatesImageBase),
            std::back_inserter(lines));
    layout.Directives.Rewrite(*this, layout.Text, lines, layout.DirectivesPlace);
    // The packages it requires are written one to a line whenever the package is written, as they are named.
    QueueClause(
        layout.Requires, "requires", [&](const auto& entry) { return text.IsRequiresItem(entry); }, true);
    QueueClause(layout.Uses, "contains", [](const auto& entry) { return UnitKinds.Has(KindOf(entry)); });
}

void TPascalPackageCodeUpdater::ReflectCompilerOptions() {
    // A parse that is due would put the source's values back over those that are to be written.
    const auto options = FProjectMgr->Options();
    const TDirectiveOptions wanted = options ? options->GetDirectiveOptions() : TDirectiveOptions{};
    // The order matters: this parse may set the options from the old directives, StoreOptions puts
    // the wanted ones back, and Update then writes them.
    Validate();
    FProjectMgr->StoreOptions(wanted);
    Update();
}

bool TPascalPackageCodeUpdater::AddModule(const TNewProjectModule& module) {
    // A unit or required package goes by its file's stem, whatever name was asked for: Tools.pas
    // is added as Tools.
    TNewProjectModule added = module;
    if (TUsesFormTypes{Unit, PackageImport}.Has(GetUsesFormType(module.FileName)))
        added.ModuleName = ExtractFileStem(module.FileName);
    return TPascalProjectUpdater::AddModule(added);
}

void TPascalPackageCodeUpdater::SetRequiresPackages(const TStrings& packageNames) {
    Validate();
    // A copy, so the loop can remove from the list as it goes, and the end can tell whether
    // anything changed; if not, the source is left alone.
    const TFileEntries before = GetUsesTList();
    for (const auto& entry : before)
        if (KindOf(*entry) == PackageImport && IndexText(entry->ModuleName(), packageNames) < 0)
            List().Remove(entry.Get());
    for (const auto& name : packageNames)
        if (!List().FindUsesEntry(name, TUsesNameType::Unit))
            List().Add(CreateRequiresEntry(name, Supports<ICustomProject>(FProjectMgr->Module()).Get()));
    if (List().Entries() != before)
        Update();
}

// Hides entries that have no file, such as a required package that was not located, but still
// shows units without one.
bool TPascalPackageCodeUpdater::IsUsesEntryVisible(const TCustomFileEntry& entry) {
    return !entry.FileName().empty() || TUsesFormTypes{Form, Unit}.Has(KindOf(entry));
}

bool TPascalPackageCodeUpdater::IsOldPackage() {
    Validate();
    return std::ranges::any_of(List().Entries(), [](const auto& entry) { return !NewPackageName(*entry).empty(); });
}

// Renames required packages that have a successor, and looks on the search path for the files of
// entries without one. An entry Foo is looked for as Foo.pas and stays without a file if that is
// not found.
void TPascalPackageCodeUpdater::UpgradePackage(std::string_view searchPath) {
    Validate();
    for (const auto& entry : List().Entries()) {
        if (const std::string name = NewPackageName(*entry); !name.empty()) {
            entry->SetFileName(name + ".scp");
            entry->SetModuleName(name);
        } else if (entry->FileName().empty()) {
            if (const auto found = FileSearch(entry->ModuleName() + ".pas", searchPath); !found.empty())
                entry->SetFileName(found);
        }
    }
    Update();
}

}  // namespace pellam
