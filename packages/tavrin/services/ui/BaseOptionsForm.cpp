#include "tavrin/services/ui/BaseOptionsForm.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>

#include "base/Format.h"
#include "base/Threads.h"
#include "controls/PropControls.h"
#include "controls/VirtualTree.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "ui/Components.h"
#include "ui/Connect.h"

namespace tavrin {
namespace {

constexpr QSize LeastSize{672, 468};
constexpr int DefaultTreeWidth = 218;

struct TPageNode {
    std::string Text;
    /// Null for a part of a path that has no page of its own.
    TPropertySheet* Sheet = nullptr;
};

TPageNode& PageNode(TVirtualNode& node) {
    return node.As<TPageNode>();
}

/// Holds the page and its title. It asks for the room the page needs, as far as the screen has it; a page that needs
/// more scrolls.
class TPageScroller : public QScrollArea {
public:
    explicit TPageScroller(QWidget* page) {
        setObjectName("PageScroller");
        setWidget(page);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setBackgroundRole(QPalette::Window);
    }

    QSize minimumSizeHint() const override {
        const QSize whole = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
        const QWidget* dialog = window();
        if (!screen() || !dialog->isVisible())
            return whole;
        // What the dialog has around the page: its frame, the tree, the buttons.
        const QSize around = dialog->frameGeometry().size() - size();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSize room = (screen()->availableGeometry().size() - around).expandedTo({bar * 4, bar * 4});
        if (whole.width() <= room.width() && whole.height() <= room.height())
            return whole;
        return (whole + QSize(bar, bar)).boundedTo(room);
    }
};

/// A node without a page shows the first one below it.
TPropertySheet* SheetOf(TVirtualNode* node) {
    while (node && !PageNode(*node).Sheet)
        node = node->Child(0);
    return node ? PageNode(*node).Sheet : nullptr;
}

}  // namespace

TBaseOptionsForm::TBaseOptionsForm(std::string_view caption)
    : TDialog(caption),
      FTree(new TVirtualTree("trvwPageNodes")),
      FPages(Named<TPropertySheetControl>("PropertySheetControl1")),
      FTitle(Label("PageTitle")),
      FHeader(new QVBoxLayout),
      FFooter(new QVBoxLayout),
      FBesideButtons(new QHBoxLayout) {
    QFont titleFont = FTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    FTitle->setFont(titleFont);
    FTitle->setIndent(style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
    FTree->setMinimumWidth(DefaultTreeWidth / 2);
    // A page's name shows whole; a narrow pane scrolls rather than cut it.
    FTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    FSplitter = Splitter("Splitter1", Qt::Horizontal,
                         {FTree, Stretch(new TPageScroller(Panel(Column{FTitle, FHeader, Stretch(FPages), FFooter})))});
    FSplitter->setChildrenCollapsible(false);
    Connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        FTreeWidth = FTree->width();
        FTreeSizedByUser = true;
    });
    FSplitter->installEventFilter(this);
    SetBody(Column{Stretch(FSplitter), Buttons(Ok | Cancel | Help, {FBesideButtons})});

    FTree->OnGetText = [](TVirtualNode& node, int) { return PageNode(node).Text; };
    FTree->OnFocusChanged.Add(this, &TBaseOptionsForm::NodeFocused);
    FPages->OnChanging = [this] { return !isVisible() || ValidatePages(); };
    FPages->OnChange.Add(this, &TBaseOptionsForm::PageChanged);

    AddShortcut("NextSiblingPage", Qt::CTRL | Qt::Key_Tab, [this] { SelectSibling(false); });
    AddShortcut("PrevSiblingPage", Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, [this] { SelectSibling(true); });
    AddShortcut("dNextPage", Qt::CTRL | Qt::Key_PageDown, [this] { SelectNextNode(false); });
    AddShortcut("dPrevPage", Qt::CTRL | Qt::Key_PageUp, [this] { SelectNextNode(true); });
}

void TBaseOptionsForm::AddShortcut(std::string_view name, const QKeySequence& keys, std::function<void()> handler) {
    Connect(Named<QShortcut>(name, keys, this), &QShortcut::activated, this, std::move(handler));
}

// A page is laid out once it first shows, after the dialog was fitted to it.
bool TBaseOptionsForm::event(QEvent* event) {
    const bool handled = TDialog::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible())
        FitPage();
    return handled;
}

void TBaseOptionsForm::setVisible(bool visible) {
    const bool changes = visible != isVisible();
    if (changes && visible) {
        FTimerIndex = TimerServices().StartTimer("Options Dialog", {});
        PrepareToShow();
    } else if (changes) {
        Guarded([this] { SaveState(); });
        TimerServices().StopTimer(FTimerIndex);
    }
    TDialog::setVisible(visible);
    if (changes && visible)
        DoFocusControl();
}

void TBaseOptionsForm::PrepareToShow() {
    FSaveCaption = windowTitle();
    const bool withTree = FPages->count() > 1 || ForceTree;
    FTree->setHidden(!withTree);
    FTitle->setHidden(!withTree);
    FPages->SetTabsVisible(!withTree);
    FillTreeView();
    if (withTree)
        FTree->setFocus();
    PageChanged();
    LoadState();
}

