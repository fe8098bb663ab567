#include "caddow/ActnBarDesigner.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "caddow/ActnBandKeys.h"
#include "design-runtime/DesignRequests.h"
#include "plugin-api/DesignEditors.h"

namespace caddow {
namespace {

bool IsMenuBar(const Ref<IDesignComponent>& bar) {
    const auto classes = Designers() ? Designers()->GetClasses() : nullptr;
    const auto* described = classes && bar ? classes->FindClass(bar->GetClassName()) : nullptr;
    return described && described->InheritsFrom("TCustomActionMenuBar");
}

class TActionBarDesigner;

/// Tells the action-bar designer what the designers do.
class TActionBarDesignNotifier : public IDesignNotification {
public:
    explicit TActionBarDesignNotifier(TActionBarDesigner& owner) : FActnDesigner(owner) {}
    void DesignerOpened(const Ref<IDesigner>& designer, bool) override;
    void DesignerClosed(const Ref<IDesigner>& designer, bool) override;
    void SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) override;
    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& item) override;

private:
    TActionBarDesigner& FActnDesigner;
};

class TActionBarDesigner : public IActionBarDesigner {
public:
    TActionBarDesigner() {
        FNotifier = New<TActionBarDesignNotifier>(*this);
        FNotifierIndex = RegisterDesignNotification(FNotifier);
    }
    ~TActionBarDesigner() override { UnregisterDesignNotification(FNotifierIndex); }

    Ref<IDesignComponent> CreateAction(std::string_view actionClass) override {
        if (!FDesigner)
            return nullptr;
        return FDesigner->CreateComponent(actionClass, FDesigner->GetRootComponent(), std::nullopt);
    }
    void EditAction(const Ref<IDesignComponent>& action) override {
        if (action && FDesigner)
            if (auto editor = FDesigner->GetComponentEditor(action))
                editor->Edit();
    }
    void Modified(const Ref<IDesignComponent>&) override {
        if (FDesigner)
            FDesigner->Modified();
    }
    void SetActiveMenu(const Ref<IDesignComponent>& menu) override {
        if (IsMenuBar(menu))
            FActiveMenu = menu;
    }
    void SetItemSelection(const TDesignSelection& items) override {
        if (!FDesigner)
            return;
        TDesignSelection selection;
        for (const auto& item : items)
            if (item)
                selection.push_back(item);
        FDesigner->SetSelection(selection);
    }
    /// Closes what the open menu bar has open, and forgets it.
    void CloseActiveMenu() {
        const auto menu = std::exchange(FActiveMenu, nullptr);
        if (!menu)
            return;
        try {
            menu->GetPropValue("?CloseMenu");
        } catch (const Exception&) {
            // A bar of another library, or one that went: it has nothing open.
        }
    }
    void SetSelection(const Ref<IDesignComponent>& item) override {
        if (FDesigner)
            FDesigner->SetSelection(item ? TDesignSelection{item} : TDesignSelection{});
    }

    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FActiveMenu;
    /// The item with the keys goes with the designer that follows its bar.
    TItemFocus FFocus;
    // Compared only: the designer it names may be gone.
    const IDesigner* FClosedDesigner = nullptr;

private:
    Ref<TActionBarDesignNotifier> FNotifier;
    int FNotifierIndex = -1;
};

Ref<TActionBarDesigner>& Installed() {
    static Ref<TActionBarDesigner> designer;
    return designer;
}

/// The number under which the design library's requests of the bars are served; 0 while they are not.
int& ServedRequests() {
    static int number = 0;
    return number;
}

void TActionBarDesignNotifier::DesignerOpened(const Ref<IDesigner>& designer, bool) {
    FActnDesigner.FDesigner = designer;
}

void TActionBarDesignNotifier::DesignerClosed(const Ref<IDesigner>& designer, bool) {
    if (FActnDesigner.FDesigner.Get() == designer.Get()) {
        FActnDesigner.FDesigner = nullptr;
        FActnDesigner.FClosedDesigner = designer.Get();
    }
    if (FActnDesigner.FFocus.Designer == designer.Get())
        FActnDesigner.FFocus.Clear();
    FActnDesigner.FActiveMenu = nullptr;
}

void TActionBarDesignNotifier::SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) {
    // A designer that closed says nothing more that counts.
    if (designer.Get() == FActnDesigner.FClosedDesigner)
        return;
    FActnDesigner.FDesigner = designer;
    // The keys stay with an item only while its bar is what is selected.
    TItemFocus& focus = FActnDesigner.FFocus;
    if (focus.Designer == designer.Get() &&
        (selection.size() != 1 || !selection.front() || !SameText(selection.front()->GetName(), focus.Bar)))
        focus.Release(designer);
    if (FActnDesigner.FActiveMenu &&
        (selection.size() != 1 || selection.front().Get() != FActnDesigner.FActiveMenu.Get()))
        FActnDesigner.CloseActiveMenu();
}

