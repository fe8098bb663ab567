/*
 * Lets the user choose the built-in viewer for differences and for merges, and keep a list of
 * external programs for each. Both option pages share one base class, which works on a manager
 * passed to it, while a dialog collects the fields of one external program. Adding, editing and
 * deleting change the manager at once, whereas the chosen defaults stay in the page until it is
 * accepted. The manager's items are therefore backed up when a page is built, and closing the page
 * either reverts or saves them. The two free functions run the dialog and answer the resulting
 * title, or an empty string when nothing was changed.
 */
#include "tavrin/workbench/differences/DiffViewerPages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "base/Format.h"
#include "base/Paths.h"
#include "controls/PropertySheets.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/OptionAreas.h"
#include "tavrin/workbench/differences/DiffViewers.h"
#include "ui/Actions.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

// Each name goes into its page's description and is used again to unregister the page, so both
// ends have to use the same constant.
constexpr char DiffPageClass[] = "TDifferenceViewerPage", MergePageClass[] = "TMergeViewerPage";
// Serves as the dialog's object name and as the settings section that keeps its size.
constexpr char DialogSection[] = "TNewDiffViewDialog";

// Only gathers and checks the fields: it asks the manager for macros and existing titles but never
// changes it. The caller reads the fields after Execute and stores them itself.
class TNewDiffViewDialog : public TDialog {
public:
    /// `editing` names the program being edited, which may keep its title.
    TNewDiffViewDialog(std::string_view caption, TBaseDifferenceManager& manager, int helpContext,
                       std::string_view editing = {})
        : TDialog(caption, helpContext) {
        setObjectName(DialogSection);
        FMacros->setObjectName("MacroList");
        FMacros->setRootIsDecorated(false);
        FMacros->setHeaderLabels({"Macro", "Description"});
        for (const TViewerMacro& macro : manager.GetMacros()) {
            auto* row = new QTreeWidgetItem(FMacros);
            // The cell holds the macro just as the parameters need it, since InsertMacro copies
            // its text unchanged: a macro named X is listed and inserted as $(X).
            row->setText(0, ToQt(Concat({"$(", macro.Name, ")"})));
            row->setText(1, ToQt(macro.Description));
        }
        auto* insert = new TAction(this, {.Name = "InsertMacroAction",
                                          .Caption = "Insert selected Macro into Parameters",
                                          .Execute = [this] { InsertMacro(); },
                                          .Enabled = [this] { return FMacros->currentItem() != nullptr; }});
        auto* insertButton = Button("InsertButton", "&Insert", [insert] { insert->trigger(); });
        SetBody(Column{
            Form{{"&Title:", FTitle},
                 {"&Program:", Row{Stretch(FProgram), Button("BrowseButton", "...",
                                                             [this] { BrowseForProgram(*FProgram, *FWorkingDir); })}},
                 {"&Working directory:", FWorkingDir},
                 {"P&arameters:", FParameters}},
            Stretch(Row{Stretch(FMacros), Column{insertButton, Stretch()}}), Buttons(Ok | Cancel | Help)});
        // Set before the stored size is applied, because Qt keeps resize within the minimum: a
        // stored size smaller than the layout needs cannot cut off controls.
        setMinimumSize(sizeHint());
        resize(AppIniFile().ReadInteger(DialogSection, "Width", width()),
               AppIniFile().ReadInteger(DialogSection, "Height", height()));
        Connect(FMacros, &QTreeWidget::itemDoubleClicked, this, [this] { InsertMacro(); });
        Connect(FMacros, &QTreeWidget::currentItemChanged, this,
                [insertButton, this] { insertButton->setEnabled(FMacros->currentItem()); });
        // The signal above comes only when the current row changes, so the starting state is set
        // by hand; the same goes for the UpdateOk call below.
        insertButton->setEnabled(false);
        OnChange({FTitle, FProgram}, [this] { UpdateOk(); });
        UpdateOk();
        // The title is the program's key in the settings: another program's would replace it, and a "\" would
        // make a section of its own.
        OnAccept([this, &manager, editing = std::string(editing)] {
            const std::string title = Title();
            if (ContainsStr(title, "\\"))
                throw Exception("A title cannot contain \"\\\"");
            TExternalItem* existing = nullptr;
            // An edited program that keeps its title would find itself in the manager, so the
            // lookup is skipped for it. Editing "A", the title "A" passes, while "B" is refused if
            // another program has it. When adding, `editing` is empty and OK needs a title, so the
            // lookup runs.
            if (!SameText(title, editing) && manager.GetExternalByName(title, existing))
                throw Exception(Format("A viewer called %s already exists", title));
        });
        // The result is ignored, so the size is remembered after Cancel as well.
        Closed.Add(this, [this](TModalResult) {
            AppIniFile().WriteInteger(DialogSection, "Width", width());
            AppIniFile().WriteInteger(DialogSection, "Height", height());
        });
    }

