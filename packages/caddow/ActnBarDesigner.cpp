#include "caddow/ActnBarDesigner.h"

#include "base/Text.h"
#include "caddow/ActnBandKeys.h"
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
    void SetSelection(const Ref<IDesignComponent>& item) override {
        if (FDesigner)
            FDesigner->SetSelection(item ? TDesignSelection{item} : TDesignSelection{});
    }

    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FActiveMenu;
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

void TActionBarDesignNotifier::DesignerOpened(const Ref<IDesigner>& designer, bool) {
    FActnDesigner.FDesigner = designer;
}

void TActionBarDesignNotifier::DesignerClosed(const Ref<IDesigner>& designer, bool) {
    if (FActnDesigner.FDesigner.Get() == designer.Get()) {
        FActnDesigner.FDesigner = nullptr;
        FActnDesigner.FClosedDesigner = designer.Get();
    }
    if (FocusedItem().Designer == designer.Get())
        FocusedItem().Clear();
    FActnDesigner.FActiveMenu = nullptr;
}

void TActionBarDesignNotifier::SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection& selection) {
    // A designer that closed says nothing more that counts.
    if (designer.Get() == FActnDesigner.FClosedDesigner)
        return;
    FActnDesigner.FDesigner = designer;
    // The keys stay with an item only while its bar is what is selected.
    const auto& focus = FocusedItem();
    if (focus.Designer == designer.Get() &&
        (selection.size() != 1 || !selection.front() || !SameText(selection.front()->GetName(), focus.Bar)))
        FocusedItem().Clear();
    if (FActnDesigner.FActiveMenu &&
        (selection.size() != 1 || selection.front().Get() != FActnDesigner.FActiveMenu.Get()))
        FActnDesigner.FActiveMenu = nullptr;
}

void TActionBarDesignNotifier::ItemDeleted(const Ref<IDesigner>&, const Ref<IDesignComponent>& item) {
    if (item && FActnDesigner.FActiveMenu.Get() == item.Get())
        FActnDesigner.FActiveMenu = nullptr;
}

}  // namespace

Ref<IActionBarDesigner> ActionBarDesigner() {
    return Ref<IActionBarDesigner>(Installed().Get());
}

void InstallActionBarDesigner() {
    // TODO(tessel): the design library gives its bars no way to call back into the IDE, so the class library's
    // ActionBarDesigner stays unset there; this one serves the package's editors and keys.
    if (!Installed())
        Installed() = New<TActionBarDesigner>();
}

void UninstallActionBarDesigner() {
    Installed() = nullptr;
    FocusedItem().Clear();
}

Ref<IDesigner> ServedDesigner() {
    return Installed() ? Installed()->FDesigner : nullptr;
}

}  // namespace caddow
