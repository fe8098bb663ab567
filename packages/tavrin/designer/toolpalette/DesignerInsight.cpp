/*
 * Shows a list of palette items that typing narrows, and opens it from keys typed on a form
 * designer's surface. The surface's key hook reaches the opener, which creates the popup on first
 * use and from then on passes keys to it through a hook list that both share. Each opening
 * rebuilds the layout with an empty filter, and each filter change rebuilds the buttons from that
 * layout. Enter or a double click closes the popup and then executes the item. The opener also
 * watches the surface's overlay, so that a click, a loss of focus or hiding there closes the
 * popup.
 */
#include "tavrin/designer/toolpalette/DesignerInsight.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "base/Scope.h"
#include "base/Text.h"
#include "controls/CategoryButtons.h"
#include "form-designer/FormDesignerLibrary.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/designer/palette/PaletteLayout.h"
#include "tavrin/designer/toolpalette/ColorSaver.h"
#include "tavrin/designer/toolpalette/PaletteLoader.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

// Lower bound for both sides, so a stored size of 60 by 250 opens as 100 by 250.
constexpr int MinimumSide = 100;

// Null for a null button, and also for one whose data is not a palette item.
Ref<IOTABasePaletteItem> ItemOf(const TButtonItem* button) {
    return button ? Supports<IOTABasePaletteItem>(button->Data) : nullptr;
}

}  // namespace

// The control is made before the base class is built, because the base constructor needs it as
// content and the members need the same pointer.
TDesignerInsightPopup::TDesignerInsightPopup(THookControlList* hookList)
    : TDesignerInsightPopup(hookList, new TCategoryButtons("CategoryButtons")) {}

TDesignerInsightPopup::TDesignerInsightPopup(THookControlList* hookList, TCategoryButtons* control)
    : TPopupWindow(nullptr, TKind::Tool, control),
      FCategoryButtons(control),
      FCategoryColors(std::make_unique<TColorSaver>(AppIniFile(), false)),
      // Every category shows open: the loader is given no list of collapsed ones.
      FPaletteLoader(std::make_unique<TPaletteLoader>(*FCategoryColors, nullptr, *FCategoryButtons)),
      FCurrentLayout(New<TMappedComponentGroup>()),
      FHookList(hookList) {
    // It shows over the designer, which keeps the focus and hands it the keys.
    setObjectName("DesignerInsightPopup");

    TCategoryButtons& buttons = *FCategoryButtons;
    buttons.SetButtonSize(22);
    buttons.SetFullWidth(true);
    buttons.AllowReorder = false;
    buttons.AllowCopy = false;
    buttons.OnButtonClicked = [this](TButtonItem& button, Qt::KeyboardModifiers) { PaletteButtonClicked(button); };
    buttons.OnDrawText = [this](TButtonItem& button, QPainter& painter, QRect rect, TCategoryButtons::TDrawState) {
        PaletteDrawText(button, painter, rect);
    };
    buttons.OnDrawIcon = [this](TButtonItem& button, QPainter& painter, QRect rect, TCategoryButtons::TDrawState) {
        return PaletteDrawIcon(button, painter, rect);
    };
    // Keys that reach the popup itself, once the user clicked into it, mean what the designer's hand on.
    buttons.OnKeyDown = [this](QKeyEvent& event) { return KeyDown(event) == THookResult::Swallow; };

    FCategoryColors->LoadOptions();
    auto& options = EnvironmentOptions();
    buttons.RegularButtonColor = ToQColor(options.ToolPaletteRegularButtonColor.GetColor());
    buttons.HotButtonColor = ToQColor(options.ToolPaletteHotButtonColor.GetColor());
    // An invalid colour in the options leaves the control's own selection colour in place.
    if (const QColor selected = ToQColor(options.ToolPaletteSelectedButtonColor.GetColor()); selected.isValid())
        buttons.SelectedButtonColor = selected;
    buttons.BackgroundColor = ToQColor(options.ToolPaletteBackgroundColor.GetColor());
    buttons.BackgroundGradientColor = ToQColor(options.ToolPaletteBackgroundGradientColor.GetColor());
    // Only the value 1 means vertical; any other stored value falls back to horizontal.
    buttons.BackgroundGradientDirection =
        options.ToolPaletteBackgroundGradientDirection.Value() == 1 ? Qt::Vertical : Qt::Horizontal;
    buttons.BoldCaptions = options.ToolPaletteBoldCaptions.Value();
    buttons.CaptionOnlyBorder = options.ToolPaletteCaptionOnlyBorder.Value();
    buttons.UsePlusMinus = options.ToolPaletteUsePlusMinus.Value();

    resize(std::max(MinimumSide, options.DesignerInsightWidth.Value()),
           std::max(MinimumSide, options.DesignerInsightHeight.Value()));
}

