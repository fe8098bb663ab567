#include <QPointer>

#include "controls/VirtualTree.h"
#include "tavrin/repository/wizards/FeaturesList.h"
#include "tavrin/repository/wizards/WizardPages.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/Layout.h"

namespace tavrin {

namespace {

TCheckState ToCheckState(TFeatureItemCheckState state) {
    switch (state) {
    case TFeatureItemCheckState::Checked: return TCheckState::Checked;
    case TFeatureItemCheckState::Mixed: return TCheckState::Mixed;
    default: return TCheckState::Unchecked;
    }
}

/// The features as a tree of two levels with boxes, and a box that ticks or clears them all.
class TFeaturesFrame : public QWidget, public virtual TObject {
public:
    TFeaturesFrame(QWidget* owner, TFeaturesList& features) : QWidget(owner), FFeatures(features) {
        setObjectName("FeaturesFrame");
        TreeFiles = new TVirtualTree("treeFiles");
        TreeFiles->AddColumn("Title", 421);
        CheckBoxSelectAll = CheckBox("CheckBoxSelectAll", "Select / deselect all");
        CheckBoxSelectAll->setTristate(true);
        SetLayout(this, Column{Stretch(TreeFiles), CheckBoxSelectAll}, TMargins::None);
        TreeFiles->OnGetText = [](TVirtualNode& node, int) { return Object(node).GetFeatureName(); };
        TreeFiles->OnChecked.Add(this, [this](TVirtualNode& node) { Checked(node); });
        TreeFiles->OnSelectionChanged.Add(this, [this] { SelectingChanged(); });
        TreeFiles->OnFocusChanged.Add(this, [this](TVirtualNode*) { SelectingChanged(); });
        Connect(CheckBoxSelectAll, &QCheckBox::clicked, this, [this] { SelectAllClicked(); });
        Application().Idle.Add(this, [this] { UpdateSelectAll(); });
        UpdateTree();
    }
    ~TFeaturesFrame() override { TreeFiles->Clear(); }

    void UpdateTree() {
        FUpdating = true;
        TreeFiles->BeginUpdate();
        TreeFiles->Clear();
        for (const auto& top : FFeatures.TopLevelObjects()) {
            TVirtualNode* root = TreeFiles->AddChild(nullptr, top.get());
            SyncNodeCheckState(*root);
            for (const auto& sub : top->SubFeatures())
                SyncNodeCheckState(*TreeFiles->AddChild(root, sub.get()));
            TreeFiles->SetExpanded(root, true);
        }
        RefreshNodes(true);
        TreeFiles->EndUpdate();
        FUpdating = false;
        SelectingChanged();
    }

    int SelectedID() const {
        const auto selected = TreeFiles->SelectedNodes();
        return selected.size() == 1 ? Object(*selected.front()).ID() : -1;
    }

    TVirtualTree* TreeFiles;
    QCheckBox* CheckBoxSelectAll;
    TEvent<> CheckChange, SelectingChange;

private:
    static TBaseFeatureObject& Object(TVirtualNode& node) { return *node.As<TBaseFeatureObject*>(); }

    void SyncNodeCheckState(TVirtualNode& node) {
        TBaseFeatureObject& object = Object(node);
        TCheckState state = node.CheckState();
        if (object.HasSubFeatures())
            state = ToCheckState(object.GetChecked());
        else if (auto* item = dynamic_cast<TFeatureItem*>(&object))
            state = item->Ticked() ? TCheckState::Checked : TCheckState::Unchecked;
        else if (state == TCheckState::None)
            state = TCheckState::Unchecked;
        if (node.CheckState() != state) {
            FChecking = true;
            TreeFiles->SetCheckState(&node, state);
            FChecking = false;
        }
    }

    /// Parents: the objects with sub-features; leaves: the others.
    void RefreshNodes(bool parents) {
        for (TVirtualNode* node = TreeFiles->First(); node; node = TreeFiles->Next(node))
            if (Object(*node).HasSubFeatures() == parents) {
                if (parents)
                    Object(*node).NeedsCheckUpdate();
                SyncNodeCheckState(*node);
            }
    }

    void TickAncestors(TBaseFeatureObject& object) {
        for (TBaseFeatureObject* owner = object.Owner(); owner && owner->IsItem(); owner = owner->Owner())
            FFeatures.SetItemChecked(owner->ID(), true);
    }

