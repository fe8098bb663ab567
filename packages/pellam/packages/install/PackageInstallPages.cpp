/*
 * Implements the dialog pages on which the user picks an existing package or names a new one,
 * optionally together with the unit files to add to it. Such a page turns the typed name into a
 * full path, checks it in Validate, and then GetProject opens or creates the package project for
 * that path. The unit pages are a template laid over either package page: they own a TUnitFiles
 * helper for the unit name and search path, and put its rows above the package rows. Edits in the
 * boxes flow back through Qt signals, which choose the default button again and drop cached state
 * such as a replace confirmation. Validate is meant to run before GetProject, since the questions
 * to the user and the creation of a missing folder happen there. The page classes are registered
 * by name at the end, and unregistered through the same table.
 */
#include "pellam/packages/install/PackageInstallPages.h"

#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/install/CompInstallTools.h"
#include "pellam/packages/install/NewPackageDlg.h"
#include "pellam/packages/packagelist/PakList.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/project/PackageFileSearch.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/ProjectOptions.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/DropDownComboBox.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

using tavrin::ICustomProject;
using tavrin::TDocModule;

constexpr char AddToPackageSection[] = "Add to Package";
constexpr char AddToPackageKey[] = "AddToPackageName";

// The filter is made of label and pattern pairs split by '|'. With no configured filter the result
// is "Pascal packages (*.spk)|*.spk|Any file (*.*)|*.*", so the dialog can still show files of
// other kinds.
std::string PackageFilter() {
    const std::string known = tavrin::PackageSourceFilter.empty() ? "Pascal packages (*.spk)|*.spk"
                                                                   : tavrin::PackageSourceFilter;
    return known + "|Any file (*.*)|*.*";
}

// Turns ".spk" into "spk" for the DefaultExt of the file dialogs; text without a leading dot, or
// empty text, comes back unchanged.
std::string WithoutDot(std::string_view extension) {
    return std::string(extension.starts_with('.') ? extension.substr(1) : extension);
}

bool IsPackageExt(std::string_view extension) {
    return SameFileName(extension, tavrin::PackageExt()) || SameFileName(extension, tavrin::PackageExtPlatform());
}

}  // namespace

// The package pages' base

TBaseNewPackagePage::TBaseNewPackagePage(std::string_view caption, int helpContext)
    : TPackageAddBasePage(caption, helpContext),
      BrowsePackageName(Button("BrowsePackageName", "&Browse...")),
      EditDescription(Edit("EditDescription")) {
    // The event arrives by message, so FOnValidatePath stays unset until one is received; the
    // Validate methods test it before calling it.
    On<TSetValidatePathMessage>([this](TSetValidatePathMessage& message) { FOnValidatePath = message.Event; });
}

// Finds the button by object name in whatever window holds the page, so the dialog must call it
// "OKButton". The result is null when the window has no such button, as while the page is being
// constructed and has no parent yet.
QPushButton* TBaseNewPackagePage::OKButton() const {
    return window()->findChild<QPushButton*>("OKButton");
}

void TBaseNewPackagePage::SetDefaultButton() {
    // OK becomes the default only once a package name is present, so that Enter leads to the
    // browse button while the name is still empty.
    if (QPushButton* ok = OKButton(); ok && !GetPackageName().empty())
        ok->setDefault(true);
    else
        BrowsePackageName->setDefault(true);
}

std::string TBaseNewPackagePage::NormalizedName() const {
    std::string name = ExpandFileName(tavrin::ExpandRootMacro(GetPackageName()));
    // A foreign extension is replaced, not extended: with PackageExt ".spk", both "Tools" and
    // "Tools.txt" end in "Tools.spk". When PackageExt is empty the name keeps what was typed.
    if (!IsPackageExt(ExtractFileExt(name)) && !tavrin::PackageExt().empty())
        name = ChangeFileExt(name, tavrin::PackageExt());
    return name;
}

// Into an existing package