// The hook list belongs to the caller and can outlive the popup, so it must not keep a pointer to
// it.
TDesignerInsightPopup::~TDesignerInsightPopup() {
    if (FHookList)
        FHookList->Remove(this);
}

// The filter has to be empty before the layout is filled: ItemAdded applies it too, and an item
// left out there could not come back when the user deletes characters, since LoadPalette reads
// only the layout.
void TDesignerInsightPopup::Popup(QPoint position) {
    if (FHookList)
        FHookList->Add(this);
    FFilter.clear();
    InitialShownLoadPalette();
    LoadPalette();
    TPopupWindow::Popup(position);
}

// Hiding leads to hideEvent, which stores the size. The popup stays alive with its buttons, and
// the next Popup call hooks it again.
void TDesignerInsightPopup::CloseUp() {
    if (FHookList)
        FHookList->Remove(this);
    hide();
}

void TDesignerInsightPopup::CancelMode(bool) {
    if (isVisible())
        CloseUp();
}

void TDesignerInsightPopup::hideEvent(QHideEvent* event) {
    TPopupWindow::hideEvent(event);
    // A window without width has no size worth keeping, so the stored one stays.
    if (width() == 0)
        return;
    // The size that the user gave it is kept for the next time.
    auto& options = EnvironmentOptions();
    options.DesignerInsightWidth.Set(width());
    options.DesignerInsightHeight.Set(height());
    options.DesignerInsight.SavePropValues();
}

// Filling it

void TDesignerInsightPopup::InitialShownLoadPalette() {
    // This is the section that the Tool Palette saves its mapping to, so the popup follows the
    // arrangement the user made there.
    FCurrentLayout->LoadMapping(AppIniFile(), ToolFormMappingSection);
    FCurrentLayout->Clear();
    auto services = Service<IOTAPaletteServices>();
    auto base = services ? services->GetBaseGroup() : nullptr;
    // Without the services the layout stays empty and the popup opens with no categories; typed
    // characters are then ignored.
    if (!base)
        return;
    // Only the services' own items: the copies that the user made in the Tool Palette are not listed.
    for (int index = 0; index < base->GetCount(); ++index)
        if (auto group = Supports<IOTAPaletteGroup>(base->GetItem(index)))
            for (int child = 0; child < group->GetCount(); ++child)
                ItemAdded(group, group->GetItem(child));
}

void TDesignerInsightPopup::ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) {
    if (!item->GetVisible() || !ShowItem(item))
        return;
    // The layout reports positions that are not needed here, because LoadPalette later walks the
    // finished layout in order.
    int itemIndex;
    int groupIndex;
    FCurrentLayout->ItemAdded(group, item, itemIndex, groupIndex);
}

// Matches only the start of a name, unlike the Tool Palette's search, which finds the text
// anywhere in it.
bool TDesignerInsightPopup::ShowItem(const Ref<IOTABasePaletteItem>& item) const {
    return FFilter.empty() || StartsText(item->GetName(), FFilter);
}

void TDesignerInsightPopup::LoadPalette() {
    TCategoryButtons& buttons = *FCategoryButtons;
    buttons.BeginUpdate();
    // Ends the update on every way out, an exception included, so the control is not left frozen.
    TFinally ending([&] { buttons.EndUpdate(); });
    buttons.Clear();
    for (int index = 0; index < FCurrentLayout->GetCount(); ++index) {
        auto group = Supports<IOTAPaletteGroup>(FCurrentLayout->GetItem(index));
        if (!group)
            continue;
        // Counts the group's matches. The first one passes the current category count, which
        // appends a new category; later ones pass -1 and find it by name. If group A has no match
        // and B has three, B's items pass 0, -1, -1 and A gets no category.
        int shown = 0;
        for (int child = 0; child < group->GetCount(); ++child)
            if (auto item = group->GetItem(child); ShowItem(item))
                FPaletteLoader->ItemAdded(group, item, shown++ == 0 ? buttons.CategoryCount() : -1, -1);
    }
    // The old buttons went with Clear. Focusing the first new one lets Enter run the top match
    // without an arrow key.
    if (buttons.CategoryCount() > 0 && !buttons.Category(0).Items.empty()) {
        TButtonItem* first = buttons.Category(0).Items.front().get();
        buttons.SetSelectedButton(first);
        buttons.SetFocusedButton(first);
    }
}

