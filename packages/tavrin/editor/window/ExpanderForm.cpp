/*
 * Shows a window's pages in a one-column tree that runs as a modal pop-up. The constructor copies
 * each page's text and icon into a tree entry, so sizing and painting need not ask the pages
 * again. Pick then sizes and places the form, runs it, and reads the answer from the tree's
 * selection, which starts at the current page.
 */
#include "tavrin/editor/window/ExpanderForm.h"

#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include "controls/VirtualTree.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor/window/FileTabs.h"

namespace tavrin {
namespace {

struct TEntry {
    // Weak, so that a page destroyed while the list is open gives null and not a dangling pointer.
    TWeak<TCustomEditView> Page;
    std::string Text;
    QIcon Icon;
};

}  // namespace

TExpanderForm::TExpanderForm(std::vector<TCustomEditView*> pages, TCustomEditView* current)
    : TDialog("Select View"), FFiles(new TVirtualTree("vtvFiles")) {
    SetComponentName(this, "ExpanderForm");
    setWindowFlags(Qt::Popup);
    SetBody(Column{FFiles}, TMargins::None);
    FFiles->setRootIsDecorated(false);
    FFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFiles->OnGetText = [](TVirtualNode& node, int) { return node.As<TEntry>().Text; };
    FFiles->OnGetImage = [](TVirtualNode& node, int) { return node.As<TEntry>().Icon; };
    FFiles->OnEnter.Add(this, [this] { EndModal(Ok); });
    Connect(FFiles, &QTreeView::clicked, this, [this] { EndModal(Ok); });

    // The vector is the form's own copy, so the caller's order stays; pages with equal texts keep
    // their order among themselves.
    std::ranges::stable_sort(pages, TLessText(), &TCustomEditView::GetTabText);
    for (TCustomEditView* page : pages) {
        TVirtualNode* node = FFiles->AddChild(nullptr, TEntry{page, page->GetTabText(), PageIcon(*page)});
        if (page == current)
            FFiles->SelectOnly(node);
    }
    FFiles->setFocus();
}

QSize TExpanderForm::CalculateFormSize() const {
    constexpr int IconAndMargins = 50;
    int widest = 0;
    for (TVirtualNode* node = FFiles->First(); node; node = FFiles->Next(node))
        widest = std::max(widest, fontMetrics().horizontalAdvance(ToQt(node->As<TEntry>().Text)));
    // Fifty rows of 20 pixels in a 1 pixel frame want 1002, but a screen with 1000 available caps
    // that at 750, and the tree scrolls.
    const int height = FFiles->RootNodeCount() * FFiles->sizeHintForRow(0) + 2 * FFiles->frameWidth();
    return {widest + IconAndMargins + FFiles->verticalScrollBar()->sizeHint().width(),
            std::min(height, screen()->availableSize().height() * 3 / 4)};
}

TCustomEditView* TExpanderForm::Pick(QPoint corner) {
    setFixedSize(CalculateFormSize());
    // Needs the size fixed above: with the corner at x 900 and a width of 300, the form starts at
    // 600.
    move(FitToScreen({corner - QPoint(width(), 0), size()}).topLeft());
    if (!Execute() || !FFiles->FirstSelected())
        return nullptr;
    return FFiles->FirstSelected()->As<TEntry>().Page.Get();
}

/// A press outside closes it, and must not go on to the button that would open it again.
void TExpanderForm::mousePressEvent(QMouseEvent* event) {
    setAttribute(Qt::WA_NoMouseReplay);
    TDialog::mousePressEvent(event);
}

}  // namespace tavrin
