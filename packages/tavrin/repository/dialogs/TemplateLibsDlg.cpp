/*
 * Shows a modal list of template libraries whose rows of plain text are the working copy. They are
 * filled from the saved list, changed by adding and removing, and read back through FileNames once
 * the user confirms, so cancelling alters neither the saved list nor the loaded libraries. Row 0
 * stands for the object repository itself; the buttons, the properties and FileNames rely on it
 * staying first.
 */
#include "tavrin/repository/dialogs/TemplateLibsDlg.h"

#include <QHeaderView>

#include "base/Format.h"
#include "base/Paths.h"
#include "controls/VirtualTree.h"
#include "tavrin/repository/dialogs/DialogMemory.h"
#include "tavrin/repository/dialogs/RepositConfigDlg.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/services/files/PathDisplay.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Actions.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

constexpr TListColumn Columns[] = {{"Name", 120}, {"Version", 60}, {"Description", 120}, {"Path", 120}};
// Must match the position of "Path" in Columns, because the path cell is also the data: FileNames
// and ShowProperties read the file name from it.
constexpr int PathColumn = 3;

/// The texts of a row. The first row is the object repository, and cannot be removed.
using TRow = std::array<std::string, std::size(Columns)>;

// A library that fails to load still gets a row with its path, so the user can see it and remove
// it. The version stays blank when the heading has no identifier.
TRow LibraryRow(const std::string& fileName) {
    TAddOnGalTemplateLib lib(fileName, GalleryManager->Creators());
    Guarded([&] { lib.LoadRepositoryHeading(); });
    const auto& heading = lib.Heading();
    return {heading.DisplayName, heading.IDString.empty() ? "" : heading.Version, heading.Description, fileName};
}

/// Asks again for as long as one of the files is no library.
TStrings AskForLibraries() {
    static std::string lastDirectory;
    TFileDialog dialog{.Title = "Open Template Library",
                       .Filter = Format("Template Library (*%0:s)|*%0:s|Any file (*.*)|*.*", TemplateLibExt),
                       .InitialDir = lastDirectory};
    // ValidateRepository reports failure by throwing; Guarded turns that into false, which opens
    // the dialog again.
    const auto isLibrary = [](const std::string& file) {
        return Guarded([&] { TAddOnGalTemplateLib(file, GalleryManager->Creators()).ValidateRepository(); });
    };
    // Cancelling gives an empty list, for which all_of is true, so the loop ends and the
    // remembered directory is kept.
    TStrings files;
    do
        files = dialog.OpenMany();
    while (!std::ranges::all_of(files, isLibrary));
    if (!files.empty())
        lastDirectory = ExtractFileDir(files.front());
    return files;
}

class TGalTemplateLibsDlg : public TDialog {
public:
    TGalTemplateLibsDlg();
    TStrings FileNames() const;

private:
    void BuildList();
    void UpdateButtons();
    void AddLibraries();
    void RemoveLibrary();
    void ShowProperties();

    TVirtualTree* FList = new TVirtualTree("LibraryList");
    QPushButton* FRemove = Button("RemoveButton", "&Remove", [this] { RemoveLibrary(); });
    QPushButton* FProperties = Button("PropertiesButton", "&Properties...", [this] { ShowProperties(); });
};