TExistingPackagePage::TExistingPackagePage(bool layOut, std::string_view caption, int helpContext)
    : TBaseNewPackagePage(caption, helpContext), PackageName(new TDropDownComboBox) {
    PackageName->setObjectName("PackageName");
    PackageName->setEditable(true);
    // This policy governs only entries that the user adds by typing; items added by code are
    // appended, which is why ListKnownPackages sorts the model itself.
    PackageName->setInsertPolicy(QComboBox::InsertAlphabetically);
    EditDescription->setReadOnly(true);
    EditDescription->setBackgroundRole(QPalette::Button);
    FExistingPackageSearchPath = PascalLibraryPath(cLinux64Platform);
    // Collecting the known packages means searching folders, so it waits until the list is first
    // dropped down. The cast is needed because the member is declared as a plain QComboBox, which
    // has no OnDropDown.
    static_cast<TDropDownComboBox*>(PackageName)->OnDropDown = [this] { ListKnownPackages(); };
    Connect(BrowsePackageName, &QPushButton::clicked, this, [this] { Browse(); });
    // The activated signal comes only from a choice the user makes in the list. Code that sets the
    // text has to call ShowDescription itself, as the end of this constructor and Browse do.
    Connect(PackageName, &QComboBox::activated, this, [this] {
        SetDefaultButton();
        ShowDescription();
    });
    Connect(PackageName, &QComboBox::editTextChanged, this, [this] { SetDefaultButton(); });
    // A derived page passes false and calls SetBody later, placing PackageRows among its own rows;
    // otherwise the body would be set twice.
    if (layOut)
        SetBody(Column{PackageRows("&File name:", "&Browse...", "&Description:"), Stretch()});

    std::string initial = tavrin::HasAppIniFile()
                              ? tavrin::AppIniFile().ReadString(AddToPackageSection, AddToPackageKey,
                                                                tavrin::DefaultUserPackage)
                              : tavrin::DefaultUserPackage;
    // Only a bare file name is looked up along the search path; one that already carries a folder
    // is kept. The lookup may leave the name empty, hence the second test for emptiness below.
    if (!initial.empty() && ExtractFilePath(initial).empty())
        initial = FindPackageFile(initial, FExistingPackageSearchPath);
    initial = tavrin::ExpandRootMacro(initial);
    // A remembered package that has since gone is not offered: the box then starts empty and the
    // browse button is the default.
    if (!initial.empty() && PackageExists(initial)) {
        PackageName->setEditText(ToQt(initial));
        ShowDescription();
    }
}

TLayoutItem TExistingPackagePage::PackageRows(std::string_view nameCaption, std::string_view browseCaption,
                                              std::string_view descriptionCaption) {
    BrowsePackageName->setText(ToQt(browseCaption));
    return Form{{std::string(nameCaption).c_str(), Row{Stretch(PackageName), BrowsePackageName}},
                {std::string(descriptionCaption).c_str(), EditDescription}};
}

std::string TExistingPackagePage::GetPackageName() const {
    return Trim(FromQt(PackageName->currentText()));
}

void TExistingPackagePage::SetPackageName(std::string_view name) {
    PackageName->setEditText(ToQt(name));
}

bool TExistingPackagePage::PackageExists(std::string_view fileName) {
    // The disk is asked first. The module lookup below serves a package that is open in the IDE
    // but has not been saved to a file yet.
    if (FileExists(fileName))
        return true;
    TDocModule* module = tavrin::FindDocModule(fileName);
    return module && module->GetIsProject() && !module->IsLocked;
}

void TExistingPackagePage::SetExistingPackageSearchPath(std::string_view path) {
    // Clearing the flag makes the next drop-down rebuild the list for the new path. An equal path
    // keeps the list, which matters because the unit page calls this on each edit of its boxes,
    // including the unit file name.
    if (!SameFileName(path, FExistingPackageSearchPath)) {
        FExistingPackageSearchPath = path;
        FListedKnownPackages = false;
    }
}

