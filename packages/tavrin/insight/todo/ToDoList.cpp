/*
 * Lists the to-do items of the active project and of the open files, and ticks them done in their
 * sources. Languages register in two static lists: file handlers find items, manager creators lead
 * to the object that changes them. Refresh pairs files with handlers and lets FReads read them on
 * another thread; the items come back into FItems, and ShowItems filters and sorts their indexes
 * into FShown, one for each row of the tree. A tick travels back through ToggleToDoItem into the
 * edit buffer.
 */
#include "tavrin/insight/todo/ToDoList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QTimer>
#include <optional>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/insight/todo/IDEToDoIntf.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Actions.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char SectionName[] = "ToDoList";
// In milliseconds. Starting the timer again restarts it, so a burst of changes leads to one
// refresh, half a second after the last.
constexpr int RefreshDelay = 500;

struct EToDoError : Exception {
    using Exception::Exception;
};

// A carriage return vanishes and a line feed becomes a space, so "a\r\nb" gives "a b" with one
// space, not two.
std::string OneLine(std::string_view text) {
    std::string line;
    for (const char c : text)
        if (c != '\r')
            line += c == '\n' ? ' ' : c;
    return line;
}

// What the languages registered, newest last: the newest that takes a file wins.
std::vector<TCFileHandlerClass> FileHandlers;
std::vector<TToDoManagerCreator*> ManagerCreators;

/// The list's manager of one source: it edits the items of a file that a language claimed.
class TSourceToDoManager : public ISourceToDoManager {
public:
    TSourceToDoManager(std::string_view moduleFileName, std::string_view sourceFileName)
        : FModuleFileName(moduleFileName), FSourceFileName(sourceFileName) {}

    // Replaces the item's body in the edit buffer. The offsets stem from an earlier read and may
    // have moved since, so the text there must first prove to be the one that was read.
    void Toggle(const TToDoItem& item) {
        TEditBuffer* buffer = OpenBufferForShow(FSourceFileName, {});
        if (!buffer)
            throw EToDoError(Format("Cannot open \"%s\".", FSourceFileName));
        const Ref<ISource> source = SourceOf(*buffer);
        // Only the item's own text is read: a tick in the list copied all of a large unit on the main thread.
        const Ref<IReader> reader = source->GetReader();
        // The second test asks for the body's last byte, which is missing when the source has
        // become too short. For a body at 10 to 14 it reads byte 13; then the four bytes from 10
        // are compared with Body.
        if (item.BodyStart < 0 || (item.BodyEnd > 0 && reader->GetText(item.BodyEnd - 1, 1).empty()) ||
            reader->GetText(item.BodyStart, static_cast<int>(item.Body.size())) != item.Body)
            throw EToDoError(Format("The to-do item \"%s\" is no longer where it was read in %s.", OneLine(item.Text),
                                    ExtractFileName(FSourceFileName)));
        // The writer moves forward through the source, so the order of these calls is fixed. For a
        // body at 10 to 14, bytes 0 to 9 are kept, 10 to 13 dropped, and the new body goes in
        // there.
        const Ref<IWriter> writer = source->GetUndoableWriter();
        writer->CopyTo(item.BodyStart);
        writer->DeleteTo(item.BodyEnd);
        writer->Insert(ToggledBody(item));
    }

private:
    std::string FModuleFileName, FSourceFileName;
};

// Creates a handler from each class just to ask whether it takes the file, and answers the class,
// not that handler. Null when none does.
TCFileHandlerClass FindFileHandler(std::string_view fileName) {
    for (auto handler = FileHandlers.rbegin(); handler != FileHandlers.rend(); ++handler)
        if ((*handler)(fileName)->CanHandleFile(fileName))
            return *handler;
    return nullptr;
}

// Null when no creator claims the file, and also when the newest one that does makes a manager of
// another class: older creators are then not asked. CreateSourceToDoManager supplies managers of
// the right class.
Ref<TSourceToDoManager> SourceManagerFor(std::string_view fileName) {
    for (auto creator = ManagerCreators.rbegin(); creator != ManagerCreators.rend(); ++creator)
        if ((*creator)->CanHandleFile(fileName))
            return Supports<TSourceToDoManager>((*creator)->CreateManager(fileName, true));
    return nullptr;
}

// Gives languages access to the static lists above. It has no state of its own, and the creators
// are kept as pointers that it does not own.
class TToDoRegistry : public IToDoRegistry {
public:
    void RegisterCFileHandler(TCFileHandlerClass handler) override { FileHandlers.push_back(handler); }
    void UnregisterCFileHandler(TCFileHandlerClass handler) override { std::erase(FileHandlers, handler); }
    TCFileHandlerClass GetCFileHandler(std::string_view fileName) override { return FindFileHandler(fileName); }
    void RegisterToDoManagerCreator(TToDoManagerCreator& creator) override { ManagerCreators.push_back(&creator); }
    void UnRegisterToDoManagerCreator(TToDoManagerCreator& creator) override {
        std::erase(ManagerCreators, &creator);
    }
    Ref<IToDoManager> CreateSourceToDoManager(std::string_view module, std::string_view source, bool) override {
        return New<TSourceToDoManager>(module, source);
    }
};

