#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <memory>
#include <numeric>

#include "base/Text.h"
#include "base/Threads.h"
#include "controls/FilterEdit.h"
#include "controls/VirtualTree.h"
#include "tavrin/repository/wizards/WizardPages.h"
#include "ui/Clipboard.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

using THolder = std::shared_ptr<const TSelectionItem>;

constexpr char LoadingText[] = "Loading...";
constexpr char NoItemsText[] = "No items available.";

bool ContainsText(const TSelectionItem& row, const std::string& lowered) {
    for (const std::string& value : row)
        if (LowerCase(value).find(lowered) != std::string::npos)
            return true;
    return false;
}

class TItemsWizardPage;

/// Scanners whose page has gone while a plug-in's list still answers them: each goes once it has ended, and nobody
/// waits for it.
std::vector<std::unique_ptr<TWorkerThread>>& LeftScanners() {
    static std::vector<std::unique_ptr<TWorkerThread>> scanners;
    return scanners;
}

void LetGo(std::unique_ptr<TWorkerThread> scanner) {
    if (!scanner)
        return;
    scanner->Terminate();
    if (!scanner->Finished())
        LeftScanners().push_back(std::move(scanner));
}

/// The rows that a plug-in's list answers, read on the scanner's thread.
std::vector<THolder> ReadRows(ISelectionManager& manager, const TWorkerThread& thread) {
    std::vector<THolder> rows;
    const auto add = [&rows](TSelectionItem values) {
        if (!values.empty())
            rows.push_back(std::make_shared<const TSelectionItem>(std::move(values)));
    };
    try {
        if (const auto list = Supports<ISelectionList>(&manager)) {
            for (int i = 0, count = list->Count(); i < count && !thread.Terminated(); ++i)
                add(list->GetItems(i));
        } else if (const auto enumerator = Supports<ISelectionEnumerator>(&manager)) {
            enumerator->Reset();
            while (!enumerator->AtEnd() && !thread.Terminated())
                add(enumerator->NextItem());
        }
    } catch (...) {
        // A manager that fails ends the scan; the rows read so far stay.
    }
    return rows;
}

/// The rows of an items page, read by a thread of their own while the page already shows.
class TListFrame : public QWidget, public virtual TObject {
public:
    TListFrame(QWidget* owner, TItemsWizardPage& page, Ref<ISelectionManager> manager, Ref<IWizard> wizard);
    ~TListFrame() override {
        // A plug-in's list may take its time to answer: the window goes at once, and its rows with it.
        LetGo(std::move(FScanner));
        ListView->Clear();
    }

    void StartScanner();
    bool HasBeenLoaded() const { return FHasBeenLoaded; }
    bool HasSelection() const { return ListView->FirstSelected(); }
    void AddToStore(const TSelectionItem& values) { FItems.push_back(std::make_shared<TSelectionItem>(values)); }
    bool Select(const TSelectionItem& item);

    TVirtualTree* ListView;
    TFilterEdit* Search;
    QLabel* InfoMessage;
    QPushButton *AddButton, *RemoveButton;

private:
    static const TSelectionItem& RowOf(TVirtualNode& node) { return *node.As<THolder>(); }
    /// Shows the rows read, before those the user added.
    void FinishLoading(std::vector<THolder> rows);
    /// Answers the width that the columns miss, as FitColumns does.
    int Fill(const std::vector<THolder>& holders);
    /// Each column shares the list's width evenly, and is never narrower than its widest value. Answers how much
    /// wider the list would have to be for the columns to show whole side by side, which the window grows by, within
    /// the screen, when the rows come and when the page shows again; never as the user types a filter.
    int FitColumns();
    void WidenWindow(int missing);
    void Filter(const std::string& text);
    void RowSelected();
    void Add();
    void Remove();
    void Sort(int column);
    TSelectionItemArray SelectedRows() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TWeak<TItemsWizardPage> FWizardPage;
    Ref<ISelectionManager> FSelectionManager;
    TWeak<IWizard> FWizard;
    std::vector<THolder> FItems;
    int FColumnToSort = 0;
    bool FDescendOrder = true;
    bool FHasBeenLoaded = false;
    /// Reads the rows, and hands them over in a posted call that finds this frame or not.
    std::unique_ptr<TWorkerThread> FScanner;
};

class TItemsWizardPage : public TWizardPage, public ISelectionPage {
public:
    ~TItemsWizardPage() override { delete FPage.data(); }