void TExistingPackagePage::ListKnownPackages() {
    if (FListedKnownPackages)
        return;
    FListedKnownPackages = true;
    // Clearing and refilling the combo box changes its edit text, so what the user typed is saved
    // here and put back at the end.
    const QString text = PackageName->currentText();
    PackageName->clear();
    TStrings names;
    // Keeps the first spelling of a file and ignores later ones that SameFileName treats as equal.
    // Open projects are added first, so a package that is both open and found on the search path
    // appears once, under its open name.
    const auto add = [&](const std::string& name) {
        if (!name.empty() && std::ranges::none_of(names, [&](const auto& each) { return SameFileName(each, name); }))
            names.push_back(name);
    };
    const TWaitCursor wait;
    for (TDocModule* module : tavrin::ModuleList())
        if (module->GetIsProject() && IsPackageExt(ExtractFileExt(module->GetFileName())))
            add(module->GetFileName());
    TPackageList list;
    list.SearchPath = FExistingPackageSearchPath;
    list.FetchPackages();
    // Packages that are not editable are left out, since this page exists to add something to the
    // chosen one.
    for (const auto& item : list.Items())
        if (item->GetIsEditable())
            add(item->GetSPKFileName());
    for (const std::string& name : names)
        PackageName->addItem(ToQt(name));
    PackageName->model()->sort(0);
    PackageName->setEditText(text);
}

void TExistingPackagePage::Browse() {
    TFileDialog dialog{.Title = "Package name",
                       .Filter = PackageFilter(),
                       .FileName = GetPackageName(),
                       .DefaultExt = WithoutDot(tavrin::PackageExt())};
    // A cancelled dialog yields no file and leaves the name and description as they were.
    if (const auto file = dialog.Open()) {
        PackageName->setEditText(ToQt(ExpandFileName(*file)));
        PackageName->setFocus();
        SetDefaultButton();
        ShowDescription();
    }
}

void TExistingPackagePage::SetDefaultButton() {
    TBaseNewPackagePage::SetDefaultButton();
}

void TExistingPackagePage::ShowDescription() {
    EditDescription->clear();
    const std::string name = NormalizedName();
    // The description is the source's own directive, whether or not the package is open.
    std::string text;
    // When the name belongs to an open module that is not a project, the box stays cleared and the
    // file is not read.
    if (TDocModule* module = tavrin::FindDocModule(name); module && !module->GetIsProject())
        return;
    if (FileExists(name))
        text = ReadFile(name);
    if (const auto description = ShownDescription(SplitLines(text)))
        EditDescription->setText(ToQt(*description));
}

// The checks run from the name's form to the file's existence to the caller's path event, so the
// event sees only the folder of a package that was found. A failure leaves by exception.
void TExistingPackagePage::Validate() {
    tavrin::ValidateIdent(tavrin::ExtractModuleName(GetPackageName()), false);
    const std::string name = NormalizedName();
    if (!PackageExists(name))
        throw EModuleError(Format("File %s not found", name));
    if (FOnValidatePath)
        FOnValidatePath(ExtractFileDir(name));
}

Ref<ICustomProject> TExistingPackagePage::GetProject(bool& created) {
    // The existence test is repeated here because the file or the open module may have disappeared
    // since Validate ran.
    const std::string name = NormalizedName();
    if (!PackageExists(name))
        throw EModuleError(Format("File %s not found", name));
    TDocModule* module = tavrin::FindDocModule(name);
    // The package source may be open as an ordinary document, which would block opening it as a
    // project. It is saved and closed first, and the lookup is repeated because the close may not
    // have happened.
    if (module && !module->GetIsProject()) {
        module->SaveAndClose();
        if (tavrin::FindDocModule(name))
            throw EModuleError(
                Format("File %s must be closed before the package project can be opened", name));
        module = nullptr;
    }
    // `created` is written only when the project is opened here. For a project that was already
    // open it keeps the caller's value, so the caller must initialise it to false.
    if (!module) {
        module = tavrin::CallDefaultOpenProc(name, false);
        created = module != nullptr;
    }
    return module ? Supports<ICustomProject>(module) : nullptr;
}

// Into a new package

