/*
 * Keeps the state of commands fresh just before it matters, and runs a command only if that state
 * allows it. The constructor turns the answers for tick, enabled and visible into handlers of one
 * update event, so a refresh at idle time, on a key press or before a run takes the same path
 * through Update. Execute refreshes first, then sends OnExecute. The whole process shares two
 * things: the list of living actions, which the constructor and destructor keep, and one gate,
 * which Update and Execute both ask before they do anything.
 */
#include "ui/Actions.h"

#include <QMainWindow>
#include <QPointer>
#include <QShortcutEvent>
#include <QToolBar>
#include <algorithm>

#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/Images.h"
#include "ui/Keys.h"

inline namespace tessel {
namespace {

// An empty function stands for an open gate, so Passes must test it before calling it.
TActionGate& Gate() {
    static TActionGate gate;
    return gate;
}

bool Passes(const TAction& action) {
    return !Gate() || Gate()(action);
}

std::vector<TAction*>& AllActions() {
    static auto& actions = *new std::vector<TAction*>;  // Actions may outlive static objects.
    return actions;
}

/// An update handler may make or delete actions.
void UpdateWhere(const std::vector<TAction*>& actions, const auto& wanted) {
    // Chosen first and updated after, through weak references: the vector passed in may be
    // AllActions itself, which grows or shrinks as a handler makes or deletes actions.
    std::vector<TWeak<TAction>> chosen;
    for (TAction* action : actions)
        if (wanted(*action))
            chosen.push_back(action);
    for (const auto& action : chosen)
        if (action)
            action->Update();
}

// An action that only menus show does not count, so idle time spends nothing on it.
bool IsOnVisibleButton(const TAction& action) {
    return std::ranges::any_of(action.associatedObjects(), [](QObject* user) {
        return (qobject_cast<QToolBar*>(user) || qobject_cast<QAbstractButton*>(user)) &&
               static_cast<QWidget*>(user)->isVisible();
    });
}

// Climbs from the focused widget through its parents and takes the first enabled action with the
// shortcut; null if there is no focus or no match.
QAction* NearestToFocus(const QKeySequence& shortcut) {
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        for (QAction* action : widget->actions())
            if (action->isEnabled() && action->shortcuts().contains(shortcut))
                return action;
    return nullptr;
}

bool IsAlwaysWindow(QWidget* widget) {
    if (auto* form = dynamic_cast<TForm*>(widget))
        return !form->CanBeEmbedded();
    return qobject_cast<QDialog*>(widget) || qobject_cast<QMainWindow*>(widget);
}

}  // namespace

TAction::TAction(QObject* owner, TActionInfo info) : QAction(owner), FCategory(std::move(info.Category)) {
    SetComponentName(this, info.Name);
    SetCaption(info.Caption);
    // Hundreds are made as the main window is: each change of an action tells whoever shows it, so what the action
    // lacks is left at Qt's defaults.
    if (!info.Icon.empty())
        setIcon(ThemeIcon(info.Icon));
    if (!info.Hint.empty())
        setToolTip(ToQt(info.Hint));
    setCheckable(info.Checked != nullptr);
    if (!info.Shortcut.empty()) {
        QList<QKeySequence> shortcuts;
        for (const auto& text : SplitList(info.Shortcut))
            shortcuts.push_back(ToKeySequence(TextToShortCut(text)));
        setShortcuts(shortcuts);
    }

    if (info.Execute)
        OnExecute.Add(std::move(info.Execute));
    if (info.Update)
        OnUpdate.Add(std::move(info.Update));
    // Handlers are added after the Update handler, so where both set the same state, the answers
    // of Checked, Enabled and Visible come last and win.
    if (info.Checked)
        OnUpdate.Add([this, checked = std::move(info.Checked)] { setChecked(checked()); });
    if (info.Enabled)
        OnUpdate.Add([this, enabled = std::move(info.Enabled)] { setEnabled(enabled()); });
    if (info.Visible)
        OnUpdate.Add([this, visible = std::move(info.Visible)] { setVisible(visible()); });
    Connect(this, &QAction::triggered, this, &TAction::Execute);
    AllActions().push_back(this);
}

TAction::~TAction() {
    Expire();
    std::erase(AllActions(), this);
}

std::string TAction::Name() const {
    return ComponentName(this);
}

std::string TAction::Caption() const {
    return FromQt(text());
}

void TAction::SetCaption(std::string_view caption) {
    setText(ToQt(caption));
}

void TAction::Update() {
    if (!Passes(*this))
        return;
    try {
        // Undoes the disabling by an earlier failure before the handlers run: an action without an
        // Enabled handler would otherwise stay disabled for good after one exception.
        if (std::exchange(FUpdateFailed, false))
            setEnabled(true);
        OnUpdate.Send(*this);
    } catch (const std::exception&) {
        FUpdateFailed = true;
        setEnabled(false);
    }
}

bool TAction::Execute() {
    if (!Passes(*this))
        return false;
    Update();
    if (!isEnabled())
        return false;
    // Asked for before the handlers run, so that the idle refresh comes even if one of them
    // throws.
    Application().RequestIdle();
    // A handler may delete this action, as when it closes the window that owns it; after the send,
    // members are touched only if it still lives.
    TWeak self(this);
    OnExecute.Send();
    // Qt has already flipped the tick of a checkable action when it is triggered; this sets it to
    // what the Checked handler answers now.
    if (self && isCheckable())
        Update();
    return true;
}

// Qt would run nothing for a shortcut that several actions share, so the one nearest the focus is
// triggered instead, or this one if none is found.
bool TAction::event(QEvent* event) {
    auto* shortcut = event->type() == QEvent::Shortcut ? static_cast<QShortcutEvent*>(event) : nullptr;
    if (!shortcut || !shortcut->isAmbiguous())
        return QAction::event(event);
    QAction* nearest = NearestToFocus(shortcut->key());
    (nearest ? nearest : this)->trigger();
    return true;
}

TActionList::TActionList(QObject* owner, std::string_view name) : QObject(owner) {
    SetComponentName(this, name);
}

TAction* TActionList::Add(TActionInfo info) {
    auto* action = new TAction(this, std::move(info));
    Add(action);
    return action;
}

void TActionList::Add(TAction* action) {
    // The list keeps no container of its own: being its child is what makes an action a member, so
    // Actions and Find see it from here on.
    action->setParent(this);
    if (auto* widget = qobject_cast<QWidget*>(parent())) {
        // A form that can be embedded may be a part of another window, so its shortcuts work only
        // while the focus is inside it.
        action->setShortcutContext(IsAlwaysWindow(widget) ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        widget->addAction(action);
    }
}

TAction* TActionList::Find(std::string_view name) const {
    if (TAction* action = FindComponent<TAction>(this, name))
        return action;
    // A command that was renamed is still found by the name it had.
    for (TAction* action : Actions())
        if (std::ranges::any_of(MenuItemNames(*action), [&](const std::string& own) { return SameText(own, name); }))
            return action;
    return nullptr;
}

std::vector<TAction*> TActionList::Actions() const {
    std::vector<TAction*> actions;
    for (QObject* child : children())
        if (auto* action = dynamic_cast<TAction*>(child))
            actions.push_back(action);
    return actions;
}

TStrings TActionList::Categories() const {
    TStrings categories;
    // Each category is listed once, in the order of its first action; actions without one are
    // passed over.
    for (TAction* action : Actions())
        if (!action->Category().empty() && IndexText(action->Category(), categories) < 0)
            categories.push_back(action->Category());
    return categories;
}

void TActionList::Update() {
    UpdateWhere(Actions(), [](const TAction&) { return true; });
}

QToolBar* ToolBar(std::string_view name, std::initializer_list<QAction*> actions) {
    auto* bar = Named<QToolBar>(name);
    bar->setIconSize({16, 16});
    bar->setMovable(false);
    for (QAction* action : actions) {
        if (action)
            bar->addAction(action);
        else
            bar->addSeparator();
    }
    return bar;
}

void UpdateVisibleActions() {
    UpdateWhere(AllActions(), IsOnVisibleButton);
}

void UpdateActionsWithShortcut(QKeyCombination key) {
    // A key of the number pad counts as its plain twin: Ctrl with the pad's 5 is looked up as
    // Ctrl+5.
    const auto modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    // Qt numbers the keys that type characters below Key_Escape. So A or Shift+A returns here,
    // while Ctrl+S, F5 and a bare space go on to the search.
    if (key.key() < Qt::Key_Escape && key.key() != Qt::Key_Space && !(modifiers & ~Qt::ShiftModifier))
        return;  // Plain typing.
    QKeyEvent press(QEvent::KeyPress, key.key(), modifiers);
    const QKeySequence pressed = ToKeySequence(ShortCutOf(press));
    UpdateWhere(AllActions(), [&](const TAction& action) { return action.shortcuts().contains(pressed); });
}

void SetActionGate(TActionGate gate) {
    Gate() = std::move(gate);
}

}  // namespace tessel