    void Fill(const TExternalItem& item) {
        SetText(FTitle, item.Title);
        SetText(FProgram, item.ProgramName);
        SetText(FWorkingDir, item.WorkingDir);
        SetText(FParameters, item.CommandLine);
    }
    std::string Title() const { return Text(FTitle); }
    std::string ProgramName() const { return Text(FProgram); }
    std::string WorkingDir() const { return Text(FWorkingDir); }
    std::string Parameters() const { return Text(FParameters); }

private:
    // Title and program are required; the working directory and the parameters may stay empty.
    void UpdateOk() {
        if (QPushButton* ok = StandardButton(Ok))
            ok->setEnabled(!Text(FTitle).empty() && !Text(FProgram).empty());
    }

    void InsertMacro() {
        // Without a current row there is nothing to insert. QLineEdit puts the text at the cursor
        // and replaces a selection if there is one.
        if (QTreeWidgetItem* row = FMacros->currentItem())
            FParameters->insert(row->text(0));
    }

    QLineEdit* FTitle = Edit("TitleEdit");
    QLineEdit* FProgram = Edit("ProgramEdit");
    QLineEdit* FWorkingDir = Edit("WorkingDirEdit");
    QLineEdit* FParameters = Edit("ParametersEdit");
    QTreeWidget* FMacros = new QTreeWidget(this);
};

using K = TControlKind;

/// The two pages differ only in their texts.
constexpr TDescribedControl ViewerButtons[] = {
    {K::Button, "DefaultViewerButton", "De&fault"},
    {K::Button, "AddViewerButton", "&Add"},
    {K::Button, "DeleteViewerButton", "Dele&te"},
    {K::Button, "EditViewerButton", "Ed&it"},
};
// The page looks its labels, buttons and group up by these names, so a name changed here must be
// changed in the page and in the other table too.
constexpr TDescribedControl DiffControls[] = {
    {K::Label, "", "&Default internal difference viewer:", "", "DefaultInternalCombo"},
    {K::Label, "", "&External difference viewers:", "", "ExternalList"},
    ViewerButtons[0],
    ViewerButtons[1],
    ViewerButtons[2],
    ViewerButtons[3],
    {K::Group, "PreferredGroup", " Preferred difference viewer "},
};
constexpr TDescribedControl MergeControls[] = {
    {K::Label, "", "&Default internal merge viewer:", "", "DefaultInternalCombo"},
    {K::Label, "", "&External merge viewers:", "", "ExternalList"},
    ViewerButtons[0],
    ViewerButtons[1],
    ViewerButtons[2],
    ViewerButtons[3],
    {K::Group, "PreferredGroup", " Preferred merge viewer "},
};
constexpr TPageDescription DiffPage{DiffPageClass, "Difference Viewer", EnvironmentOptionsArea, 2108, DiffControls};
constexpr TPageDescription MergePage{MergePageClass, "Merge Viewer", EnvironmentOptionsArea, 2109, MergeControls};

// Holds the description by reference, and the page in turn keeps a reference to this struct, so
// both must outlive the page; the constants below do.
struct TPageTexts {
    const TPageDescription& Page;
    const char* AddEditTitle;
    int AddEditHelpContext;
};

constexpr TPageTexts DiffTexts{DiffPage, "External Difference Viewer", 16004};
constexpr TPageTexts MergeTexts{MergePage, "External Merge Viewer", 16005};