TNewPackagePage::TNewPackagePage(bool layOut, std::string_view caption, int helpContext)
    : TBaseNewPackagePage(caption, helpContext), EditPackageName(Edit("EditPackageName")) {
    // textEdited is raised by typing but not by setText, so a name proposed by
    // SetDefaultPackageName does not count as the user's own. A name picked through Browse is also
    // set by setText, so that handler sets the flag by hand.
    Connect(EditPackageName, &QLineEdit::textEdited, this, [this] { FNameEdited = true; });
    Connect(EditPackageName, &QLineEdit::textChanged, this, [this] {
        // Agreement to replace a file holds for one name only; any change of the text, typed or
        // set, withdraws it.
        FReplaceConfirmed.clear();
        SetDefaultButton();
    });
    Connect(BrowsePackageName, &QPushButton::clicked, this, [this] {
        // The dialog neither requires the file to exist nor asks about overwriting, because
        // Validate does the asking and would otherwise put the question a second time.
        TFileDialog dialog{.Title = "Package name",
                           .Filter = PackageFilter(),
                           .FileName = GetPackageName(),
                           .DefaultExt = WithoutDot(tavrin::PackageExt()),
                           .FileMustExist = false,
                           .OverwritePrompt = false};
        if (const auto file = dialog.Save()) {
            EditPackageName->setText(ToQt(*file));
            FNameEdited = true;
        }
    });
    OnShow.Add(this, [this] { EditPackageName->setFocus(); });
    if (layOut)
        SetBody(Column{PackageRows("&File name:", "&Browse...", "&Description:"), Stretch()});
}

TLayoutItem TNewPackagePage::PackageRows(std::string_view nameCaption, std::string_view browseCaption,
                                         std::string_view descriptionCaption) {
    BrowsePackageName->setText(ToQt(browseCaption));
    return Form{{std::string(nameCaption).c_str(), Row{Stretch(EditPackageName), BrowsePackageName}},
                {std::string(descriptionCaption).c_str(), EditDescription}};
}

std::string TNewPackagePage::GetPackageName() const {
    return Trim(Text(EditPackageName));
}

void TNewPackagePage::SetDefaultButton() {
    TBaseNewPackagePage::SetDefaultButton();
}

void TNewPackagePage::ValidateFileExt(std::string_view extension) {
    // An empty extension passes, since NormalizedName supplies one: "Tools" is accepted while
    // "Tools.txt" is refused before it could be silently renamed.
    if (!extension.empty() && !IsPackageExt(extension))
        throw EModuleError(
            Format("File extension %s is not valid.  Expecting %s", extension, tavrin::PackageExt()));
}

void TNewPackagePage::Validate() {
    try {
        ValidateFileExt(ExtractFileExt(GetPackageName()));
        tavrin::ValidateIdent(tavrin::ExtractModuleName(GetPackageName()), false);
    } catch (const Exception&) {
        // The rejected name is selected and focused so that the next keystroke replaces it; the
        // exception then goes on to the caller.
        EditPackageName->selectAll();
        EditPackageName->setFocus();
        throw;
    }
    const std::string name = NormalizedName();
    // An open module of that name is refused whether or not it has a file on disk, before the user
    // is asked anything.
    if (tavrin::FindDocModule(name))
        throw EModuleError("This package is already open");
    if (FOnValidatePath)
        FOnValidatePath(ExtractFileDir(name));
    // Once the user has agreed to replace a file, validating again with the same name does not ask
    // again. A different name, or an edit in between, does.
    if (FileExists(name) && FReplaceConfirmed != name) {
        if (!Confirm(Format("%s already exists.\nDo you want to replace it?", name)))
            throw EAbort();
        // Only the new package, once saved, takes the old one's place: until then nothing is lost.
        if (access(name.c_str(), W_OK) != 0 || access(ExtractFileDir(name).c_str(), W_OK) != 0)
            throw EModuleError(Format("File %s could not be overwritten", name));
        // Recorded only after the write checks have passed, so a name that failed them is asked
        // about again on the next attempt.
        FReplaceConfirmed = name;
    }
    if (const std::string folder = ExtractFileDir(name); !DirectoryExists(folder)) {
        if (!Confirm(Format("Directory %s does not exist. Create it?", folder)))
            throw EAbort();
        // What decides is whether the folder exists afterwards, not how the call ended; the test
        // below reports the failure with the folder's name.
        Guarded([&] { ForceDirectories(folder); });
        if (!DirectoryExists(folder))
            throw EModuleError(Format("Directory %s could not be created", folder));
    }
}