TOTAExtensionSlot RegistrySlot;

void OfferRegistry() {
    RegistrySlot.Add(New<TToDoRegistry>());
}

void WithdrawRegistry() {
    RegistrySlot.Remove();
    FileHandlers.clear();
    ManagerCreators.clear();
}

// These values index the three arrays below and number the saved column widths. A new column needs
// an entry at the same place in each array, and a case in CellText if it shows text.
enum TColumn { colDone, colPriority, colText, colModule, colOwner, colCategory };
constexpr std::string_view ColumnCaptions[] = {"Done", "Priority", "Action Item", "Module", "Owner", "Category"};
constexpr int ColumnWidths[] = {50, 60, 280, 140, 80, 80};
constexpr TToDoSortOrder ColumnOrders[] = {TToDoSortOrder::tdsChecked, TToDoSortOrder::tdsPriority,
                                           TToDoSortOrder::tdsAlpha,   TToDoSortOrder::tdsModule,
                                           TToDoSortOrder::tdsOwner,   TToDoSortOrder::tdsCategory};
// Stands first in both filter boxes. Chosen recognises it by its index 0, not by this text.
constexpr char AllText[] = "(All)";

/// The items as rows; a node's index is that of its item.
class TToDoListForm : public TDockableForm {
public:
    TToDoListForm() : TDockableForm(SectionName, "To-Do List") {
        DefaultEdge = TDockEdge::BottomCenter;
        for (int column = 0; column < static_cast<int>(std::size(ColumnCaptions)); ++column)
            FTree->AddColumn(ColumnCaptions[column], ColumnWidths[column]);
        FTree->setRootIsDecorated(false);
        FTree->OnGetText = [this](TVirtualNode& node, int column) { return CellText(Item(node), column); };
        FTree->OnChecked.Add(this, [this](TVirtualNode& node) { Guarded([&] { Toggle(node); }); });
        FTree->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
            if (hit.Node)
                GotoItem(*hit.Node);
        });
        FTree->OnEnter.Add(this, [this](TVirtualNode& node) { GotoItem(node); });
        FTree->OnHeaderClick.Add(this, [this](int column) {
            FSortOrder = ColumnOrders[column];
            ShowItems();
        });
        SetBody(Column{Row{FShowDone, Label("OwnerLabel", "&Owner:"), FOwner, Label("CategoryLabel", "&Category:"),
                           FCategory, Stretch()},
                       Stretch(FTree)},
                TMargins::Usual);
        for (QComboBox* box : {FOwner, FCategory})
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // FillFilters changes these controls too. Without the check, setting the first one could
        // run ShowItems while the boxes still hold their old names, and ShowItems would then
        // overwrite the owner and category in FFilter before they were filled in.
        OnChange({FShowDone, FOwner, FCategory}, [this] {
            if (!FFilling)
                ShowItems();
        });
        FRefreshTimer.setSingleShot(true);
        FRefreshTimer.setInterval(RefreshDelay);
        Connect(&FRefreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
        // Typing, opening files and changing projects change what the list would show.
        if (const auto ages = Service<IEditBufferAges>())
            ages->EvAgeChanged.Add(this, [this](const std::string&) { RefreshSoon(); });
        if (const auto buffers = Service<IEditBufferEvents>())
            buffers->EvEditBufferCreated.Add(this, [this](TEditBuffer&) { RefreshSoon(); });
        if (const auto changes = Service<IProjectGroupChanges>())
            changes->EvChanged.Add(this, [this](TGroupChange, TBaseProject*) { RefreshSoon(); });
        BuildLocalMenu();
    }

    /// The files are read on a thread of their own, open ones from their buffers, and the list fills when they have
    /// been, unless a later refresh has begun meanwhile: a refresh read each file twice on the main thread.
    void Refresh() {
        FRefreshTimer.stop();
        TToDoFiles files;
        // The handler is looked up here, on the main thread, where FileHandlers is changed. Files
        // that no handler takes are left out.
        for (auto& file : ToDoListFiles())
            if (const TCFileHandlerClass handler = FindFileHandler(file))
                files.emplace_back(std::move(file), handler);
        // The callback may use the form because FReads is its member, and items that arrive after
        // FReads has ended are dropped. FillFilters comes first, as ShowItems reads the filter
        // from the boxes.
        FReads.Start(std::move(files), [this](std::vector<TToDoItem> items) {
            FItems = std::move(items);
            FillFilters();
            ShowItems();
        });
    }

    void SaveWindowState(TCustomIniFile& desktop, bool isProject) override {
        TDockableForm::SaveWindowState(desktop, isProject);
        desktop.WriteBool(SectionName, "ShowDone", FShowDone->isChecked());
        desktop.WriteString(SectionName, "Owner", FFilter.Owner);
        desktop.WriteString(SectionName, "Category", FFilter.Category);
        desktop.WriteInteger(SectionName, "SortOrder", static_cast<int>(FSortOrder));
        for (int column = 0; column < static_cast<int>(std::size(ColumnCaptions)); ++column)
            desktop.WriteInteger(SectionName, Format("Column%dWidth", column), FTree->header()->sectionSize(column));
    }

    void LoadWindowState(const TCustomIniFile& desktop) override {
        TDockableForm::LoadWindowState(desktop);
        FFilter.ShowDone = desktop.ReadBool(SectionName, "ShowDone", true);
        FFilter.Owner = desktop.ReadString(SectionName, "Owner", "");
        FFilter.Category = desktop.ReadString(SectionName, "Category", "");
        const int order = desktop.ReadInteger(SectionName, "SortOrder", static_cast<int>(TToDoSortOrder::tdsPriority));
        // A number outside the enumeration leaves the present order as it is.
        if (order >= 0 && order <= static_cast<int>(TToDoSortOrder::tdsCategory))
            FSortOrder = static_cast<TToDoSortOrder>(order);
        for (int column = 0; column < static_cast<int>(std::size(ColumnCaptions)); ++column)
            FTree->header()->resizeSection(column, desktop.ReadInteger(SectionName, Format("Column%dWidth", column),
                                                                       FTree->header()->sectionSize(column)));
        // FillFilters carries the loaded filter into the controls, and ShowItems reads it back
        // from them. In the other order the old state of the controls would replace what was
        // loaded.
        FillFilters();
        ShowItems();
    }