    Ref<ISelectionManager> GetSelectionManager() override { return FSelectionManager; }
    void SetSelectionManager(const Ref<ISelectionManager>& manager) override {
        FSelectionManager = manager;
        if (const auto extended = Supports<ISelectionManagerEx>(manager))
            extended->SetWizardPage(this);
    }
    void SetDoubleClick(TSelectionCallback callback) override { FOnDoubleClick = std::move(callback); }
    void SetOnChange(TSelectionCallback callback) override { FOnChange = std::move(callback); }
    void Add(const TSelectionItem& values) override {
        if (FPage)
            FPage->AddToStore(values);
    }
    bool Select(const TSelectionItem& item) override { return FPage && FPage->Select(item); }
    const TSelectionCallback& GetDoubleClickCallback() const { return FOnDoubleClick; }
    const TSelectionCallback& GetOnChangeCallback() const { return FOnChange; }

    TGuid PageID() override { return pageid::Selection; }
    QWidget* Page() override {
        if (!FPage) {
            FPage = new TListFrame(GetWizard() ? GetWizard()->Owner() : nullptr, *this, FSelectionManager,
                                   GetWizard());
            FPage->StartScanner();
        }
        return FPage;
    }
    void Show() override {
        const Ref<IWizard> wizard = GetWizard();
        if (!FPage || !wizard || !FPage->HasBeenLoaded())
            return;
        wizard->SetBack(FBack);
        if (FPage->HasSelection()) {
            wizard->SetNext(FNext);
            wizard->SetFinish(FFinish);
            wizard->SetCancel(FCancel);
        }
    }
    /// The user goes on only with a row chosen.
    bool Close() override { return FPage && FPage->HasSelection(); }
    void Clear() override { FSelectionManager = nullptr; }

private:
    QPointer<TListFrame> FPage;
    Ref<ISelectionManager> FSelectionManager;
    TSelectionCallback FOnDoubleClick, FOnChange;
    bool FBack = true, FNext = true, FFinish = false, FCancel = true;
};

TListFrame::TListFrame(QWidget* owner, TItemsWizardPage& page, Ref<ISelectionManager> manager, Ref<IWizard> wizard)
    : QWidget(owner), FWizardPage(&page), FSelectionManager(std::move(manager)), FWizard(wizard) {
    setObjectName("ListFrame");
    ListView = new TVirtualTree("ListView");
    Search = new TFilterEdit("Search");
    Search->SetInterval(0);
    Search->setClearButtonEnabled(true);
    Search->setFixedWidth(140);
    InfoMessage = Label("InfoMessage", LoadingText);
    InfoMessage->setAlignment(Qt::AlignCenter);
    AddButton = Button("AddButton", "", [this] { Add(); });
    RemoveButton = Button("RemoveButton", "", [this] { Remove(); });
    AddButton->setEnabled(false);
    RemoveButton->setEnabled(false);
    ListView->setEnabled(false);
    QWidget* searchPanel = Panel(Row{Stretch(), Search});
    searchPanel->setObjectName("SearchPanel");
    QWidget* buttonPanel = Panel(Row{Stretch(), AddButton, RemoveButton});
    buttonPanel->setObjectName("ButtonPanel");
    SetLayout(this, Column{searchPanel, InfoMessage, Stretch(ListView), buttonPanel}, TMargins::None);

    ListView->SetMultiSelect(static_cast<bool>(Supports<IMultiSelection>(FSelectionManager)));
    bool addShown = false, removeShown = false;
    searchPanel->show();
    if (const auto extended = Supports<ISelectionManagerEx>(FSelectionManager)) {
        if (const std::string caption = extended->AddCaption(); !caption.empty()) {
            AddButton->setText(ToQt(caption));
            addShown = true;
        }
        if (const std::string caption = extended->RemoveCaption(); !caption.empty()) {
            RemoveButton->setText(ToQt(caption));
            removeShown = true;
        }
        searchPanel->setVisible(extended->EnableSearch());
    }
    AddButton->setVisible(addShown);
    RemoveButton->setVisible(removeShown);
    buttonPanel->setVisible(addShown || removeShown);

    // The rows are a flat list: no room is kept for a tree's lines.
    ListView->setRootIsDecorated(false);
    const TColumns columns = FSelectionManager ? FSelectionManager->Columns() : TColumns{};
    for (const std::string& caption : columns)
        ListView->AddColumn(caption, 120);
    ListView->OnGetText = [](TVirtualNode& node, int column) {
        const TSelectionItem& row = RowOf(node);
        return column >= 0 && column < static_cast<int>(row.size()) ? row[column] : std::string();
    };
    ListView->OnSelectionChanged.Add(this, [this] {
        if (ListView->FirstSelected())
            RowSelected();
    });
    ListView->OnDoubleClick.Add(this, [this](const THitInfo&) {
        const auto page = FWizardPage.Lock();
        if (TVirtualNode* node = ListView->FirstSelected(); node && page && page->GetDoubleClickCallback())
            page->GetDoubleClickCallback()(RowOf(*node));
    });
    ListView->OnEnter.Add(this, [this](TVirtualNode&) {
        if (const auto wizard = FWizard.Lock(); wizard && HasSelection())
            wizard->GoNext();
    });
    ListView->OnHeaderClick.Add(this, [this](int column) { Sort(column); });
    ListView->installEventFilter(this);
    Search->installEventFilter(this);
    Search->PerformFilter.Add(this, [this](const std::string& text) { Filter(text); });
    Search->ClearFilter.Add(this, [this] { Filter({}); });
    Connect(Search, &QLineEdit::returnPressed, Search, [this] {
        if (const auto wizard = FWizard.Lock(); wizard && HasSelection())
            wizard->GoNext();
    });
}

