/*
 * Keeps one program-wide list of registered action lists with their conditions, and puts those
 * that match a context at the top of a menu. Each filling creates a TPopupItems as a child of the
 * menu; the next filling or clearing finds it among the children and discards it, so the menu
 * itself carries the state between calls.
 */
#include "tavrin/editor-core/views/ActionFlags.h"

#include <QPointer>

#include "ui/Menus.h"

namespace tavrin {
namespace {

struct TActionFlag {
    int LineFlag;
    int Element;
    TWeak<TActionList> ActionList;
    TActionStateFlags ActionStateFlags;

    bool AppliesTo(const TActionPopupContext& context) const {
        // One shared bit is enough: a LineFlag of 6 matches a line with flags 2. Entries with
        // LineFlag 0 fail here and are left to the text branch.
        if (context.UseLineFlags)
            return LineFlag & context.LineFlags || (LineFlag && Element && (Element & context.LineFlags) == LineFlag);
        return !LineFlag && (!Element || Element == context.Element) && ActionStateFlags.Has(context.State);
    }
};

std::vector<TActionFlag> ActionFlagList;

/// The items that one filling has put at the top of a menu, whose child it is.
class TPopupItems : public QObject {
public:
    // The first action is remembered as the insertion point. In an empty menu it is null, and Qt
    // then appends.
    explicit TPopupItems(TMenu& menu) : QObject(&menu), FMenu(menu), FFirstOwnItem(menu.actions().value(0)) {}

    void AddList(const TActionList& list) {
        std::vector<std::vector<TAction*>> groups;
        for (TAction* action : list.Actions()) {
            // Only the head's category is compared, latest group first, so nesting stays one level
            // deep: after "A" and "A.B", "A.B.C" also lands in the group of "A".
            const auto parent = std::ranges::find_if(groups.rbegin(), groups.rend(), [&](const auto& group) {
                return StartsText(action->Category(), group.front()->Category() + ".");
            });
            (parent == groups.rend() ? groups.emplace_back() : *parent).push_back(action);
        }
        for (const auto& group : groups)
            Add(group.size() == 1 ? group.front() : SubMenu(*group.front(), std::span(group).subspan(1)));
        Add(NewSeparator(this));
    }

    /// An item's handler may be running, so they are deleted later.
    void Discard() {
        for (const auto& item : FItems)
            FMenu.removeAction(item);
        // Without a parent, it can't be found and discarded a second time before the deferred
        // deletion runs.
        setParent(nullptr);
        deleteLater();
    }

private:
    void Add(QAction* item) {
        FMenu.insertAction(FFirstOwnItem, item);
        FItems.emplace_back(item);
    }

    QAction* SubMenu(TAction& head, std::span<TAction* const> items) {
        // The submenu copies the head's enabled and visible state once, so that has to be current
        // first.
        head.Update();
        auto& menu = *FSubMenus.emplace_back(std::make_unique<TMenu>(head.Name(), head.Caption()));
        for (TAction* item : items)
            menu.Add(item);
        menu.menuAction()->setEnabled(head.isEnabled());
        menu.menuAction()->setVisible(head.isVisible());
        return menu.menuAction();
    }

    TMenu& FMenu;
    QAction* FFirstOwnItem;
    std::vector<QPointer<QAction>> FItems;
    std::vector<std::unique_ptr<TMenu>> FSubMenus;
};

}  // namespace

void RegisterActionList(int lineFlag, int element, TActionList& actions, TActionStateFlags states) {
    std::erase_if(ActionFlagList, [](const TActionFlag& flag) { return !flag.ActionList; });
    ActionFlagList.push_back({lineFlag, element, &actions, states});
}

void ClearActionPopup(TMenu& menu) {
    // Discard takes the object out of the menu's children, so the loop runs over a copy.
    for (QObject* child : QObjectList(menu.children()))
        if (auto* items = dynamic_cast<TPopupItems*>(child))
            items->Discard();
}

void FillActionPopup(TMenu& menu, const TActionPopupContext& context) {
    ClearActionPopup(menu);
    auto* items = new TPopupItems(menu);
    for (const TActionFlag& flag : ActionFlagList)
        if (flag.ActionList && flag.AppliesTo(context))
            items->AddList(*flag.ActionList);
}

}  // namespace tavrin