protected:
    // RefreshSoon ignores changes while the window is hidden, so showing it has to catch up.
    void showEvent(QShowEvent* event) override {
        TDockableForm::showEvent(event);
        Guarded([this] { Refresh(); });
    }

private:
    void RefreshSoon() {
        if (isVisible())
            FRefreshTimer.start();
    }

    // The row leads to a place in FShown, and that to the item: with FShown {4, 1}, row 0 is
    // FItems[4].
    const TToDoItem& Item(const TVirtualNode& node) const { return FItems[FShown[node.Index()]]; }

    static std::string CellText(const TToDoItem& item, int column) {
        switch (column) {
            case colPriority: return item.Priority ? Format("%d", item.Priority) : std::string();
            case colText: return OneLine(item.Text);
            case colModule: return ExtractFileName(item.FileName);
            case colOwner: return item.Owner;
            case colCategory: return item.Category;
            default: return {};
        }
    }

    void FillFilters() {
        const TScopedValue filling(FFilling, true);
        FShowDone->setChecked(FFilter.ShowDone);
        Fill(*FOwner, DistinctOwners(FItems), FFilter.Owner);
        Fill(*FCategory, DistinctCategories(FItems), FFilter.Category);
    }

    // Keeps a choice that no item has any more, or has yet, so that a refresh does not drop the
    // user's filter. With names {"a", "b"} and "c" chosen, the box gets {"(All)", "a", "b", "c"}
    // and index 3 becomes current.
    static void Fill(QComboBox& box, TStrings names, const std::string& chosen) {
        if (!chosen.empty() && IndexText(chosen, names) < 0)
            names.push_back(chosen);
        names.insert(names.begin(), AllText);
        SetItems(&box, names);
        box.setCurrentIndex(std::max(IndexText(chosen.empty() ? std::string(AllText) : chosen, names), 0));
    }

    std::string Chosen(const QComboBox& box) const { return box.currentIndex() > 0 ? FromQt(box.currentText()) : ""; }

    // Sorts indexes and leaves the items in place. If the second of three items fails the filter,
    // FShown starts as {0, 2}, and the sort may turn it into {2, 0}.
    void ShowItems() {
        FFilter = {.ShowDone = FShowDone->isChecked(), .Owner = Chosen(*FOwner), .Category = Chosen(*FCategory)};
        FShown.clear();
        for (size_t index = 0; index < FItems.size(); ++index)
            if (FFilter.Passes(FItems[index]))
                FShown.push_back(index);
        std::ranges::stable_sort(FShown, [this](size_t a, size_t b) { return ToDoLess(FItems[a], FItems[b], FSortOrder); });
        FTree->BeginUpdate();
        FTree->Clear();
        FTree->SetRootNodeCount(static_cast<int>(FShown.size()));
        // The texts are asked for through OnGetText, but check marks have to be set on the new
        // nodes.
        for (TVirtualNode* node = FTree->First(); node; node = FTree->Next(node))
            FTree->SetChecked(node, Item(*node).Done);
        FTree->EndUpdate();
    }

    // Changes the source first and then the items in memory. The index is taken at the start
    // because ShowItems clears the tree, after which the node must no longer be used.
    void Toggle(TVirtualNode& node) {
        const size_t index = FShown[node.Index()];
        const TToDoItem item = FItems[index];
        // The list shows the file as it is now, whether or not the change was made; until the files have been read
        // again, the change stands in the list as it was made.
        TFinally refresh([this] { Guarded([this] { Refresh(); }); });
        ToggleToDoItem(item);
        // Later items of the same file move with the new body, so a second tick made before the
        // files are read again still finds its text where the item says.
        ToggledInSource(FItems, index);
        ShowItems();
    }

    void GotoItem(TVirtualNode& node) {
        const TToDoItem& item = Item(node);
        ShowInEditor(item.FileName, item.Line);
    }

    void BuildLocalMenu() {
        auto* menu = new TMenu("ToDoListMenu", {}, this);
        // GotoItem needs a node; the Enabled condition keeps the command from running without a
        // focused one.
        menu->Add(DockActionList->Add({.Name = "ToDoOpenCmd",
                                       .Caption = "&Open",
                                       .Execute = [this] { GotoItem(*FTree->FocusedNode()); },
                                       .Enabled = [this] { return FTree->FocusedNode() != nullptr; }}));
        menu->Add(DockActionList->Add({.Name = "ToDoRefreshCmd",
                                       .Caption = "&Refresh",
                                       .Shortcut = "F5",
                                       .Execute = [this] { Refresh(); }}));
        SetLocalMenu(menu);
    }

    std::vector<TToDoItem> FItems;
    TToDoReads FReads;
    /// The indexes of the items that pass the filters, in the order shown.
    std::vector<size_t> FShown;
    TToDoFilter FFilter;
    TToDoSortOrder FSortOrder = TToDoSortOrder::tdsPriority;
    bool FFilling = false;
    QTimer FRefreshTimer;
    TVirtualTree* FTree = new TVirtualTree("ToDoTree");
    QCheckBox* FShowDone = CheckBox("ShowDoneCheck", "Show &done", true);
    QComboBox* FOwner = ComboBox("OwnerCombo");
    QComboBox* FCategory = ComboBox("CategoryCombo");
};