void TBaseOptionsForm::FillTreeView() {
    const std::string area = isVisible() ? GetCurrentArea() : FCurrentArea;
    FTree->Clear();
    for (TPropertySheet* sheet : FPages->Sheets())
        CreateTreeNode(*sheet);
    if (TreeStartState == tsExpandAll)
        FTree->FullExpand();
    SetCurrentArea(area.empty() && FPages->ActivePage() ? FPages->ActivePage()->Path() : area);
    if (TreeStartState == tsExpandSelected)
        FTree->SetExpanded(FTree->FocusedNode(), true);
}

// The dialog's new size reaches the splitter after a page asked for it, and the splitter would take the room from
// the tree.
bool TBaseOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FSplitter && event->type() == QEvent::Resize)
        Post(this, [this] { KeepTreeWidth(); });
    return TDialog::eventFilter(watched, event);
}

/// Unless the user chose its width, the tree shows its widest caption whole, with room for a scroll bar beside it.
void TBaseOptionsForm::FitTreeToCaptions() {
    if (FTreeSizedByUser)
        return;
    const int widest = static_cast<const QAbstractItemView*>(FTree)->sizeHintForColumn(0);
    const int bar = FTree->verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    FTreeWidth = std::max(FTreeWidth, widest + FTree->width() - FTree->viewport()->width() + bar);
}

/// A page that needs more room takes it from the screen, not from the tree.
void TBaseOptionsForm::KeepTreeWidth() {
    if (FTree->isHidden() || !isVisible())
        return;
    if (FTree->width() != FTreeWidth) {
        const int total = FSplitter->width() - FSplitter->handleWidth();
        FSplitter->setSizes({FTreeWidth, std::max(0, total - FTreeWidth)});
    }
}

TVirtualNode* TBaseOptionsForm::FindChildNode(TVirtualNode* parent, std::string_view text) const {
    TVirtualNode* node = FTree->Child(parent, 0);
    while (node && PageNode(*node).Text != text)
        node = node->NextSibling();
    return node;
}

void TBaseOptionsForm::CreateTreeNode(TPropertySheet& sheet) {
    TVirtualNode* node = nullptr;
    for (const std::string& part : Split(sheet.Path(), ".")) {
        TVirtualNode* existing = FindChildNode(node, part);
        node = existing ? existing : FTree->AddChild(node, TPageNode{part});
    }
    // A second page of the same path must not hide the first.
    if (PageNode(*node).Sheet)
        node = FTree->AddChild(node->Parent(), TPageNode{PageNode(*node).Text});
    PageNode(*node).Sheet = &sheet;
}

std::string TBaseOptionsForm::GetCurrentArea() const {
    TStrings parts;
    for (TVirtualNode* node = FTree->FocusedNode(); node; node = node->Parent())
        parts.insert(parts.begin(), PageNode(*node).Text);
    return Join(parts, ".");
}

void TBaseOptionsForm::SetCurrentArea(std::string_view area) {
    FCurrentArea = area;
    TVirtualNode* found = nullptr;
    for (std::string rest(area); !rest.empty();) {
        TVirtualNode* child = FindChildNode(found, ExtractSheetArea(rest));
        if (!child)
            break;
        found = child;
    }
    SelectNode(found || FTree->FocusedNode() ? found : FTree->First());
}

void TBaseOptionsForm::SelectNode(TVirtualNode* node) {
    if (node)
        FTree->SelectOnly(node);
}

void TBaseOptionsForm::SelectSibling(bool previous) {
    if (const TVirtualNode* node = FTree->FocusedNode())
        SelectNode(previous ? node->PreviousSibling() : node->NextSibling());
}

void TBaseOptionsForm::SelectNextNode(bool previous) {
    TVirtualNode* node = FTree->FocusedNode();
    SelectNode(previous ? FTree->Previous(node, TWalk::Visible) : FTree->Next(node, TWalk::Visible));
}

void TBaseOptionsForm::NodeFocused(TVirtualNode* node) {
    // A refusal is undone once the tree has finished with the click or key.
    if (TPropertySheet* sheet = SheetOf(node); sheet && !FPages->SetActivePage(sheet))
        Post(this, [this] { PageChanged(); });
}

void TBaseOptionsForm::PageChanged() {
    TPropertySheet* page = FPages->ActivePage();
    if (isVisible())
        FitPage();
    if (SheetOf(FTree->FocusedNode()) != page)
        SelectNode(FTree->Find([page](TVirtualNode& node) { return PageNode(node).Sheet == page; }));
    // A caption may hold its own dotted path; the title names the page alone, as its node does.
    SetText(FTitle, page ? ReplaceStr(Split(page->Path(), ".").back(), "&", "&&") : "");
    SetHelpContext(this, page ? page->HelpContext : 0);
    if (!FSaveCaption.isEmpty() && AppIniFile().ReadBool("Globals", "ShowPropSheetClassName"))
        SetCaption(Format("%s %s", FromQt(FSaveCaption), page ? page->SheetClassName() : "<nil prop sheet>"));
}