void TDesignerInsightPopup::RemoveLastFilterItem() {
    if (FFilter.empty())
        return;
    // The last character, with all the bytes of its UTF-8 sequence.
    while (!FFilter.empty() && (static_cast<unsigned char>(FFilter.back()) & 0xC0) == 0x80)
        FFilter.pop_back();
    // Removes the lead byte, or a plain ASCII character. For "aé", bytes 61 C3 A9, the loop drops
    // A9 and stops at C3, which goes here and leaves "a".
    if (!FFilter.empty())
        FFilter.pop_back();
    LoadPalette();
}

// Input

THookResult TDesignerInsightPopup::KeyDown(const QKeyEvent& event) {
    // Set while a key is sent on to the control. The control's OnKeyDown calls back into this
    // method, and Pass then lets it handle the key itself; without the flag the two would call
    // each other without end.
    static bool forwarding = false;
    if (forwarding)
        return THookResult::Pass;
    switch (event.key()) {
        case Qt::Key_Escape: CloseUp(); break;
        case Qt::Key_Cancel:
        case Qt::Key_Backspace: RemoveLastFilterItem(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no focused button, as when a category header has the focus, Enter goes on to
            // the control like the arrow keys.
            if (TButtonItem* button = FCategoryButtons->FocusedButton()) {
                Run(*button);
                break;
            }
            [[fallthrough]];
        case Qt::Key_Control:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The control moves its focus and opens or closes a category as it would for its own keys.
            const TScopedValue passing(forwarding, true);
            // The event received is const, so a copy is sent. sendEvent returns only after
            // delivery, so the local copy lives long enough and the flag is still set.
            QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.text());
            QCoreApplication::sendEvent(FCategoryButtons, &copy);
            break;
        }
        // Swallowed without effect, so that the designer does not act on them either.
        case Qt::Key_Tab:
        case Qt::Key_Left:
        case Qt::Key_Right: break;
        default: {
            const std::string text = FromQt(event.text());
            // A key that types nothing, or a letter that no name goes on with, leaves the list as it was.
            if (FCategoryButtons->CategoryCount() == 0 || text.empty() || static_cast<unsigned char>(text[0]) < ' ')
                break;
            FFilter += text;
            LoadPalette();
            // No match empties the list, so the addition is taken back: "But" plus "x" finds
            // nothing and returns to "But", with its first match selected again.
            if (FCategoryButtons->CategoryCount() == 0)
                RemoveLastFilterItem();
        }
    }
    return THookResult::Swallow;
}

// The item is fetched first and held by its own reference, and the popup is unhooked and hidden
// before it executes. A button without an item just closes the popup.
void TDesignerInsightPopup::Run(TButtonItem& button) {
    auto item = ItemOf(&button);
    FCategoryButtons->SetSelectedButton(nullptr);
    CloseUp();
    if (item)
        item->Execute();
}

void TDesignerInsightPopup::PaletteButtonClicked(TButtonItem& button) {
    // The two clicks need not hit the same button: the second one's item runs.
    if (FLastClickTime.isValid() && FLastClickTime.elapsed() <= QApplication::doubleClickInterval()) {
        // Forgets the pair, so a third quick click, or the first one after reopening, starts a new
        // count.
        FLastClickTime.invalidate();
        Run(button);
        return;
    }
    FLastClickTime.start();
}

// Drawing

void TDesignerInsightPopup::PaletteDrawText(TButtonItem& button, QPainter& painter, QRect rect) {
    const QString caption = ToQt(button.Caption);
    // Converted so that its length counts the same UTF-16 units as the caption; in UTF-8 an "é"
    // would count as two.
    const QString filter = ToQt(FFilter);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (filter.isEmpty() || !caption.startsWith(filter, Qt::CaseInsensitive))
        return FCategoryButtons->DrawCaption(painter, rect, button.Caption);
    // What was typed shows in bold, the rest of the name after it.
    const QString typed = caption.left(filter.size());
    QFont bold = painter.font();
    bold.setBold(true);
    const QFont plain = painter.font();
    painter.setFont(bold);
    QRect used;
    painter.drawText(rect, flags, painter.fontMetrics().elidedText(typed, Qt::ElideRight, rect.width()), &used);
    // Restored before the tail is measured, since the elision below uses the painter's current
    // font.
    painter.setFont(plain);
    QRect rest = rect;
    rest.setLeft(used.right() + 1);
    const QString tail = caption.mid(filter.size());
    painter.drawText(rest, flags, painter.fontMetrics().elidedText(tail, Qt::ElideRight, rest.width()));
}

int TDesignerInsightPopup::PaletteDrawIcon(TButtonItem& button, QPainter& painter, QRect rect) {
    auto icon = Supports<INTAPalettePaintIcon>(button.Data);
    if (!icon)
        return 0;
    constexpr int pixels = 16;
    // Centres the icon but never starts above the rectangle: a height of 22 gives an offset of 3,
    // while a height of 10 would give -3 and is held at the top.
    const int y = std::max(rect.top(), rect.top() + (rect.height() - pixels - 2) / 2 + 1);
    icon->Paint(painter, rect.left() + 6, y, 0);
    return pixels + 4;
}