TGalTemplateLibsDlg::TGalTemplateLibsDlg() : TDialog("Template Libraries") {
    QPushButton* add = Button("AddButton", "&Add...", [this] { AddLibraries(); });
    SetBody(Column{Stretch(Row{Stretch(FList), Column{add, FRemove, FProperties, Stretch()}}),
                   Buttons(Ok | Cancel | Help)});
    (new TActionList(FList))->Add({.Name = "RemoveLibrary", .Shortcut = "Del", .Execute = [this] {
                                       // Goes through the button, since click() does nothing while
                                       // it is disabled: Del cannot remove row 0.
                                       FRemove->click();
                                   }});
    // The columns and the selection handler must exist before the rows are added, as the
    // SelectOnly at the end sets the buttons through that handler.
    BuildList();
    static TDialogMemory memory{{640, 320}};
    memory.Attach(*this);

    Guarded([] { ObjectRepository->LoadRepository(); });
    const auto& own = ObjectRepository->Heading();
    FList->AddChild(nullptr,
                    TRow{"Lintera Object Repository", own.Version, own.Description, ObjectRepository->GetPath()});
    for (const auto& fileName : LoadLibraryList())
        FList->AddChild(nullptr, LibraryRow(fileName));
    FList->SelectOnly(FList->First());
}

void TGalTemplateLibsDlg::BuildList() {
    for (const auto& [name, width] : Columns)
        FList->AddColumn(name, width);
    KeepColumnWidths(*this, *FList->header(), "Repository\\TemplateLibs", Columns);
    FList->setRootIsDecorated(false);
    // The hint gives the full text, as the path cell may show a shortened one.
    FList->OnGetHint = [](TVirtualNode& node, int column) { return node.As<TRow>()[column]; };
    FList->OnGetText = [this](TVirtualNode& node, int column) {
        const std::string& text = node.As<TRow>()[column];
        return column == PathColumn ? MinimizeName(text, FList->font(), FList->columnWidth(column) - 8) : text;
    };
    FList->OnSelectionChanged.Add(this, &TGalTemplateLibsDlg::UpdateButtons);
    FList->OnDoubleClick.Add(this, [this] { FProperties->click(); });
}

// Starts at child 1 to leave out the object repository, which is no add-on library.
TStrings TGalTemplateLibsDlg::FileNames() const {
    TStrings fileNames;
    for (TVirtualNode* node = FList->Child(nullptr, 1); node; node = node->NextSibling())
        fileNames.push_back(node->As<TRow>()[PathColumn]);
    return fileNames;
}

void TGalTemplateLibsDlg::UpdateButtons() {
    const TVirtualNode* node = FList->FirstSelected();
    FRemove->setEnabled(node && node->Index() > 0);
    FProperties->setEnabled(node);
}

void TGalTemplateLibsDlg::AddLibraries() {
    for (const auto& file : AskForLibraries()) {
        // Listed names may contain root macros, so they are expanded before the comparison.
        // FileNames is read again for each file, which also catches a file that comes twice in one
        // selection.
        const auto isSame = [&](const std::string& listed) { return SameFileName(ExpandRootFileName(listed), file); };
        if (std::ranges::none_of(FileNames(), isSame))
            FList->SelectOnly(FList->AddChild(nullptr, LibraryRow(file)));
    }
}

void TGalTemplateLibsDlg::RemoveLibrary() {
    TVirtualNode* node = FList->FirstSelected();
    // The neighbour is looked up while the node still exists. Removal is disabled for row 0, so a
    // previous sibling is there even when the last row goes.
    FList->SelectOnly(node->NextSibling() ? node->NextSibling() : node->PreviousSibling());
    FList->DeleteNode(node);
}

void TGalTemplateLibsDlg::ShowProperties() {
    TVirtualNode* node = FList->FirstSelected();
    if (node->Index() == 0) {
        EditRepository();
        return;
    }
    // Opens the library afresh from its path; if validation throws, the viewer is not reached.
    TAddOnGalTemplateLib lib(node->As<TRow>()[PathColumn], GalleryManager->Creators());
    lib.ValidateRepository();
    ViewAddOnRepository(lib);
}

}  // namespace

bool GalTemplateLibsDialog() {
    TGalTemplateLibsDlg dialog;
    dialog.OnAccept([&] {
        SaveLibraryList(dialog.FileNames());
        GalleryManager->GetAddOnTemplateLibs().SetFiles(dialog.FileNames());
    });
    return dialog.Execute();
}

}  // namespace tavrin
