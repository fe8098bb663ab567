/*
 * Keeps a tab strip in step with an edit window's pages. Each tab carries its page as its object,
 * so lookups, hints and icons go from index to page without a second list. Insert, Remove and
 * Select block the strip's signals while they change it, and Insert leaves the text and icon to
 * Refresh, which writes only what differs. A filter on the strip sets a hint just before it shows
 * and reports a press on the selected tab.
 */
#include "tavrin/editor/window/FileTabs.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolButton>

#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr char DraggedPageFormat[] = "application/x-lintera-editor-page";
constexpr QSize CloseButtonSize{16, 16};

QToolButton* FlatButton(std::string_view name, std::string_view icon, std::string_view hint) {
    auto* button = Named<QToolButton>(name);
    button->setIcon(ThemeIcon(icon));
    button->setToolTip(ToQt(hint));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

std::string HintOf(TCustomEditView& page) {
    // The hint comes from the view that the page currently shows, which need not be the page
    // itself.
    TCustomEditView& shown = *page.GetCurrentEditView();
    const std::string hint = shown.GetTabHintText();
    return hint.empty() ? shown.GetFileName() : hint;
}

}  // namespace

QIcon PageIcon(TCustomEditView& page) {
    // The same icon each time lets a tab see that it has not changed.
    static const QIcon& modified = *new QIcon(ThemeIcon("document-save"));
    if (page.GetModified())
        return modified;
    // A negative index means that the page names no image: the text file's stands in, still with
    // the page's overlay.
    const int index = page.GetImageIndex();
    return ProjectTreeIcon(index < 0 ? piTextFile : index, page.GetOverlayImageIndex());
}

TDragEditorObject::TDragEditorObject(TCustomEditView& page) : Page(&page) {
    // The bytes only mark the format. The page itself travels in the Page member, which means
    // something only within this process.
    setData(DraggedPageFormat, "page");
}

TFileTabs::TFileTabs() : Strip(new TTabSet("TabControl")) {
    SetComponentName(this, "TabControlPanel");
    Strip->setMovable(true);
    Strip->installEventFilter(this);

    QToolButton* dropDown = FlatButton("DropDownButton", "arrow-down", "Select View");
    Connect(dropDown, &QToolButton::clicked, this, [this] { OnDropDown.Send(); });

    SetBody(Tight(Row{Stretch(Strip), dropDown}));
    hide();
    // A file opened before the desktop's file types were read shows its own icon once they are.
    if (const auto images = Service<TProjectManagerImages>())
        images->SystemImagesArrived.Add(this, [this] {
            for (int index = 0; index < Count(); ++index)
                Refresh(index);
        });
}

int TFileTabs::IndexOf(const TCustomEditView* page) const {
    // The test for null keeps a tab without a page from matching a null argument.
    for (int index = 0; page && index < Count(); ++index)
        if (Page(index) == page)
            return index;
    return -1;
}

QWidget* TFileTabs::NewCloseButton(TCustomEditView& page) {
    QToolButton* button = FlatButton("ClosePageButton", "dock-close", "Close Page");
    button->setFixedSize(CloseButtonSize);
    // Captures the page and not its index, because tabs can be dragged: one inserted at 2 and
    // moved to 0 must send 0.
    Connect(button, &QToolButton::clicked, this, [this, &page] { Strip->OnCloseTab.Send(IndexOf(&page)); });
    return button;
}

void TFileTabs::Insert(int index, TCustomEditView& page) {
    // Qt selects the first tab of an empty strip by itself and would signal that as a change.
    const QSignalBlocker quiet(Strip);
    index = Strip->InsertTab(index, {}, &page);
    Strip->setTabButton(index, QTabBar::RightSide, NewCloseButton(page));
    Refresh(index);
    show();
}

void TFileTabs::Remove(int index) {
    const QSignalBlocker quiet(Strip);
    Strip->DeleteTab(index);
    setVisible(Count() > 0);
}

void TFileTabs::Select(const TCustomEditView& page) {
    const QSignalBlocker quiet(Strip);
    Strip->SetTabIndex(IndexOf(&page));
}

void TFileTabs::Refresh(int index) {
    TCustomEditView* page = Page(index);
    if (!page || page->IsDestroying())
        return;
    // An ampersand would be read as a shortcut mark, so the strip holds the escaped text, and the
    // comparison must use that form too.
    if (const std::string text = EscapeHotkeys(page->GetTabText()); text != Strip->Caption(index))
        Strip->SetCaption(index, text);
    const QIcon icon = EnvironmentOptions().ShowImageOnTabs.Value() ? PageIcon(*page) : QIcon();
    // Null icons share the key 0, so with the option off a tab that has no icon is left alone.
    if (icon.cacheKey() != Strip->tabIcon(index).cacheKey())
        Strip->setTabIcon(index, icon);
}

int TFileTabs::DropPosition(QPoint point) const {
    const int x = Strip->mapFrom(this, point).x();
    int index = 0;
    // A tab is passed once the point is beyond its centre. With three tabs 100 wide, x 120 gives 1
    // and x 290 gives 3, the place after the last.
    while (index < Count() && x > Strip->tabRect(index).center().x())
        ++index;
    return index;
}

bool TFileTabs::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const int index = Strip->tabAt(static_cast<QHelpEvent*>(event)->pos());
        // Set before the strip handles the event, so this very hint is the one shown. The
        // conversion keeps markup characters in a file name literal and its lines unwrapped.
        if (TCustomEditView* page = Page(index))
            Strip->setTabToolTip(index, Qt::convertFromPlainText(ToQt(HintOf(*page)), Qt::WhiteSpacePre));
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto& press = *static_cast<QMouseEvent*>(event);
        // The filter runs before the strip reacts, so TabIndex is still the old selection and a
        // press that changes tabs does not count.
        if (press.button() == Qt::LeftButton && Strip->tabAt(press.pos()) == Strip->TabIndex())
            OnSelectedClick.Send();
    }
    return false;
}

}  // namespace tavrin
