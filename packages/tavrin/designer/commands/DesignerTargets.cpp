#include "tavrin/designer/commands/DesignerTargets.h"

#include "plugin-api/DesignIntf.h"
#include "plugin-api/DesignerCommands.h"

namespace tavrin {

namespace {

/// The designer's alignment that the Align dialog's codes ask for, an axis each.
struct TAlignment {
    THorzAlign Horizontal = THorzAlign::NoChange;
    TVertAlign Vertical = TVertAlign::NoChange;

    void Add(TOTAAffect affect) {
        switch (affect) {
            case TOTAAffect::Nothing: return;
            case TOTAAffect::Left: Horizontal = THorzAlign::LeftSides; return;
            case TOTAAffect::HCenter: Horizontal = THorzAlign::Centers; return;
            case TOTAAffect::Right: Horizontal = THorzAlign::RightSides; return;
            case TOTAAffect::HSpace: Horizontal = THorzAlign::SpaceEqually; return;
            case TOTAAffect::HWinCenter: Horizontal = THorzAlign::CenterInWindow; return;
            case TOTAAffect::Top: Vertical = TVertAlign::Tops; return;
            case TOTAAffect::VCenter: Vertical = TVertAlign::Centers; return;
            case TOTAAffect::Bottom: Vertical = TVertAlign::Bottoms; return;
            case TOTAAffect::VSpace: Vertical = TVertAlign::SpaceEqually; return;
            case TOTAAffect::VWinCenter: Vertical = TVertAlign::CenterInWindow; return;
        }
    }
    void ApplyTo(IDesigner& designer) const {
        if (Horizontal != THorzAlign::NoChange || Vertical != TVertAlign::NoChange)
            designer.Align(Horizontal, Vertical);
    }
};

/// The designer's sizing that the Size dialog's codes ask for, an axis each; the value counts for an absolute size.
struct TSizing {
    TSizeChange Width = TSizeChange::NoChange, Height = TSizeChange::NoChange;
    int WidthValue = 0, HeightValue = 0;

    void Add(TOTASizeAffect affect, int value) {
        switch (affect) {
            case TOTASizeAffect::Nothing: return;
            case TOTASizeAffect::HGrow: Width = TSizeChange::GrowToLargest; return;
            case TOTASizeAffect::HShrink: Width = TSizeChange::ShrinkToSmallest; return;
            case TOTASizeAffect::HAbsolute:
                Width = TSizeChange::Absolute;
                WidthValue = value;
                return;
            case TOTASizeAffect::VGrow: Height = TSizeChange::GrowToLargest; return;
            case TOTASizeAffect::VShrink: Height = TSizeChange::ShrinkToSmallest; return;
            case TOTASizeAffect::VAbsolute:
                Height = TSizeChange::Absolute;
                HeightValue = value;
                return;
        }
    }
    void ApplyTo(IDesigner& designer) const {
        if (Width != TSizeChange::NoChange || Height != TSizeChange::NoChange)
            designer.Size(Width, WidthValue, Height, HeightValue);
    }
};

/// The Align and Size dialogs' codes, one axis at a time, as the designer's operations.
class TDesignerAlignable : public IOTAAlignable, public IOTAScaleable {
public:
    explicit TDesignerAlignable(const Ref<IDesigner>& designer) : FDesigner(designer) {}

    void Align(TOTAAffect affect) override {
        TAlignment alignment;
        alignment.Add(affect);
        alignment.ApplyTo(*FDesigner);
    }

    void Size(TOTASizeAffect affect, int value) override {
        TSizing sizing;
        sizing.Add(affect, value);
        sizing.ApplyTo(*FDesigner);
    }

    void Scale(int factor) override { FDesigner->Scale(factor); }

private:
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

void AlignSelection(IDesigner& designer, TOTAAffect horizontal, TOTAAffect vertical) {
    TAlignment alignment;
    alignment.Add(horizontal);
    alignment.Add(vertical);
    alignment.ApplyTo(designer);
}

void SizeSelection(IDesigner& designer, TOTASizeAffect horizontal, int width, TOTASizeAffect vertical, int height) {
    TSizing sizing;
    sizing.Add(horizontal, width);
    sizing.Add(vertical, height);
    sizing.ApplyTo(designer);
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