bool ShowDesignerInsight() {
    return EnvironmentOptions().DesignerInsightVisible.Value();
}

// Opening it from a form designer

namespace {

/// Opens the popup over the surface that the user types on, hands it that surface's keys while it shows and closes
/// it when the user turns to something else.
class TDesignerInsightOpener : public QObject {
public:
    ~TDesignerInsightOpener() override { Close(); }

    bool Key(design::TDesignSurface& surface, const QKeyEvent& event) {
        // While the popup shows, every key goes to it, whatever the option now says or the key
        // types.
        if (FPopup && FPopup->isVisible())
            return FHooks.Perform([&](IEditorHook& hook) { return hook.KeyDown(event); }) == THookResult::Swallow;
        if (!ShowDesignerInsight() || !TypesCharacter(event))
            return false;
        // Opening clears the filter and joins the hook list, so the character can only be handed
        // on afterwards.
        Open(surface);
        // The character that opened it starts the search.
        FHooks.Perform([&](IEditorHook& hook) { return hook.KeyDown(event); });
        return true;
    }

    TDesignerInsightPopup* Popup() const { return FPopup.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Losing the focus to the popup itself does not count, so the user can click into it.
        const bool away = event->type() == QEvent::MouseButtonPress ||
                          (event->type() == QEvent::FocusOut && !(FPopup && FPopup->isActiveWindow())) ||
                          event->type() == QEvent::Hide;
        if (away && FPopup && FPopup->isVisible())
            FHooks.CancelMode(event->type() == QEvent::FocusOut);
        // The popup can also close by itself, on Escape or after running an item; the filter is
        // then dropped at the overlay's next event.
        if (FPopup && !FPopup->isVisible())
            Unwatch();
        return QObject::eventFilter(watched, event);
    }

private:
    static bool TypesCharacter(const QKeyEvent& event) {
        // Shift is left out, so capital letters open the popup too.
        if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Counts code points, so a character made of two UTF-16 units still counts as one. A space
        // does not open the popup, though it can extend a search.
        const auto text = event.text().toUcs4();
        return text.size() == 1 && text.front() > U' ' && text.front() != 0x7F;
    }

    void Open(design::TDesignSurface& surface) {
        if (!FPopup)
            FPopup = std::make_unique<TDesignerInsightPopup>(&FHooks);
        QWidget* overlay = surface.Overlay();
        // Where the mouse is, when it is over the form; else near the form's top left corner.
        QPoint at = QCursor::pos();
        if (!overlay->rect().contains(overlay->mapFromGlobal(at)))
            at = overlay->mapToGlobal(QPoint(16, 16));
        // One popup serves all surfaces, so the previous overlay must stop being watched before
        // the new one is.
        Unwatch();
        FWatched = overlay;
        overlay->installEventFilter(this);
        FPopup->Popup(at);
    }

    void Unwatch() {
        if (FWatched)
            FWatched->removeEventFilter(this);
        FWatched = nullptr;
    }

    void Close() {
        Unwatch();
        if (FPopup)
            FPopup->CloseUp();
    }

    // Declared before the popup so that it is destroyed after it: the popup's destructor still
    // removes itself from this list.
    THookControlList FHooks;
    std::unique_ptr<TDesignerInsightPopup> FPopup;
    // Becomes null by itself when the overlay is destroyed, so Unwatch does not touch a widget
    // that is gone.
    QPointer<QWidget> FWatched;
};

std::unique_ptr<TDesignerInsightOpener> Opener;
TEventBase::THandlerId KeyHookUse = 0;

}  // namespace

TDesignerInsightPopup* DesignerInsight() {
    return Opener ? Opener->Popup() : nullptr;
}

void InitDesignerInsight() {
    Opener = std::make_unique<TDesignerInsightOpener>();
    KeyHookUse = WhenFormDesignerLoads([](designer::IFormDesignerLibrary& library) {
        library.SetSurfaceKeyHook([](design::TDesignSurface& surface, const QKeyEvent& event) {
            return Opener && Opener->Key(surface, event);
        });
    });
}

void DoneDesignerInsight() {
    // The registration goes first, so that a designer library loading later does not install the
    // hook again; then a loaded library loses its hook, and only then is the opener destroyed.
    ForgetFormDesignerUse(std::exchange(KeyHookUse, 0));
    if (auto* library = LoadedFormDesigner())
        library->SetSurfaceKeyHook(nullptr);
    Opener.reset();
}

}  // namespace tavrin