void TListFrame::StartScanner() {
    setCursor(Qt::WaitCursor);
    if (const auto wizard = FWizard.Lock())
        wizard->WaitCursor(true);
    FItems.clear();
    LetGo(std::move(FScanner));
    const TWeak<TListFrame> self(this);
    FScanner = std::make_unique<TWorkerThread>(
        "ItemsWizardPage Scanner Thread", [self, manager = FSelectionManager](TWorkerThread& thread) {
            auto rows = manager ? ReadRows(*manager, thread) : std::vector<THolder>{};
            // Posted whatever becomes of the frame, so that the manager is let go on the main thread.
            Post(nullptr, [self, manager, rows = std::move(rows), ended = &thread, terminated = thread.Terminated()] {
                std::erase_if(LeftScanners(), [ended](const auto& scanner) { return scanner.get() == ended; });
                if (auto* frame = self.Get(); frame && !terminated)
                    frame->FinishLoading(rows);
            });
        });
}

void TListFrame::FinishLoading(std::vector<THolder> rows) {
    // Rows that the user added meanwhile come after those of the list.
    FItems.insert(FItems.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    AddButton->setEnabled(true);
    ListView->setEnabled(true);
    WidenWindow(Fill(FItems));
    const auto wizard = FWizard.Lock();
    if (wizard)
        wizard->SetBack(true);
    unsetCursor();
    if (wizard)
        wizard->WaitCursor(false);
    FHasBeenLoaded = true;
}

int TListFrame::Fill(const std::vector<THolder>& holders) {
    ListView->BeginUpdate();
    ListView->Clear();
    InfoMessage->setText(NoItemsText);
    InfoMessage->setVisible(holders.empty());
    for (const THolder& holder : holders)
        if (!holder->empty())
            ListView->AddChild(nullptr, holder);
    ListView->EndUpdate();
    return FitColumns();
}

int TListFrame::FitColumns() {
    const int count = ListView->header()->count();
    if (count == 0)
        return 0;
    const QFontMetrics metrics = ListView->fontMetrics();
    const int margins = 2 * (ListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView) + 1);
    std::vector<int> widths(size_t(count), ListView->viewport()->width() / count - 2);
    for (int column = 0; column < count; ++column)
        widths[size_t(column)] = std::max(widths[size_t(column)], ListView->header()->sectionSizeHint(column));
    for (const THolder& holder : FItems)
        for (size_t column = 0; column < std::min(holder->size(), widths.size()); ++column)
            widths[column] = std::max(widths[column], metrics.horizontalAdvance(ToQt((*holder)[column])) + margins);
    for (int column = 0; column < count; ++column)
        ListView->setColumnWidth(column, widths[size_t(column)]);
    // The rows just added bring their scroll bar only once the list is laid out again.
    const int rows = ListView->model()->rowCount();
    const bool scrollBarToCome = !ListView->verticalScrollBar()->isVisible() &&
                                 ListView->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && rows > 0 &&
                                 rows * ListView->sizeHintForRow(0) > ListView->viewport()->height();
    const int scrollBar =
        scrollBarToCome ? ListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView) : 0;
    return std::accumulate(widths.begin(), widths.end(), 0) + scrollBar - ListView->viewport()->width();
}

void TListFrame::WidenWindow(int missing) {
    QWidget* owner = window();
    if (missing <= 0 || !isVisible() || owner == this || !owner->screen())
        return;
    const QRect screen = owner->screen()->availableGeometry();
    const int width = std::min(owner->width() + missing, screen.width());
    if (width <= owner->width())
        return;
    owner->resize(width, owner->height());
    // What grew past the screen's edge comes back onto it.
    const QRect frame = owner->frameGeometry();
    if (frame.right() > screen.right())
        owner->move(std::max(screen.left(), owner->x() - (frame.right() - screen.right())), owner->y());
}

void TListFrame::Filter(const std::string& text) {
    if (text.empty()) {
        Fill(FItems);
        return;
    }
    const std::string lowered = LowerCase(text);
    std::vector<THolder> shown;
    for (const THolder& holder : FItems)
        if (ContainsText(*holder, lowered))
            shown.push_back(holder);
    Fill(shown);
    if (!ListView->FirstSelected())
        if (TVirtualNode* first = ListView->First())
            ListView->SelectOnly(first);
}

