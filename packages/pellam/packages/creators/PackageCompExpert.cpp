/*
 * Builds the page that describes a new component, fills its later fields from the earlier ones,
 * and has the unit written or opened. A change runs from the ancestor to the class name to the
 * unit file name through the text-changed handlers, until the user types a value of their own
 * further along. Validate() runs ValidateUnit() and hands its file name to CreateComponent(); the
 * check can also be asked for alone, by message. FUseExistingFile is set by the check and read by
 * CreateComponent(), so the check has to come first. FPathUptoDate records whether the search path
 * already accounts for the unit's folder.
 */
#include "pellam/packages/creators/PackageCompExpert.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/packages/creators/NewComponentWizard.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "pellam/source-model/updaters/PascalCodeUpdater.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/project-manager/browsing/DirList.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int NewComponentHelp = 3175;
constexpr char SettingsSection[] = "New Component";

// Without an application ini file the answer is the fallback, so the page can be built before any
// settings exist.
std::string Setting(std::string_view name, std::string_view fallback = {}) {
    return tavrin::HasAppIniFile() ? tavrin::AppIniFile().ReadString(SettingsSection, name, fallback)
                                   : std::string(fallback);
}

/// "TButton [StdCtrls]", as the ancestor list shows a class.
TStrings AncestorEntries() {
    // Stays empty when no designers or class library are at hand; the ancestor can still be typed,
    // since the combo box is editable.
    TStrings entries;
    const auto designers = Designers();
    const auto classes = designers ? designers->GetClasses() : nullptr;
    if (classes)
        for (const auto& row : ComponentRows(classes->GetClasses()))
            entries.push_back(row[1].empty() ? row[0] : Format("%s [%s]", row[0], row[1]));
    return entries;
}

}  // namespace

TPackageCompExpertPage::TPackageCompExpertPage()
    : TPackageAddBasePage("New Component", NewComponentHelp),
      FClassList(EditableComboBox("ClassList", AncestorEntries())),
      FNewClassName(Edit("NewClassName")),
      FPageNames(EditableComboBox("PageNames",
                                  ComponentPaletteManager() ? ComponentPaletteManager()->GetPageNames() : TStrings{},
                                  Setting("PalettePage", "Samples"))),
      FEditFileName(Edit("EditFileName")),
      FEditSearchPath(Edit("EditSearchPath")) {
    FAddType = TAddType::atNewComponent;
    // The page starts with no ancestor, which keeps OK disabled until one is entered. The handlers
    // are connected further down, so clearing the text here proposes nothing.
    FClassList->setCurrentIndex(-1);
    FClassList->setEditText({});
    auto* browse = Button("BrowseButton", "...", [this] {
        TFileDialog dialog{.Title = "Unit file name",
                           .Filter = "Pascal unit (*.pas)|*.pas|Any file (*)|*",
                           .FileName = Text(FEditFileName),
                           .DefaultExt = "pas",
                           .FileMustExist = false,
                           .OverwritePrompt = false};
        if (const auto fileName = dialog.Save()) {
            FEditFileName->setText(ToQt(tavrin::ExpandRootMacro(*fileName)));
            // setText() raises textChanged but not textEdited, so the choice is marked as the
            // user's own by hand. Otherwise the next change of the class name would replace the
            // chosen file.
            FFileNameEdited = true;
            FEditFileName->selectAll();
            FEditFileName->setFocus();
            UpdateSearchPath(GetResultFileName());
        }
    });
    SetBody(Column{Form{{"&Ancestor type:", FClassList},
                        {"&Class Name:", FNewClassName},
                        {"&Palette Page:", FPageNames},
                        {"&Unit file name:", Row{Stretch(FEditFileName), browse}},
                        {"&Search path:", Row{Stretch(FEditSearchPath)}}},
                   Stretch()});
    if (const auto options = tavrin::GetCompilerEnvOptions(sSarvikPersonality))
        FEditSearchPath->setText(ToQt(options->GetValue(tavrin::TCompilerEnvOption::LibraryPath, {})));
    // Runs for a picked entry as well as for each character typed, so the proposed class name
    // follows the ancestor as it is entered.
    Connect(FClassList, &QComboBox::currentTextChanged, this, [this] {
        if (!FClassNameEdited)
            UpdateClassName();
        EnableButtons();
    });
    // textEdited comes only from the user's typing, textChanged from setText() too. A proposed
    // class name therefore runs on to the file name without being taken for an edit.
    Connect(FNewClassName, &QLineEdit::textEdited, this, [this] { FClassNameEdited = true; });
    Connect(FNewClassName, &QLineEdit::textChanged, this, [this] {
        if (!FFileNameEdited)
            UpdateFileName();
        EnableButtons();
    });
    Connect(FEditFileName, &QLineEdit::textEdited, this, [this] {
        FFileNameEdited = true;
        FPathUptoDate = false;
    });
    Connect(FEditFileName, &QLineEdit::textChanged, this, [this] { EnableButtons(); });
    OnShow.Add(this, [this] {
        EnableButtons();
        FClassList->setFocus();
        if (auto* ok = FindComponent<QPushButton>(window(), "OKButton"))
            ok->setDefault(true);
    });
    // The install dialogs: their OK, and the check before a package is chosen for the unit.
    On<TComponentValidationMessage>([this](TComponentValidationMessage& message) { message.Result = ValidateUnit(); });
}

