#include "controls/PropertySheets.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>

#include "base/ClassRegistry.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

inline namespace kiriv {
namespace {

TClassRegistry<TPropertySheet*()>& SheetClasses() {
    static TClassRegistry<TPropertySheet*()> classes;
    return classes;
}

}  // namespace

/// Stands in the dialog for a described page until that is first shown, and then holds it.
class TDeferredSheet : public TPropertySheet {
public:
    TDeferredSheet(const TPageDescription& description, std::string_view className,
                   std::function<TPropertySheet*()> factory)
        : TPropertySheet(description), FFactory(std::move(factory)) {
        FClassName = className;
        On<TSheetMessage>([this](TSheetMessage& message) {
            if (FPage)
                FPage->Dispatch(message);
            else if (dynamic_cast<TLoadMessage*>(&message))
                FLoadPending = true;
        });
    }

    TPropertySheet& Page() {
        if (FPage)
            return *FPage;
        std::unique_ptr<TPropertySheet> page(FFactory());
        page->FClassName = FClassName;
        SetComponentName(page.get(), FClassName.substr(FClassName.starts_with('T')));
        SetHelpContext(page.get(), page->HelpContext);
        if (FLoadPending) {
            TLoadMessage load;
            page->Dispatch(load);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins({});
        layout->addWidget(page.get());
        FPage = page.release();
        if (isVisible())
            FPage->show();
        return *FPage;
    }

private:
    std::function<TPropertySheet*()> FFactory;
    TPropertySheet* FPage = nullptr;
    bool FLoadPending = false;
};

TPropertySheet::TPropertySheet(std::string_view caption, std::string_view area, int helpContext)
    : Caption(caption), Area(area), HelpContext(helpContext) {}

TPropertySheet::TPropertySheet(const TPageDescription& description)
    : TPropertySheet(description.Caption, description.Area, description.HelpContext) {}

std::string TPropertySheet::Path() const {
    return Area.empty() ? Caption : Area + "." + Caption;
}

void TPropertySheet::OnAccept(std::function<void()> handler) {
    On<TCloseMessage>([handler](const TCloseMessage& message) {
        if (message.Accepted)
            handler();
    });
}

void TPropertySheet::Dispatch(TSheetMessage& message) {
    for (const auto& handler : std::vector(FHandlers))
        handler(message);
}

void TPropertySheet::showEvent(QShowEvent* event) {
    if (event->spontaneous())
        return;
    Guarded([this] { OnShow.Send(); });
    FWasShown = true;
}

void TPropertySheet::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        Guarded([this] { OnHide.Send(); });
}

void RegisterPropertySheetClass(std::string_view className, std::function<TPropertySheet*()> factory) {
    SheetClasses().Register(className, std::move(factory));
}

void UnregisterPropertySheetClass(std::string_view className) {
    SheetClasses().Unregister(className);
    UnregisterPageDescription(className);
}

std::string ExtractSheetArea(std::string& path) {
    const size_t dot = path.find('.');
    std::string first = path.substr(0, dot);
    path.erase(0, dot == std::string::npos ? dot : dot + 1);
    return first;
}

TPropertySheetControl::TPropertySheetControl(QWidget* parent) : QTabWidget(parent) {
    tabBar()->installEventFilter(this);
    Connect(this, &QTabWidget::currentChanged, this, [this] {
        if (auto* deferred = dynamic_cast<TDeferredSheet*>(currentWidget()))
            Guarded([deferred] { deferred->Page(); });
        OnChange.Send();
    });
}

TPropertySheetControl::~TPropertySheetControl() {
    Expire();
    disconnect(this, &QTabWidget::currentChanged, this, nullptr);
}

TPropertySheet* TPropertySheetControl::Add(std::string_view className) {
    const auto factory = SheetClasses().Find(className);
    if (!factory)
        return nullptr;
    if (const TPageDescription* description = FBuildWhenShown ? FindPageDescription(className) : nullptr)
        return Add(new TDeferredSheet(*description, className, factory));
    TPropertySheet* sheet = factory();
    sheet->FClassName = className;
    return Add(sheet);
}

TPropertySheet* TPropertySheetControl::Add(TPropertySheet* sheet) {
    if (sheet->FClassName.empty())
        sheet->FClassName = ClassName(typeid(*sheet));
    // The page that a deferred sheet makes takes the name.
    if (ComponentName(sheet).empty() && !dynamic_cast<TDeferredSheet*>(sheet))
        SetComponentName(sheet, sheet->FClassName.substr(sheet->FClassName.starts_with('T')));
    SetHelpContext(sheet, sheet->HelpContext);
    addTab(sheet, ToQt(sheet->Caption));
    return sheet;
}

std::vector<TPropertySheet*> TPropertySheetControl::Sheets() const {
    std::vector<TPropertySheet*> sheets;
    for (int index = 0; index < count(); ++index)
        sheets.push_back(static_cast<TPropertySheet*>(widget(index)));
    return sheets;
}

TPropertySheet* TPropertySheetControl::Find(std::string_view className) const {
    for (TPropertySheet* sheet : Sheets())
        if (SameText(sheet->SheetClassName(), className))
            return sheet;
    return nullptr;
}

TPropertySheet& TPropertySheetControl::BuiltPage(TPropertySheet& sheet) {
    auto* deferred = dynamic_cast<TDeferredSheet*>(&sheet);
    return deferred ? deferred->Page() : sheet;
}

TPropertySheet* TPropertySheetControl::ActivePage() const {
    return static_cast<TPropertySheet*>(currentWidget());
}

bool TPropertySheetControl::SetActivePage(TPropertySheet* sheet) {
    if (sheet != ActivePage())
        Guarded([&] {
            if (!OnChanging || OnChanging())
                setCurrentWidget(sheet);
        });
    return sheet == ActivePage();
}

void TPropertySheetControl::SetTabsVisible(bool visible) {
    tabBar()->setVisible(visible);
    setDocumentMode(!visible);
    // The focus goes to the bar: without it, Tab would stop here and leave it where it was.
    setFocusPolicy(visible ? Qt::TabFocus : Qt::NoFocus);
}

bool TPropertySheetControl::Broadcast(TSheetMessage& message) {
    for (TPropertySheet* sheet : Sheets())
        if (!message.Refused)
            sheet->Dispatch(message);
    return !message.Refused;
}

// QTabWidget has no way to refuse a change, so what would cause one is taken from it.
bool TPropertySheetControl::eventFilter(QObject* watched, QEvent* event) {
    int wanted = -1;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        wanted = tabBar()->tabAt(static_cast<QMouseEvent*>(event)->pos());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            wanted = currentIndex() + (key == Qt::Key_Left ? -1 : 1);
    }
    if (watched != tabBar() || wanted < 0 || wanted >= count())
        return event->type() == QEvent::Wheel;
    SetActivePage(Sheets()[wanted]);
    return true;
}

void TPropertySheetControl::keyPressEvent(QKeyEvent* event) {
    const bool tabKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!tabKey || !(event->modifiers() & Qt::ControlModifier) || tabBar()->isHidden() || count() == 0)
        return event->ignore();
    const int step = event->modifiers() & Qt::ShiftModifier ? count() - 1 : 1;
    SetActivePage(Sheets()[(currentIndex() + step) % count()]);
}

}  // namespace kiriv