TSelectionItemArray TListFrame::SelectedRows() const {
    TSelectionItemArray rows;
    for (TVirtualNode* node : ListView->SelectedNodes())
        rows.push_back(RowOf(*node));
    return rows;
}

void TListFrame::RowSelected() {
    RemoveButton->setEnabled(true);
    const TSelectionItem selected = RowOf(*ListView->FirstSelected());
    if (const auto single = Supports<ISingleSelection>(FSelectionManager))
        single->SetSelection(selected);
    else if (const auto multi = Supports<IMultiSelection>(FSelectionManager))
        multi->SetSelection(SelectedRows());
    const auto page = FWizardPage.Lock();
    if (page && page->GetOnChangeCallback())
        page->GetOnChangeCallback()(selected);
    else if (const auto wizard = FWizard.Lock())
        wizard->SetNext(true);
}

bool TListFrame::Select(const TSelectionItem& item) {
    if (!Supports<ISelectionManagerEx>(FSelectionManager) || item.empty())
        return false;
    TVirtualNode* node = ListView->Find([&](TVirtualNode& row) { return SelectionRowMatches(RowOf(row), item); });
    if (!node)
        return false;
    ListView->setFocus();
    ListView->SelectOnly(node);
    ListView->Sort(nullptr, [this](TVirtualNode& a, TVirtualNode& b) {
        return CompareText(ListView->OnGetText(a, FColumnToSort), ListView->OnGetText(b, FColumnToSort)) < 0;
    });
    ListView->ScrollIntoView(node);
    return true;
}

void TListFrame::Add() {
    const auto extended = Supports<ISelectionManagerEx>(FSelectionManager);
    if (!extended)
        return;
    const TSelectionItem values = extended->OnAdd();
    if (values.empty())
        return;
    const bool known = std::any_of(FItems.begin(), FItems.end(), [&](const THolder& h) { return SelectionRowMatches(*h, values); });
    if (!known) {
        FItems.push_back(std::make_shared<const TSelectionItem>(values));
        FinishLoading({});
    }
    Select(values);
}

void TListFrame::Remove() {
    if (!ListView->FirstSelected())
        return;
    const TSelectionItemArray rows = SelectedRows();
    bool removed = false;
    if (const auto single = Supports<ISingleSelection>(FSelectionManager))
        removed = single->OnRemove(rows.front());
    else if (const auto multi = Supports<IMultiSelection>(FSelectionManager))
        removed = multi->OnRemove(rows);
    if (!removed)
        return;
    // The rows leave the store too, so that no later filter or add brings them back.
    for (TVirtualNode* node : ListView->SelectedNodes()) {
        const THolder holder = node->As<THolder>();
        std::erase(FItems, holder);
        ListView->DeleteNode(node);
    }
    if (const auto wizard = FWizard.Lock())
        wizard->SetNext(false);
    RemoveButton->setEnabled(false);
}

void TListFrame::Sort(int column) {
    FColumnToSort = column;
    const bool ascending = FDescendOrder;
    ListView->Sort(nullptr, [this, ascending](TVirtualNode& a, TVirtualNode& b) {
        const int order = CompareText(ListView->OnGetText(a, FColumnToSort), ListView->OnGetText(b, FColumnToSort));
        return ascending ? order < 0 : order > 0;
    });
    FDescendOrder = !FDescendOrder;
}

bool TListFrame::eventFilter(QObject* watched, QEvent* event) {
    // Back on the page, the window may have been made narrower meanwhile.
    if (watched == ListView && event->type() == QEvent::Show && FHasBeenLoaded)
        WidenWindow(FitColumns());
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == ListView && key->matches(QKeySequence::Copy)) {
        if (TVirtualNode* node = ListView->FirstSelected())
            SetClipboardText(Join(RowOf(*node), ", "));
        return true;
    }
    if (watched == Search && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && ListView->First()) {
        ListView->setFocus();
        if (!ListView->FirstSelected()) {
            ListView->SelectOnly(ListView->First());
            return true;
        }
        QCoreApplication::sendEvent(ListView, event);
        return true;
    }
    return false;
}

}  // namespace

bool SelectionRowMatches(const TSelectionItem& row, const TSelectionItem& item) {
    if (item.empty() || row.empty())
        return false;
    if (item.size() == 1)
        return row.front() == item.front();
    return row == item;
}

Ref<IWizardPageCreator> ItemsWizardCreator() {
    return New<TPageCreator<TItemsWizardPage>>(pageid::Selection);
}

}  // namespace tavrin