std::string TPackageCompExpertPage::GetInheritedClass() const {
    return Trim(FromQt(FClassList->currentText()));
}

std::string TPackageCompExpertPage::GetResultFileName() const {
    std::string name = tavrin::ExpandRootMacro(Trim(Text(FEditFileName)));
    if (!name.empty() && ExtractFileExt(name).empty())
        name += ".pas";
    return name;
}

std::string TPackageCompExpertPage::GetResultSearchPath() const {
    return Text(FEditSearchPath);
}

void TPackageCompExpertPage::SetPaths(std::string_view fileName, std::string_view searchPath) {
    FFilePath = fileName;
    SetResultSearchPath(searchPath);
}

// The new path may lack the unit's folder, so the mark is cleared and the next ValidateUnit() adds
// the folder again.
void TPackageCompExpertPage::SetResultSearchPath(std::string_view path) {
    FEditSearchPath->setText(ToQt(path));
    FPathUptoDate = false;
}

// Borrows FFilePath as the base for a single update and leaves it empty afterwards, so a base
// given through SetPaths() does not outlast this call.
void TPackageCompExpertPage::ValidatePackagePath(const std::string& path) {
    FFilePath = path;
    UpdateSearchPath(GetResultFileName());
    FFilePath.clear();
}

// An ancestor of "TButton [StdCtrls]" gives the base TButton, and TButton1 when the list does not
// hold that name. Setting the text then triggers the proposal of the file name. An empty ancestor
// leaves the class name as it stands.
void TPackageCompExpertPage::UpdateClassName() {
    const std::string base = ComponentClassName(GetInheritedClass());
    if (base.empty())
        return;
    TStrings taken;
    for (int index = 0; index < FClassList->count(); ++index)
        taken.push_back(FromQt(FClassList->itemText(index)));
    FNewClassName->setText(ToQt(ProposeComponentName(base, taken)));
}

void TPackageCompExpertPage::UpdateFileName() {
    const std::string className = Trim(Text(FNewClassName));
    std::string name = ProposeUnitName(className, ".pas");
    if (name.empty()) {
        // This drops the folder along with the name, so the next proposal takes its folder from
        // the settings.
        FEditFileName->clear();
        return;
    }
    // An ancestor shown as "TButton [QStdCtrls]" turns Foo.pas into QFoo.pas. The size test covers
    // a text that ends in "[", as it may while the user is typing.
    const std::string ancestor = GetInheritedClass();
    if (const size_t bracket = ancestor.find('[');
        bracket != ancestor.npos && bracket + 1 < ancestor.size() && ancestor[bracket + 1] == 'Q')
        name = "Q" + name;
    // The folder already in the field wins, then the one used last, then the start-up folder. With
    // /work/Button1.pas in the field, the class TGauge gives /work/Gauge.pas.
    std::string folder = ExtractFileDir(Text(FEditFileName));
    if (folder.empty())
        folder = Setting("UnitDirName");
    if (folder.empty())
        folder = tavrin::StartupDir;
    FEditFileName->setText(ToQt(tavrin::ExpandRootMacro(JoinPath(folder, name))));
    FPathUptoDate = false;
}

void TPackageCompExpertPage::UpdateSearchPath(const std::string& fileName) {
    tavrin::TDirList list(FFilePath, Text(FEditSearchPath));
    FPathUptoDate = true;
    list.IncludePathOfNewFile(tavrin::CollapseRootMacro(fileName));
    // Written back only when the list differs, because setText() would also reset the cursor and
    // the undo history of the field.
    if (list.DirList() != Text(FEditSearchPath))
        FEditSearchPath->setText(ToQt(list.DirList()));
}