void TActionBarDesignNotifier::ItemDeleted(const Ref<IDesigner>&, const Ref<IDesignComponent>& item) {
    if (item && FActnDesigner.FActiveMenu.Get() == item.Get())
        FActnDesigner.FActiveMenu = nullptr;
}

/// A component that a request of the design library names: "Form1.ActionToolBar1", or the root by its name.
Ref<IDesignComponent> Referenced(const Ref<IDesigner>& designer, std::string_view reference) {
    if (reference.empty())
        return nullptr;
    const auto root = designer->GetRootComponent();
    const std::string rootName = root ? root->GetName() : std::string();
    if (SameText(reference, rootName))
        return root;
    if (const size_t dot = reference.find('.');
        dot != std::string_view::npos && SameText(reference.substr(0, dot), rootName))
        reference.remove_prefix(dot + 1);
    auto component = designer->FindComponent(reference);
    if (!component)
        throw EInvalidOperation(Format("The designer has no component %s", reference));
    return component;
}

std::string ReferenceOf(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& component) {
    if (!component)
        return {};
    const auto root = designer->GetRootComponent();
    if (component->IsRoot() || !root)
        return component->GetName();
    return root->GetName() + "." + component->GetName();
}

/// What the bars of the design library ask: their items come as "Form1.ActionToolBar1:2", the bar and the place,
/// and those of its open menus as "Form1.ActionMainMenuBar1:0.2", the place of the bar's item and then in its items.
/// The designer selects components only, so an item is selected as its bar with the keys on the item.
std::string ServeActionBar(TActionBarDesigner& actnDesigner, std::string_view operation, const TStrings& args) {
    const auto designer = actnDesigner.FDesigner;
    const auto arg = [&](size_t index) { return index < args.size() ? args[index] : std::string(); };
    if (SameText(operation, "CreateAction"))
        return designer ? ReferenceOf(designer, actnDesigner.CreateAction(arg(0))) : std::string();
    if (!designer)
        return {};
    if (SameText(operation, "EditAction"))
        actnDesigner.EditAction(Referenced(designer, arg(0)));
    else if (SameText(operation, "Modified"))
        actnDesigner.Modified(Referenced(designer, arg(0)));
    else if (SameText(operation, "SetActiveMenu"))
        actnDesigner.SetActiveMenu(Referenced(designer, arg(0)));
    else if (SameText(operation, "SetItemSelection") || SameText(operation, "SetSelection")) {
        TDesignSelection components;
        for (const auto& reference : args) {
            const size_t colon = reference.rfind(':');
            if (colon == std::string::npos) {
                components.push_back(Referenced(designer, reference));
                continue;
            }
            // The first item wins: the keys go to one item at a time. An item of an open menu comes with its path.
            const auto bar = Referenced(designer, std::string_view(reference).substr(0, colon));
            std::vector<int> place;
            for (const auto& index : Split(reference.substr(colon + 1), "."))
                place.push_back(StrToInt(index));
            FocusItem(designer, bar, place.front(), std::vector<int>(place.begin() + 1, place.end()));
            return {};
        }
        actnDesigner.SetItemSelection(components);
    } else {
        throw EInvalidOperation(Format("Action bars ask nothing called %s of the designer", operation));
    }
    return {};
}

}  // namespace

Ref<IActionBarDesigner> ActionBarDesigner() {
    return Ref<IActionBarDesigner>(Installed().Get());
}

void InstallActionBarDesigner() {
    if (Installed())
        return;
    Installed() = New<TActionBarDesigner>();
    // The class library's bars have a designer of their own in the design library, which asks this one.
    ServedRequests() = design::ServeDesignRequests("ActionBar", [](std::string_view operation, const TStrings& args) {
        if (!Installed())
            throw EInvalidOperation("The action bands' design package is not loaded");
        return ServeActionBar(*Installed(), operation, args);
    });
}

void UninstallActionBarDesigner() {
    design::StopServingDesignRequests(std::exchange(ServedRequests(), 0));
    Installed() = nullptr;
}

TItemFocus* FocusedItem() {
    return Installed() ? &Installed()->FFocus : nullptr;
}

Ref<IDesigner> ServedDesigner() {
    return Installed() ? Installed()->FDesigner : nullptr;
}

Ref<IDesignComponent> ActiveMenu() {
    return Installed() ? Installed()->FActiveMenu : nullptr;
}

}  // namespace caddow
