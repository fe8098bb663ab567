/*
 * Filters the events of the widget that has the focus and offers each key to the tool window's key
 * map, then to the menus around the widget. FocusChanged moves the filter along and replaces the
 * key map's client. Qt asks with a ShortcutOverride before it sends a KeyPress; eventFilter passes
 * both to Route, which for the question only reports whether the key would be taken.
 */
#include "tavrin/editor/keyboard/KeyRouter.h"

#include <QKeyEvent>

#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/keyboard/KeyStroke.h"
#include "tavrin/editor/keyboard/MenuShortcuts.h"
#include "ui/Actions.h"
#include "ui/Application.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char KeyMapNameProperty[] = "KeyMapName";

std::string KeyMapNameAround(const QWidget* widget) {
    // Stops at the window even if that has a parent, so a dialog does not inherit the name of its
    // owner.
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (const QVariant name = widget->property(KeyMapNameProperty); name.isValid())
            return FromQt(name.toString());
    return {};
}

/// As an edit claims the keys that it edits with, and the editor those of its key maps.
bool ClaimsKey(QObject& widget, const QKeyEvent& key) {
    // Calling event() directly bypasses event filters; sent the usual way, the question would come
    // back to eventFilter and recurse. It starts as ignored because Qt creates events accepted.
    QKeyEvent question(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text());
    question.ignore();
    widget.event(&question);
    return question.isAccepted();
}

void Execute(QAction& item) {
    if (auto* action = dynamic_cast<TAction*>(&item); action && !action->isVisible())
        action->OnExecute.Send();
    else
        item.trigger();
}

}  // namespace

void SetKeyMapName(QWidget& window, std::string_view keyMapName) {
    window.setProperty(KeyMapNameProperty, ToQt(keyMapName));
}

TKeyRouter::TKeyRouter(const TMenuShortcuts& menus, TToolWindowKeys toolWindowKeys)
    : FMenus(menus), FMakeToolWindowKeys(std::move(toolWindowKeys)) {
    Application().FocusChanged.Add(this, &TKeyRouter::FocusChanged);
}

TKeyRouter::~TKeyRouter() = default;

void TKeyRouter::FocusChanged(QWidget* focus) {
    if (FFocus)
        FFocus->removeEventFilter(this);
    FFocus = focus;
    if (focus)
        focus->installEventFilter(this);

    // The member is emptied before the call, and the old client gives up the focus before a new
    // one takes it.
    if (const auto keys = std::exchange(FToolWindowKeys, nullptr))
        keys->KBDClearPrimFocus();
    const std::string name = KeyMapNameAround(focus);
    if (!name.empty() && !dynamic_cast<TCustomEditControl*>(focus))
        FToolWindowKeys = FMakeToolWindowKeys(name);
}

bool TKeyRouter::eventFilter(QObject* watched, QEvent* event) {
    const bool test = event->type() == QEvent::ShortcutOverride;
    if (!test && event->type() != QEvent::KeyPress)
        return false;
    if (!Route(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event), test))
        return false;
    event->accept();
    return true;
}

bool TKeyRouter::Route(QWidget& focus, const QKeyEvent& event, bool test) {
    // Holds the client while the key runs, since a command can move the focus and FocusChanged
    // then drops the member.
    const Ref<IEditorKeyboard> keys = FToolWindowKeys;
    if (keys && keys->ProcessKeyStroke(event, true) && !ClaimsKey(focus, event)) {
        if (test)
            return true;
        if (keys->ProcessKeyStroke(event, false)) {
            if (TCustomEditControl* editor = LastEditControl())
                editor->KeyProcessed();
            return true;
        }
    }
    if (TKeyStroke::Of(event).Code() == 0)
        return false;
    QAction* item = FMenus.FindItem(focus, ShortCutOf(event));
    if (!item || ClaimsKey(focus, event))
        return false;
    if (!test)
        Execute(*item);
    return true;
}

}  // namespace tavrin
