#include "tavrin/designer/commands/DesignerTargets.h"

#include "plugin-api/DesignIntf.h"
#include "plugin-api/DesignerCommands.h"

namespace tavrin {

namespace {

/// The Align and Size dialogs' codes, one axis at a time, as the designer's operations.
class TDesignerAlignable : public IOTAAlignable, public IOTAScaleable {
public:
    explicit TDesignerAlignable(const Ref<IDesigner>& designer) : FDesigner(designer) {}

    void Align(TOTAAffect affect) override {
        switch (affect) {
            case TOTAAffect::Nothing: return;
            case TOTAAffect::Left: return Horizontal(THorzAlign::LeftSides);
            case TOTAAffect::HCenter: return Horizontal(THorzAlign::Centers);
            case TOTAAffect::Right: return Horizontal(THorzAlign::RightSides);
            case TOTAAffect::HSpace: return Horizontal(THorzAlign::SpaceEqually);
            case TOTAAffect::HWinCenter: return Horizontal(THorzAlign::CenterInWindow);
            case TOTAAffect::Top: return Vertical(TVertAlign::Tops);
            case TOTAAffect::VCenter: return Vertical(TVertAlign::Centers);
            case TOTAAffect::Bottom: return Vertical(TVertAlign::Bottoms);
            case TOTAAffect::VSpace: return Vertical(TVertAlign::SpaceEqually);
            case TOTAAffect::VWinCenter: return Vertical(TVertAlign::CenterInWindow);
        }
    }

    void Size(TOTASizeAffect affect, int value) override {
        constexpr auto none = TSizeChange::NoChange;
        switch (affect) {
            case TOTASizeAffect::Nothing: return;
            case TOTASizeAffect::HGrow: return FDesigner->Size(TSizeChange::GrowToLargest, 0, none, 0);
            case TOTASizeAffect::HShrink: return FDesigner->Size(TSizeChange::ShrinkToSmallest, 0, none, 0);
            case TOTASizeAffect::HAbsolute: return FDesigner->Size(TSizeChange::Absolute, value, none, 0);
            case TOTASizeAffect::VGrow: return FDesigner->Size(none, 0, TSizeChange::GrowToLargest, 0);
            case TOTASizeAffect::VShrink: return FDesigner->Size(none, 0, TSizeChange::ShrinkToSmallest, 0);
            case TOTASizeAffect::VAbsolute: return FDesigner->Size(none, 0, TSizeChange::Absolute, value);
        }
    }

    void Scale(int factor) override { FDesigner->Scale(factor); }

private:
    void Horizontal(THorzAlign align) { FDesigner->Align(align, TVertAlign::NoChange); }
    void Vertical(TVertAlign align) { FDesigner->Align(THorzAlign::NoChange, align); }

    Ref<IDesigner> FDesigner;
};

/// The controls of one parent; the new order goes to the designer once its last place is set.
class TDesignerTabOrderable : public IOTATabOrderable {
public:
    TDesignerTabOrderable(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent)
        : FDesigner(designer), FControls(designer->GetTabOrder(parent)), FOrder(FControls) {}

    int GetTabOrderCount() override { return static_cast<int>(FControls.size()); }
    void GetTabOrderItem(int index, std::string& name, std::string& typeName, Ref<TObject>& object) override {
        const auto& control = FControls.at(index);
        name = control->GetName();
        typeName = control->GetClassName();
        object = control;
    }
    void SetTabOrder(const Ref<TObject>& object, int index) override {
        auto control = Supports<IDesignComponent>(object);
        if (!control || index < 0 || index >= GetTabOrderCount())
            return;
        FOrder.at(index) = control;
        if (index + 1 == GetTabOrderCount())
            FDesigner->SetTabOrder(FOrder);
    }

private:
    Ref<IDesigner> FDesigner;
    std::vector<Ref<IDesignComponent>> FControls;
    std::vector<Ref<IDesignComponent>> FOrder;
};

}  // namespace

Ref<IOTAAlignable> DesignerAlignable(const Ref<IDesigner>& designer) {
    return designer ? New<TDesignerAlignable>(designer) : nullptr;
}

Ref<IOTAScaleable> DesignerScaleable(const Ref<IDesigner>& designer) {
    return designer ? New<TDesignerAlignable>(designer) : nullptr;
}

Ref<IOTATabOrderable> DesignerTabOrderable(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent) {
    if (!designer)
        return nullptr;
    return New<TDesignerTabOrderable>(designer, parent ? parent : designer->GetRootComponent());
}

Ref<IDesignComponent> TabOrderParent(IDesigner& designer) {
    const auto selection = designer.GetSelection();
    if (!selection.empty() && selection.front() && !selection.front()->IsRoot())
        if (auto parent = selection.front()->GetParentComponent())
            return parent;
    return designer.GetRootComponent();
}

}  // namespace tavrin