Ref<ICustomProject> TNewPackagePage::GetProject(bool& created) {
    created = true;
    std::string name = ExpandFileName(tavrin::ExpandRootMacro(GetPackageName()));
    // The extension test ignores case, so "Tools.SPK" stays as it is, while "Tools" and
    // "Tools.txt" both become "Tools.spk".
    if (!SameText(ExtractFileExt(name), ".spk") && !SameText(ExtractFileExt(name), ".spkw"))
        name = ChangeFileExt(name, ".spk");
    const auto services = PersonalityServices();
    // Creating the project is left to the current personality's trait. Without the services or
    // without such a trait the result is null, which the caller has to handle.
    const auto trait = services ? services->FindTrait<ICreatePackageTrait>(services->GetCurrentPersonality()) : nullptr;
    if (!trait)
        return nullptr;
    return CreatePackageProject(*trait, name, Text(EditDescription));
}

void TNewPackagePage::SetDefaultPackageName(std::string_view name) {
    // An emptied box accepts proposals again, even if the user typed in it earlier.
    if (FNameEdited && !GetPackageName().empty())
        return;
    // The expanded form serves only to test whether the name is taken; the box receives the name
    // as it was passed. If the name is taken, the box keeps its present text.
    std::string expanded = ExpandFileName(tavrin::ExpandRootMacro(name));
    if (!IsPackageExt(ExtractFileExt(expanded)) && !tavrin::PackageExt().empty())
        expanded = ChangeFileExt(expanded, tavrin::PackageExt());
    if (!FileExists(expanded) && !tavrin::FindDocModule(expanded))
        EditPackageName->setText(ToQt(name));
}

// The units beside the package

TUnitFiles::TUnitFiles(TPackageAddBasePage& page, std::function<void()> changed)
    : EditFileName(Edit("EditFileName")),
      BrowseButton(Button("BrowseButton", "&Browse...")),
      EditSearchPath(Edit("EditSearchPath")),
      FDirector(tavrin::GetBrowseUnitFileDirector()(nullptr)) {
    // Initialised before the signals are connected, so that text it puts in the boxes cannot run
    // `changed` while the page is half built. The page's FUnits is still null then, and a callback
    // may use it.
    FDirector->Initialize(*EditFileName, *EditSearchPath, PascalLibraryPath());
    Connect(BrowseButton, &QPushButton::clicked, &page, [this, changed] {
        Browse();
        changed();
    });
    Connect(EditFileName, &QLineEdit::textChanged, &page, [this, changed] {
        FDirector->EditChange();
        changed();
    });
    Connect(EditSearchPath, &QLineEdit::textChanged, &page, [this, changed] {
        FDirector->EditChange();
        changed();
    });
}

// Defined here because the unique_ptr needs the complete TBrowseFileDirector type in order to
// delete it.
TUnitFiles::~TUnitFiles() = default;

TLayoutItem TUnitFiles::Layout(QWidget* packageRows) const {
    return Column{Form{{"&Unit file name:", Row{Stretch(EditFileName), BrowseButton}}, {"&Search path:", EditSearchPath}},
                  packageRows, Stretch()};
}

void TUnitFiles::Browse() {
    FDirector->SetFilePath(ExtractFileDir(ExpandFileName(Trim(Text(EditFileName)))));
    FDirector->OpenButtonClick();
}

void TUnitFiles::Validate() {
    // The folder is taken again from the box, as the name may have been typed since the last
    // browse. A refusal by the director becomes EAbort.
    FDirector->SetFilePath(ExtractFileDir(ExpandFileName(Trim(Text(EditFileName)))));
    if (!FDirector->Validate())
        throw EAbort();
}

TStrings TUnitFiles::Files() const {
    return tavrin::ListFilesString(Trim(Text(EditFileName)));
}

namespace {

/// The default button of a unit-plus-package page: OK once both are named, else the browse button of what is missing.
void SetUnitPageDefault(TUnitFiles& units, QPushButton* ok, QPushButton* browsePackage, bool hasPackage) {
    // With a unit but no package the package's browse button is chosen; with no unit the unit's
    // own browse button wins, whether or not a package is named.
    if (ok && hasPackage && !Trim(Text(units.EditFileName)).empty())
        ok->setDefault(true);
    else if (Trim(Text(units.EditFileName)).empty())
        units.BrowseButton->setDefault(true);
    else
        browsePackage->setDefault(true);
}

}  // namespace