TUnitWindow<TToDoListForm> Form;
std::optional<TObject> Listener;

void AddViewMenuItem() {
    TAction* command = QuorvelIDE->GetActionList()->Add({.Name = "ViewToDoListCommand",
                                                         .Caption = "To-D&o List",
                                                         .Category = "View",
                                                         .Hint = "View To-Do List",
                                                         .Execute = [] { FocusWindow(Form.Get()); }});
    SetMenuItemName(command, "ViewToDoListItem");
    InsertMenuItem(QuorvelIDE->GetMainMenu(), TMenuPlace::Before, "ViewWindowsSeparator", command);
}

}  // namespace

// Names are compared exactly, and a repeated one keeps its first place: project files {a, b} and
// open files {b, c} give {a, b, c}. Empty names are skipped.
TStrings ToDoListFiles() {
    TStrings files;
    auto add = [&files](const std::string& file) {
        if (!file.empty() && std::ranges::find(files, file) == files.end())
            files.push_back(file);
    };
    if (const auto project = Supports<ICustomProjectGroupProject>(MainProjectGroup().GetActiveProject())) {
        add(project->GetProjectFileName());
        for (int index = 0; index < project->GetModuleCount(); ++index)
            add(project->GetFileName(index));
    }
    for (TEditBuffer* buffer : EditBufferList())
        add(buffer->FileName());
    return files;
}

void ToggleToDoItem(const TToDoItem& item) {
    const auto manager = SourceManagerFor(item.FileName);
    if (!manager)
        throw EToDoError(Format("The to-do items of %s cannot be changed here.", ExtractFileName(item.FileName)));
    manager->Toggle(item);
}

// The registry is offered first, so languages can register before any window exists. The menu item
// waits for the main form, whose menu it joins.
void InitToDoList() {
    OfferRegistry();
    RegisterDesktopFormClass(SectionName, "ToDoListForm", [] { return &Form.Get(); });
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddViewMenuItem);
    MainFormDestroyed().Add(&*Listener, [] { Form.Reset(); });
}

// The order matters. The window goes before Finish, so that it cannot start another read, and the
// handlers are cleared last, because a read that is still running may use them until Finish has
// waited for it.
void DoneToDoList() {
    Listener.reset();
    UnregisterDesktopFormClass(SectionName);
    Form.Reset();
    TToDoReads::Finish();
    WithdrawRegistry();
}

}  // namespace tavrin