/// Edits the manager's programs in place; Cancel puts them back, OK stores them with the defaults.
class TBaseDifferenceViewerPage : public TPropertySheet {
public:
    TBaseDifferenceViewerPage(TBaseDifferenceManager& manager, const TPageTexts& texts)
        : TPropertySheet(texts.Page),
          Manager(manager),
          FTexts(texts),
          FPreferred(RadioGroup(texts.Page, "PreferredGroup", {"I&nternal viewer", "E&xternal viewer"})) {
        const TPageDescription& d = texts.Page;
        SetBody(Column{Form{{FieldLabel(d, "DefaultInternalCombo"), FInternal}}, FieldLabel(d, "ExternalList"),
                       Stretch(Row{Stretch(FExternal), Column{FDefault, FAdd, FDelete, FEdit, Stretch()}}),
                       FPreferred});
        // Rows are placed in sorted order as they are added, so a row number says nothing about
        // the manager's order, and programs are matched by title instead.
        FExternal->setSortingEnabled(true);
        // Has to come before the user can reach the buttons, as they change the manager's items
        // directly and RevertItems relies on this copy.
        Manager.BackUpItems();
        // Working copies, read before FillInternal and UpdateControls, which select and embolden
        // by them.
        DefaultDiff = Manager.DefaultInternal;
        DefaultExternalDiff = Manager.DefaultExternal;
        TStrings names;
        Manager.GetExternalList(names);
        for (const std::string& name : names)
            FExternal->addItem(ToQt(name));
        FPreferred->SetItemIndex(Manager.Preferred == TPreferredViewer::Internal ? 0 : 1);
        FillInternal();
        // Qt sends `activated` for a choice by the user, not for setCurrentIndex. A stored viewer
        // that is not registered now thus keeps its name in DefaultDiff, although the box shows a
        // substitute, until the user picks another.
        Connect(FInternal, &QComboBox::activated, this,
                [this](int index) { DefaultDiff = FromQt(FInternal->itemData(index).toString()); });
        Connect(FExternal, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
        Connect(FExternal, &QListWidget::itemDoubleClicked, this, [this] {
            if (FEdit->isEnabled())
                EditItem();
            else if (FAdd->isEnabled())
                AddItem();
        });
        UpdateControls();
        On<TCloseMessage>([this](TCloseMessage& message) {
            if (!message.Accepted) {
                Manager.RevertItems();
                return;
            }
            // The items are already up to date in the manager; the choices kept in the page are
            // handed over before SaveItems so that it finds them in place.
            Manager.DefaultInternal = DefaultDiff;
            Manager.DefaultExternal = DefaultExternalDiff;
            Manager.Preferred = FPreferred->ItemIndex() == 1 ? TPreferredViewer::External : TPreferredViewer::Internal;
            Manager.SaveItems();
        });
    }

    TBaseDifferenceManager& Manager;
    std::string DefaultDiff, DefaultExternalDiff;

private:
    // Empty slots are skipped, so a position in the box can differ from the slot. The count taken
    // before addItem is the position the new entry gets: with slot 1 empty, the viewer of slot 2
    // lands at 1.
    void FillInternal() {
        int selected = -1, own = -1;
        for (int slot = 0; slot < Manager.GetCount(); ++slot) {
            const auto viewer = Manager.GetDiffViewers(slot);
            if (!viewer)
                continue;
            const std::string name = viewer->GetName();
            if (SameText(name, DefaultDiff))
                selected = FInternal->count();
            if (SameText(name, DefaultViewerName))
                own = FInternal->count();
            FInternal->addItem(ToQt(viewer->GetDisplayName()), ToQt(name));
        }
        // The stored default wins, then the viewer named DefaultViewerName, then the first entry.
        FInternal->setCurrentIndex(selected >= 0 ? selected : own >= 0 ? own : 0);
    }

    std::string Selected() const { return FExternal->currentItem() ? FromQt(FExternal->currentItem()->text()) : ""; }

    // Must run after each change to the list or to DefaultExternalDiff, as buttons, group and bold
    // type are all derived from them here.
    void UpdateControls() {
        const bool selected = FExternal->currentItem() != nullptr;
        for (QPushButton* button : {FDefault, FDelete, FEdit})
            button->setEnabled(selected);
        // With no external program left the choice falls back to the internal viewer, so accepting
        // the page cannot store a preference for an external one.
        FPreferred->setEnabled(FExternal->count() > 0);
        if (!FPreferred->isEnabled())
            FPreferred->SetItemIndex(0);
        // Goes over all rows, since the former default has to lose its bold type as well.
        for (int row = 0; row < FExternal->count(); ++row) {
            QFont font = FExternal->item(row)->font();
            font.setBold(SameText(FromQt(FExternal->item(row)->text()), DefaultExternalDiff));
            FExternal->item(row)->setFont(font);
        }
    }

    void AddItem() {
        const std::string name = AddDiffenceViewer(FTexts.AddEditTitle, Manager, FTexts.AddEditHelpContext);
        if (name.empty())
            return;
        // The first program added becomes the default; later ones leave an existing default alone.
        if (DefaultExternalDiff.empty())
            DefaultExternalDiff = name;
        auto* item = new QListWidgetItem(ToQt(name), FExternal);
        FExternal->setCurrentItem(item);
        UpdateControls();
    }

    void EditItem() {
        const std::string old = Selected();
        const std::string name = EditDiffenceViewer(FTexts.AddEditTitle, Manager, old, FTexts.AddEditHelpContext);
        // An unchanged title needs no work here: the manager already holds the new fields, and the
        // list shows titles only.
        if (name.empty() || name == old)
            return;
        // The default is kept by title, so it has to follow a renamed program. It does so before
        // the row is replaced, because that moves the current row and runs UpdateControls.
        if (SameText(DefaultExternalDiff, old))
            DefaultExternalDiff = name;
        delete FExternal->currentItem();
        FExternal->setCurrentItem(new QListWidgetItem(ToQt(name), FExternal));
        UpdateControls();
    }

    void DeleteItem() {
        // Read before the row goes, since deleting it makes another row current or none.
        const std::string name = Selected();
        delete FExternal->currentItem();
        Manager.DeleteExternal(name);
        // The default passes to the first remaining row in sorted order: with A, B and C listed
        // and B the default, deleting B makes A the default. An emptied list leaves no default.
        if (SameText(DefaultExternalDiff, name))
            DefaultExternalDiff = FExternal->count() > 0 ? FromQt(FExternal->item(0)->text()) : "";
        UpdateControls();
    }

    void MakeDefault() {
        DefaultExternalDiff = Selected();
        UpdateControls();
    }

    // Must stay declared ahead of the buttons: members are initialised in order of declaration,
    // and the buttons' initialisers read FTexts.Page.
    const TPageTexts& FTexts;
    QComboBox* FInternal = ComboBox("DefaultInternalCombo");
    QListWidget* FExternal = ListBox("ExternalList");
    QPushButton* FDefault = Button(FTexts.Page, "DefaultViewerButton", [this] { MakeDefault(); });
    QPushButton* FAdd = Button(FTexts.Page, "AddViewerButton", [this] { AddItem(); });
    QPushButton* FDelete = Button(FTexts.Page, "DeleteViewerButton", [this] { DeleteItem(); });
    QPushButton* FEdit = Button(FTexts.Page, "EditViewerButton", [this] { EditItem(); });
    TRadioGroup* FPreferred;
};

class TDifferenceViewerPage : public TBaseDifferenceViewerPage {
public:
    // The manager is fetched when a page is created, not when its class is registered, so the
    // service has to be available by then.
    TDifferenceViewerPage() : TBaseDifferenceViewerPage(Service<IDifferenceViewers>()->Differences(), DiffTexts) {}
};

class TMergeViewerPage : public TBaseDifferenceViewerPage {
public:
    TMergeViewerPage() : TBaseDifferenceViewerPage(Service<IDifferenceViewers>()->Merges(), MergeTexts) {}
};

}  // namespace