// The base is built with layOut false, so the body is set once, here, after FUnits exists to lay
// out its rows. The callback chooses the default button before it runs the caller's `changed`.
template <class TPackagePage>
TAddUnitPage<TPackagePage>::TAddUnitPage(std::string_view caption, int helpContext, std::function<void()> changed)
    : TPackagePage(false, caption, helpContext),
      FUnits(std::make_unique<TUnitFiles>(*this, [this, changed = std::move(changed)] {
          SetDefaultButton();
          if (changed)
              changed();
      })) {
    this->SetBody(
        FUnits->Layout(Panel(this->PackageRows("&Package file name:", "B&rowse...", "Package &description:"))));
}

template <class TPackagePage>
TAddUnitPage<TPackagePage>::~TAddUnitPage() = default;

// Rebuilds the stored list from the box on each call, so a reference kept from an earlier call
// shows the new contents.
template <class TPackagePage>
const TStrings& TAddUnitPage<TPackagePage>::GetResultFiles() {
    this->FResultFiles = FUnits->Files();
    return this->FResultFiles;
}
// Here the result is the unit file text, where the base page would return the package name.
template <class TPackagePage>
std::string TAddUnitPage<TPackagePage>::GetResultFileName() const {
    return Text(FUnits->EditFileName);
}
template <class TPackagePage>
void TAddUnitPage<TPackagePage>::SetResultFileName(std::string_view name) {
    FUnits->EditFileName->setText(ToQt(name));
}
template <class TPackagePage>
std::string TAddUnitPage<TPackagePage>::GetResultSearchPath() const {
    return Text(FUnits->EditSearchPath);
}
template <class TPackagePage>
void TAddUnitPage<TPackagePage>::SetResultSearchPath(std::string_view path) {
    FUnits->EditSearchPath->setText(ToQt(path));
}
template <class TPackagePage>
void TAddUnitPage<TPackagePage>::SetDefaultButton() {
    // FUnits is null until the TUnitFiles constructor has returned; a call before that does
    // nothing.
    if (FUnits)
        SetUnitPageDefault(*FUnits, this->OKButton(), this->BrowsePackageName, !this->GetPackageName().empty());
}
template <class TPackagePage>
void TAddUnitPage<TPackagePage>::Validate() {
    // The units come first: if they are refused, the package checks do not run, so no replace
    // question is asked and no folder is created.
    FUnits->Validate();
    TPackagePage::Validate();
}

// The template's members are defined in this source file, so both forms must be instantiated here
// for other sources to link. A unit page over another base needs its own line.
template class TAddUnitPage<TExistingPackagePage>;
template class TAddUnitPage<TNewPackagePage>;

// What the units search through is where the known packages are looked for too.
TAddUnitToExistingPackagePage::TAddUnitToExistingPackagePage()
    : TAddUnitPage("Into existing package", 1414,
                   [this] { SetExistingPackageSearchPath(Text(FUnits->EditSearchPath)); }) {}

TAddUnitToNewPackagePage::TAddUnitToNewPackagePage() : TAddUnitPage("Into new package", 1415) {}

namespace {

// The order matters: RegisterPackageInstallPages picks names by index, so a new page needs an
// entry here and a matching registration call. Unregistering walks the whole table and needs no
// change.
constexpr const char* PageClasses[] = {"TExistingPackagePage", "TAddUnitToExistingPackagePage", "TNewPackagePage",
                                       "TAddUnitToNewPackagePage", "TCreateNewPackagePage"};

}  // namespace

void RegisterPackageInstallPages() {
    RegisterPropertySheetClass<TExistingPackagePage>(PageClasses[0]);
    RegisterPropertySheetClass<TAddUnitToExistingPackagePage>(PageClasses[1]);
    RegisterPropertySheetClass<TNewPackagePage>(PageClasses[2]);
    RegisterPropertySheetClass<TAddUnitToNewPackagePage>(PageClasses[3]);
    RegisterPropertySheetClass<TCreateNewPackagePage>(PageClasses[4]);
}

void UnregisterPackageInstallPages() {
    for (const char* name : PageClasses)
        UnregisterPropertySheetClass(name);
}

}  // namespace pellam