// Asks only that the fields are filled; whether the entries are right is checked on acceptance.
void TPackageCompExpertPage::EnableButtons() {
    DoEnableButtons(!GetInheritedClass().empty() && !Trim(Text(FNewClassName)).empty() &&
                    !Trim(Text(FEditFileName)).empty());
}

void TPackageCompExpertPage::ValidateFileName() {
    const std::string fileName = GetResultFileName();
    try {
        ValidateModuleName(ExtractFileStem(fileName));
    } catch (const Exception&) {
        FEditFileName->selectAll();
        FEditFileName->setFocus();
        throw;
    }
    // An earlier "No" may have been meant for another file name. Kept, it would make
    // CreateComponent() open a file where it has to write one.
    FUseExistingFile = false;
    if (!FileExists(fileName))
        return;
    switch (MessageDlg(Format("%s already exists.\nDo you want to replace it?", fileName), TMsgDlgType::Confirmation,
                       Yes | No | Cancel)) {
    case TModalResult::Yes: break;
    case TModalResult::No: FUseExistingFile = true; break;
    // Cancel ends up here, and ValidateUnit() turns the EAbort into an empty file name.
    default: throw EAbort();
    }
}

// The checks that throw come before the questions, and creating the folder comes last, so the user
// is not asked about a file or folder while another entry is still wrong.
std::string TPackageCompExpertPage::ValidateUnit() {
    const std::string className = Trim(Text(FNewClassName));
    ValidateIdent(className);
    // The part after the T becomes the proposed unit name, so it has to be an identifier too:
    // T1Foo is one, but 1Foo is not.
    if (className.size() > 0 && className[0] == 'T')
        ValidateIdent(className.substr(1));
    // The entries carry their unit in brackets, which is cut off before comparing. Case is
    // ignored, as it is in Pascal names.
    for (int index = 0; index < FClassList->count(); ++index)
        if (SameText(ComponentClassName(FromQt(FClassList->itemText(index))), className))
            throw EModuleError(Format("A component class named %s already exists", className), 5195);
    ValidateIdent(ComponentClassName(GetInheritedClass()));
    if (Trim(FromQt(FPageNames->currentText())).empty())
        throw EModuleError("Page name cannot be blank");
    try {
        // Only a declined question is caught here; a bad module name goes on to the caller as an
        // error.
        ValidateFileName();
    } catch (const EAbort&) {
        return {};
    }
    const std::string fileName = GetResultFileName();
    if (!FPathUptoDate)
        UpdateSearchPath(fileName);
    if (const std::string folder = ExtractFileDir(fileName); !folder.empty() && !DirectoryExists(folder)) {
        if (!Confirm(Format("Directory %s does not exist. Create it?", folder)))
            return {};
        // Success is judged by looking for the folder again, whatever the attempt itself reported.
        Guarded([&] { ForceDirectories(folder); });
        if (!DirectoryExists(folder))
            throw EModuleError(Format("Directory %s could not be created", folder));
    }
    return fileName;
}

void TPackageCompExpertPage::Validate() {
    const std::string fileName = ValidateUnit();
    if (fileName.empty())
        throw EAbort();
    CreateComponent(fileName);
}

void TPackageCompExpertPage::CreateComponent(const std::string& fileName) {
    // A file the user kept is opened as it is: the class, ancestor and page entered on the page do
    // not go into it.
    if (FUseExistingFile) {
        FModule = tavrin::OpenFile(fileName, false, true);
    } else {
        const auto frameworks = Service<tavrin::IFrameworkServices>();
        const TStrings names = frameworks ? frameworks->GetFrameworks(sSarvikPersonality) : TStrings{};
        // The list is empty for a missing service as well, so past this test frameworks is not
        // null. The first framework in the list is the one used.
        if (names.empty())
            throw EModuleError("No component creator is registered for Pascal");
        FModule = frameworks->GetComponentCreator(names.front(), sSarvikPersonality)
                      ->CreateComponent(fileName, Trim(Text(FNewClassName)), Trim(FromQt(FPageNames->currentText())),
                                        ComponentClassName(GetInheritedClass()));
    }
    if (FModule)
        FModule->Show();
    // The field then shows the full name, with the macro expanded and the extension added.
    FEditFileName->setText(ToQt(fileName));
    // The next page reads the palette page back in its constructor, and UpdateFileName() reads the
    // folder when the field holds none.
    if (tavrin::HasAppIniFile()) {
        tavrin::AppIniFile().WriteString(SettingsSection, "PalettePage", Trim(FromQt(FPageNames->currentText())));
        tavrin::AppIniFile().WriteString(SettingsSection, "UnitDirName", ExtractFileDir(fileName));
    }
}

}  // namespace pellam
