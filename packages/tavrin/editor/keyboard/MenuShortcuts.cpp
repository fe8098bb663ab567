#include "tavrin/editor/keyboard/MenuShortcuts.h"

#include <QApplication>
#include <QMenuBar>

#include "base/Threads.h"
#include "tavrin/editor-core/keymap/IDEKbd.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

/// What an item had before a mapping gave it a key.
constexpr char OwnShortcutsProperty[] = "OwnShortcuts";

using TKeySequences = QList<QKeySequence>;

/// On many layouts these keys type characters.
bool IsCtrlAltCharacter(TShortCut key) {
    const char character = static_cast<char>(KeyOf(key));
    return (key & scCtrl) && (key & scAlt) && (IsDigit(character) || (character >= 'A' && character <= 'Z'));
}

bool IsUsable(QAction& item) {
    if (auto* action = dynamic_cast<TAction*>(&item)) {
        // One that is hidden for good is there only to carry a key. Qt calls it disabled.
        if (!action->isVisible() && !action->OnUpdate.HasHandlers())
            return true;
        action->Update();
    }
    return item.isEnabled();
}

QAction* FindIn(const QWidget& menu, const QKeySequence& key) {
    for (QAction* item : menu.actions()) {
        if (QAction* below = item->menu() ? FindIn(*item->menu(), key) : nullptr)
            return below;
        if (item->shortcuts().contains(key) && IsUsable(*item))
            return item;
    }
    return nullptr;
}

}  // namespace

void TMenuShortcuts::Register(QWidget* menu) {
    std::erase(FMenus, nullptr);
    if (menu && std::ranges::count(FMenus, QPointer(menu)) == 0)
        FMenus.emplace_back(menu);
    Update(menu, false);
}

void TMenuShortcuts::Unregister(QWidget* menu) {
    std::erase(FMenus, menu);
    Update(menu, true);
}

void TMenuShortcuts::Update(QWidget* menu, bool clearOnly) {
    if (!menu)
        return;
    std::erase(FWaiting, menu);
    for (QAction* item : menu->actions()) {
        if (item->menu())
            Update(item->menu(), clearOnly);
        else
            UpdateItem(*item, clearOnly);
    }
}

void TMenuShortcuts::UpdateSoon(QWidget* menu) {
    if (!menu || std::ranges::count(FWaiting, QPointer(menu)) > 0)
        return;
    FWaiting.emplace_back(menu);
    if (!std::exchange(FUpdatePosted, true))
        Post(&FPosts, [this] { UpdateWaiting(); });
}

void TMenuShortcuts::UpdateWaiting() {
    FUpdatePosted = false;
    for (const QPointer<QWidget>& menu : std::exchange(FWaiting, {}))
        Update(menu, false);
}

void TMenuShortcuts::UpdateAll() {
    FUseCtrlAltKeys = EnvironmentOptions().UseCtrlAltKeys.Value();
    for (QWidget* menu : FMenus)
        Update(menu, false);
}

void TMenuShortcuts::EditorOptionChanged() {
    if (FUseCtrlAltKeys != EnvironmentOptions().UseCtrlAltKeys.Value())
        UpdateAll();
}

void TMenuShortcuts::UpdateItem(QAction& item, bool clearOnly) const {
    std::optional<THotKey> hotKey;
    for (const std::string& name : MenuItemNames(item))
        hotKey = hotKey ? hotKey : FKbd.LookUpHotKeyByName(name);

    const QVariant own = item.property(OwnShortcutsProperty);
    if (!hotKey) {
        // Most items have no key of the mapping, and never had: there is nothing to give back.
        if (own.isValid()) {
            item.setShortcuts(own.value<TKeySequences>());
            item.setProperty(OwnShortcutsProperty, {});
        }
        return;
    }
    if (!own.isValid())
        item.setProperty(OwnShortcutsProperty, QVariant::fromValue(item.shortcuts()));
    const TShortCut key = clearOnly || hotKey->Key2 != 0 ? 0 : KeyCodeToShortCut(hotKey->Key1);
    item.setShortcut(ToKeySequence(FUseCtrlAltKeys || !IsCtrlAltCharacter(key) ? key : 0));
}

QAction* TMenuShortcuts::FindItem(const QWidget& focus, TShortCut key) const {
    const QKeySequence sequence = ToKeySequence(key);
    const std::vector<QPointer<QWidget>> menus = FMenus;  // Updating an action may change them.
    for (const QWidget* owner = &focus; owner; owner = owner->isWindow() ? nullptr : owner->parentWidget()) {
        if (const QAction* own = FindIn(*owner, sequence); own && own->isVisible())
            return nullptr;
        for (const auto& menu : menus)
            if (qobject_cast<QMenu*>(menu) && menu->parentWidget() == owner)
                if (QAction* item = FindIn(*menu, sequence))
                    return item;
    }
    // The main menu's keys also hold in floating windows.
    for (const auto& menu : menus)
        if (qobject_cast<QMenuBar*>(menu) && menu->window() != focus.window() && !QApplication::activeModalWidget())
            if (QAction* item = FindIn(*menu, sequence))
                return item;
    return nullptr;
}

}  // namespace tavrin