// An empty answer means the dialog was cancelled; it cannot be mistaken for a title, as OK is
// disabled while the title is empty. SaveItems is left to the caller.
std::string AddDiffenceViewer(std::string_view caption, TBaseDifferenceManager& manager, int helpContext) {
    TNewDiffViewDialog dialog(caption, manager, helpContext);
    if (!dialog.Execute())
        return {};
    const std::string name = dialog.Title();
    manager.AddNewExternal(TExternalItem(name, name, dialog.ProgramName(), dialog.WorkingDir(), dialog.Parameters(),
                                         manager.GetViewType()));
    return name;
}

// Answers an empty string both when no program has this name and when the dialog is cancelled; the
// manager is unchanged in either case.
std::string EditDiffenceViewer(std::string_view caption, TBaseDifferenceManager& manager, std::string_view name,
                               int helpContext) {
    TExternalItem* item = nullptr;
    if (!manager.GetExternalByName(name, item))
        return {};
    TNewDiffViewDialog dialog(caption, manager, helpContext, name);
    dialog.Fill(*item);
    if (!dialog.Execute())
        return {};
    // The item is stored anew under its new name, so that the list and the settings keep to one name.
    const std::string newName = dialog.Title();
    // Built in full before the old entry is deleted; `item` points into the manager's entry and is
    // not used after that. `name` is still needed then, so the caller must pass text of its own,
    // as EditItem does.
    TExternalItem edited(newName, newName, dialog.ProgramName(), dialog.WorkingDir(), dialog.Parameters(),
                         manager.GetViewType());
    // The old entry goes first: if the title was kept, adding first would leave two entries under
    // one name for the deletion to choose from.
    manager.DeleteExternal(name);
    manager.AddNewExternal(std::move(edited));
    return newName;
}

void InitDiffViewerPages() {
    RegisterPropertySheetClass<TDifferenceViewerPage>(DiffPage);
    RegisterPropertySheetClass<TMergeViewerPage>(MergePage);
}

void DoneDiffViewerPages() {
    UnregisterPropertySheetClass(DiffPageClass);
    UnregisterPropertySheetClass(MergePageClass);
}

}  // namespace tavrin
