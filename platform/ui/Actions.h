#pragma once

#include <QAction>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "base/Text.h"

class QToolBar;

inline namespace tessel {

class TAction;

/// A command as it is written down:
///     {.Name = "FileSave", .Caption = "&Save", .Shortcut = "Ctrl+S", .Execute = Save, .Enabled = IsModified}
struct TActionInfo {
    std::string Name;
    std::string Caption;
    std::string Category;
    /// One or several, with ";" between them.
    std::string Shortcut;
    /// A name for ThemeIcon.
    std::string Icon;
    std::string Hint;
    std::function<void()> Execute;
    std::function<bool()> Enabled;
    std::function<bool()> Visible;
    /// Makes it a command with a tick.
    std::function<bool()> Checked;
    /// For whatever else changes, such as the caption.
    std::function<void(TAction&)> Update;
};

/// A command of menus, toolbars and keys. Its state is asked for just when it matters: before its menu opens, when its
/// shortcut is pressed, before it runs, and at idle time while a button shows it.
class TAction : public QAction, public virtual TObject {
public:
    TAction(QObject* owner, TActionInfo info);
    ~TAction() override;

    std::string Name() const;
    const std::string& Category() const { return FCategory; }
    void SetCategory(std::string_view category) { FCategory = category; }
    std::string Caption() const;
    void SetCaption(std::string_view caption);

    /// Brings its state up to date. A handler that throws disables the action, without a message.
    void Update();
    /// Updates it, and runs it if it is enabled. Answers whether it ran; what it throws passes on.
    bool Execute();

    TEvent<> OnExecute;
    TEvent<TAction&> OnUpdate;

protected:
    bool event(QEvent* event) override;

private:
    std::string FCategory;
    bool FUpdateFailed = false;
};

/// Owns a set of actions. Their shortcuts work in the owner, if that is a widget: anywhere in a window, or while the
/// focus is inside a part of one. Of two actions with one shortcut, the one nearer the focus runs.
class TActionList : public QObject, public virtual TObject {
public:
    explicit TActionList(QObject* owner = nullptr, std::string_view name = {});

    TAction* Add(TActionInfo info);
    /// Takes over an action made elsewhere.
    void Add(TAction* action);

    TAction* Find(std::string_view name) const;
    /// In the order of adding. Deleting an action removes it.
    std::vector<TAction*> Actions() const;
    TStrings Categories() const;
    void Update();
};

/// A flat row of small buttons. A null action is a separator.
QToolBar* ToolBar(std::string_view name, std::initializer_list<QAction*> actions = {});

/// While a gate is set, the actions that it refuses neither run nor update, from menus, keys and buttons alike: so a
/// window that rearranges the commands keeps them from running. Null opens it again.
using TActionGate = std::function<bool(const TAction&)>;
void SetActionGate(TActionGate gate);

/// The application calls these at idle time, and before it looks for a shortcut.
void UpdateVisibleActions();
void UpdateActionsWithShortcut(QKeyCombination key);

}  // namespace tessel