namespace {

/// A page's own least size is what it was laid out for; the fonts and style it shows with may need more for its
/// captions to be read whole. Answers whether a page had to grow: the layouts above it then have to hear of it,
/// while a layout asked for when nothing grew would come back as a request of its own, without end.
bool AllowForContent(TPropertySheet& sheet, QWidget& dialog) {
    bool grew = false;
    for (QWidget* page :
         {static_cast<QWidget*>(&TPropertySheetControl::BuiltPage(sheet)), static_cast<QWidget*>(&sheet)}) {
        const QSize least = page->minimumSize().expandedTo(page->minimumSizeHint());
        grew = grew || least != page->minimumSize();
        page->setMinimumSize(least);
    }
    if (!grew)
        return false;
    // The widgets between the page and the dialog keep the sizes they last heard of.
    for (QWidget* widget = &sheet; widget && widget != &dialog; widget = widget->parentWidget()) {
        if (widget->layout())
            widget->layout()->invalidate();
        widget->updateGeometry();
    }
    return true;
}

}  // namespace

/// A page made once the dialog shows may need more room than those made before.
void TBaseOptionsForm::FitPage() {
    TPropertySheet* page = FPages->ActivePage();
    if (page && AllowForContent(*page, *this))
        layout()->invalidate();
    layout()->activate();
    QSize least = minimumSizeHint();
    // The splitter needs only the tree's least width; the dialog makes room for the width it keeps.
    if (!FTree->isHidden()) {
        FitTreeToCaptions();
        least.rwidth() += std::max(0, FTreeWidth - FTree->minimumWidth());
    }
    if (screen()) {
        const QSize frame = frameGeometry().size() - size();
        least = least.boundedTo(screen()->availableGeometry().size() - frame);
    }
    least = least.expandedTo(minimumSize());
    setMinimumSize(least);
    if (least.width() > width() || least.height() > height())
        resize(size().expandedTo(least));
    KeepTreeWidth();
}

void TBaseOptionsForm::DoFocusControl() {
    TPropertySheet* page = FPages->ActivePage();
    QWidget* control = page && !FocusControlName.empty() ? FindComponent<QWidget>(page, FocusControlName) : nullptr;
    while (control && control != page && !(control->isEnabled() && control->focusPolicy() != Qt::NoFocus))
        control = control->parentWidget();
    if (control && control != page)
        FocusControl(control);
}

bool TBaseOptionsForm::ValidatePages() {
    CommitPropControls(*FPages);
    return FPages->Broadcast(TValidateMessage());
}

bool TBaseOptionsForm::CloseQuery(TModalResult result) {
    if (result == Ok)
        return ValidatePages() && FPages->Broadcast(TCloseMessage(true));
    // Whatever one page does, the others must revert, and the dialog close.
    for (TPropertySheet* sheet : FPages->Sheets()) {
        TCloseMessage dismissed(false);
        Guarded([&] { sheet->Dispatch(dismissed); });
    }
    return true;
}

std::string TBaseOptionsForm::IniSection() const {
    return ClassName(typeid(*this));
}

void TBaseOptionsForm::LoadState() {
    const auto stored = [this](const char* name, int fallback) {
        return AppIniFile().ReadInteger(IniSection(), name, fallback);
    };
    const int treeWidth =
        FTree->isHidden() ? 0 : std::clamp(stored("Split", DefaultTreeWidth), FTree->minimumWidth(), LeastSize.width());
    FTreeWidth = treeWidth;
    FTreeSizedByUser = AppIniFile().ValueExists(IniSection(), "Split");
    // Layouts that are not showing yet have not heard of the pages.
    for (QLayout* each : findChildren<QLayout*>())
        each->invalidate();
    for (QWidget* widget = FPages; widget != this; widget = widget->parentWidget())
        widget->updateGeometry();
    if (TPropertySheet* page = FPages->ActivePage())
        AllowForContent(*page, *this);
    layout()->activate();
    const QSize least = minimumSizeHint().expandedTo(LeastSize);
    const QSize roomy = least.expandedTo({treeWidth + FPages->sizeHint().width() + FTree->minimumWidth() / 2, 0});
    setMinimumSize(least);

    const QRect bounds = FitToScreen(
        {stored("Left", 0), stored("Top", 0), stored("Width", roomy.width()), stored("Height", roomy.height())});
    // The stored corner is that of the client area, as geometry() answers it: a frame's corner would move the
    // dialog by the height of its title bar on each showing.
    if (AppIniFile().ValueExists(IniSection(), "Left"))
        setGeometry(bounds);
    else
        resize(bounds.size());
    FSplitter->setSizes({treeWidth, width() - treeWidth});
}

void TBaseOptionsForm::SaveState() {
    const auto store = [this](const char* name, int value) { AppIniFile().WriteInteger(IniSection(), name, value); };
    const QRect bounds = geometry();
    store("Left", bounds.x());
    store("Top", bounds.y());
    store("Width", bounds.width());
    store("Height", bounds.height());
    if (!FTree->isHidden())
        store("Split", FTree->width());
}

}  // namespace tavrin