    void Checked(TVirtualNode& node) {
        if (FChecking || FUpdating)
            return;
        if (TreeFiles->FirstSelected() != &node) {
            TreeFiles->SetFocusedNode(&node);
            TreeFiles->SelectOnly(&node);
        }
        ++FDisableOnCheckChange;
        TBaseFeatureObject& object = Object(node);
        auto* item = dynamic_cast<TFeatureItem*>(&object);
        if (object.HasSubFeatures()) {
            if (item) {
                // An item with items of its own goes from ticked to cleared, and from cleared to ticked alone.
                const bool nowChecked = !item->Ticked();
                if (!nowChecked) {
                    SetSubItems(object, false);
                    RefreshNodes(false);
                }
                FFeatures.SetItemChecked(item->ID(), nowChecked);
                if (nowChecked)
                    TickAncestors(object);
            } else {
                SetSubItems(object, node.CheckState() == TCheckState::Checked);
                RefreshNodes(false);
            }
        } else if (item) {
            const bool ticked = node.CheckState() == TCheckState::Checked;
            FFeatures.SetItemChecked(item->ID(), ticked);
            if (ticked)
                TickAncestors(object);
        }
        RefreshNodes(false);
        RefreshNodes(true);
        EndCheckChange();
    }

    void SetSubItems(TBaseFeatureObject& object, bool tick) {
        for (const auto& sub : object.SubFeatures())
            if (sub->IsItem())
                FFeatures.SetItemChecked(sub->ID(), tick);
        object.NeedsCheckUpdate();
    }

    void EndCheckChange() {
        if (--FDisableOnCheckChange == 0)
            CheckChange.Send();
        UpdateSelectAll();
    }

    void UpdateSelectAll() {
        if (!isVisible() || FChecking)
            return;
        const TAllChecked all = GetAllChecked(FFeatures);
        FChecking = true;
        CheckBoxSelectAll->setCheckState(all.AllChecked     ? Qt::Checked
                                         : !all.AllUnChecked ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
        FChecking = false;
    }

    void SelectAllClicked() {
        if (FChecking)
            return;
        ++FDisableOnCheckChange;
        ToggleAll(FFeatures);
        RefreshNodes(false);
        RefreshNodes(true);
        EndCheckChange();
    }

    void SelectingChanged() { SelectingChange.Send(); }

    TFeaturesList& FFeatures;
    int FDisableOnCheckChange = 0;
    bool FChecking = false, FUpdating = false;
};

class TLinkvaultFeaturesWizardPage : public TWizardPage, public IFeaturesPage {
public:
    ~TLinkvaultFeaturesWizardPage() override { delete FFrame.data(); }

    void AddItem(int id, std::string_view name, std::string_view description) override {
        FFeatures.AddItem(TFeaturesList::TopLevel, id, name, description);
    }
    void AddItem(int parentID, int id, std::string_view name, std::string_view description) override {
        FFeatures.AddItem(parentID, id, name, description);
    }
    void AddGroup(int id, std::string_view name, std::string_view description) override {
        FFeatures.AddGroup(TFeaturesList::TopLevel, id, name, description);
    }
    void AddGroup(int parentID, int id, std::string_view name, std::string_view description) override {
        FFeatures.AddGroup(parentID, id, name, description);
    }
    bool GetItemChecked(int id) override { return FFeatures.GetItemChecked(id); }
    void SetItemChecked(int id, bool value) override {
        if (FFeatures.GetItemChecked(id) == value)
            return;
        FFeatures.SetItemChecked(id, value);
        if (FFrame)
            FFrame->UpdateTree();
    }
    int SelectedID() override { return FFrame ? FFrame->SelectedID() : -1; }
    TFeaturesPageEvent GetOnChecked() override { return FOnChecked; }
    void SetOnChecked(TFeaturesPageEvent handler) override { FOnChecked = std::move(handler); }
    TFeaturesPageEvent GetOnSelected() override { return FOnSelected; }
    void SetOnSelected(TFeaturesPageEvent handler) override { FOnSelected = std::move(handler); }
    std::string GetCaption(int id) override { return FFeatures.GetCaption(id); }
    using TWizardPage::GetDescription;
    std::string GetDescription(int id) override { return FFeatures.GetDescription(id); }

    TGuid PageID() override { return pageid::Features; }
    QWidget* Page() override {
        if (FFrame)
            return FFrame;
        FFrame = new TFeaturesFrame(GetWizard() ? GetWizard()->Owner() : nullptr, FFeatures);
        FFrame->CheckChange.Add(FFrame.data(), [this] {
            if (FOnChecked)
                FOnChecked(this);
        });
        FFrame->SelectingChange.Add(FFrame.data(), [this] {
            if (FOnSelected)
                FOnSelected(this);
        });
        return FFrame;
    }

private:
    TFeaturesList FFeatures;
    QPointer<TFeaturesFrame> FFrame;
    TFeaturesPageEvent FOnChecked, FOnSelected;
};

}  // namespace

Ref<IWizardPageCreator> FeaturesWizardCreator() {
    return New<TPageCreator<TLinkvaultFeaturesWizardPage>>(pageid::Features);
}

}  // namespace tavrin
