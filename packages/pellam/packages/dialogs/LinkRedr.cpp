/*
 * Lets the user choose which form should take over links whose target form was not found, or
 * remove the links. The designer overload of RedirectLinks gathers the reachable roots and a
 * component lookup, and the other overload runs the dialog with them. That one must call GetNames
 * for the roots, then Finish, then Preselect, because each step relies on the list the previous
 * one left.
 */
#include "pellam/packages/dialogs/LinkRedr.h"

#include <QListWidget>

#include "base/Format.h"

namespace pellam {
namespace {

constexpr int LinkRedirectHelp = 4120;

/// The roots whose components the designer can reach, its own among them.
TStrings ReachableRoots(IDesigner& designer) {
    TStrings roots;
    for (const auto& component : designer.GetComponentsOfClass("TComponent")) {
        const auto owner = component->GetDesigner();
        const auto root = owner ? owner->GetRoot() : nullptr;
        // Components without a designer or a named root are passed over. Many components share one
        // root, so a name goes in only when IndexText does not find it yet.
        if (std::string name = root ? root->GetName() : std::string(); !name.empty() && IndexText(name, roots) < 0)
            roots.push_back(std::move(name));
    }
    return roots;
}

}  // namespace

TLinkRedirect::TLinkRedirect(std::string_view formName, std::string_view missingName)
    : TDialog("Link Redirection", LinkRedirectHelp), FLinkNames(ListBox("LinkNames")) {
    setObjectName("LinkRedirect");
    FLinkNames->setSortingEnabled(true);
    SetBody(Column{Label("InfoLabel", Format("Redirect form %s's links from %s to:", formName, missingName)),
                   Stretch(FLinkNames), Buttons(Ok | Cancel | Help)});
    SetComponentName(StandardButton(Ok), "OKBtn");
    SetComponentName(StandardButton(Cancel), "CancelBtn");
    SetComponentName(StandardButton(Help), "HelpBtn");
    // A double click on an entry counts as selecting it and pressing OK.
    Connect(FLinkNames, &QListWidget::itemDoubleClicked, this, [this] { EndModal(Ok); });
}

void TLinkRedirect::GetNames(std::string_view name) {
    // MatchFixedString ignores case unless told otherwise, so "form2" is not added beside "Form2".
    if (FLinkNames->findItems(ToQt(name), Qt::MatchFixedString).isEmpty())
        FLinkNames->addItem(ToQt(name));
}

void TLinkRedirect::Finish(std::string_view formName) {
    // findItems returns its own list of pointers, so deleting items does not disturb the loop.
    // Deleting a QListWidgetItem also takes it out of the widget.
    for (auto* item : FLinkNames->findItems(ToQt(formName), Qt::MatchFixedString))
        delete item;
    // Sorting would move the remove entry away from the top.
    FLinkNames->setSortingEnabled(false);
    FLinkNames->insertItem(0, SRemoveLinks);
}

void TLinkRedirect::Preselect(const std::function<bool(std::string_view formName)>& accepts) {
    // Row 0 holds the remove entry that Finish inserted, so forms start at row 1. If no form is
    // accepted, the selection stays as it was.
    for (int index = 1; index < FLinkNames->count(); ++index)
        if (accepts(FromQt(FLinkNames->item(index)->text()))) {
            FLinkNames->setCurrentRow(index);
            return;
        }
}

int TLinkRedirect::ItemIndex() const {
    // A list widget can have a current item that is not selected, so both are checked before the
    // row counts.
    return FLinkNames->currentItem() && FLinkNames->currentItem()->isSelected() ? FLinkNames->currentRow() : -1;
}

std::string TLinkRedirect::SelectedName() const {
    // Row 0 is the remove entry and not a form name, so it gives an empty string, as does -1 for
    // no selection.
    return ItemIndex() < 1 ? std::string() : FromQt(FLinkNames->currentItem()->text());
}

std::optional<std::string> RedirectLinks(std::string_view formName, std::string_view missingName,
                                         const TStrings& referencedNames, const TLinkTargets& targets) {
    TLinkRedirect dialog(formName, missingName);
    for (const std::string& root : targets.Roots)
        dialog.GetNames(root);
    dialog.Finish(formName);
    dialog.Preselect([&](std::string_view candidate) {
        // With "Button1" and "Edit1" referenced, "Form2" is accepted only if both "Form2.Button1"
        // and "Form2.Edit1" exist. An empty list of references accepts the first form offered.
        return std::ranges::all_of(referencedNames, [&](const std::string& name) {
            return targets.Exists(Concat({candidate, ".", name}));
        });
    });
    if (dialog.ShowModal() != Ok)
        return std::nullopt;
    return dialog.SelectedName();
}

std::optional<std::string> RedirectLinks(const Ref<IDesigner>& designer, std::string_view missingName,
                                         const TStrings& referencedNames) {
    // Without a designer there are no roots to offer, so the list holds just the remove entry.
    if (!designer)
        return RedirectLinks({}, missingName, referencedNames, {{}, [](std::string_view) { return false; }});
    // The lookup captures designer by reference, which suffices because the targets are used only
    // until this call returns.
    return RedirectLinks(designer->GetRoot()->GetName(), missingName, referencedNames,
                         {ReachableRoots(*designer), [&](std::string_view namePath) {
                              return bool(designer->FindComponent(namePath));
                          }});
}

}  // namespace pellam
