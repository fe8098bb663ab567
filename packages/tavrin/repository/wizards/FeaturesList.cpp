#include "tavrin/repository/wizards/FeaturesList.h"

#include "base/Format.h"

namespace tavrin {

namespace {

std::string NotFound(int id) {
    return Format("Feature ID not found: %d", id);
}

bool IsTicked(const TBaseFeatureObject& object) {
    const auto* item = dynamic_cast<const TFeatureItem*>(&object);
    return item && item->Ticked();
}

}  // namespace

TFeatureItemCheckState TBaseFeatureObject::GetChecked() {
    if (FUpdateCheckState) {
        int ticked = 0, unticked = 0;
        for (const auto& sub : FSubFeatures)
            if (sub->IsItem())
                ++(IsTicked(*sub) ? ticked : unticked);
        if (ticked == 0 && unticked == 0)
            FChecked = TFeatureItemCheckState::Unchecked;
        else if (ticked > 0 && unticked > 0)
            FChecked = TFeatureItemCheckState::Mixed;
        else
            FChecked = unticked == 0 ? TFeatureItemCheckState::Checked : TFeatureItemCheckState::Unchecked;
        FUpdateCheckState = false;
    }
    return FChecked;
}

TFeatureItemCheckState TFeatureItem::GetChecked() {
    const TFeatureItemCheckState state = TBaseFeatureObject::GetChecked();
    if ((state == TFeatureItemCheckState::Unchecked && Ticked()) ||
        (state == TFeatureItemCheckState::Checked && !Ticked()))
        return TFeatureItemCheckState::Mixed;
    return state;
}

template <class T>
void TFeaturesList::Add(int parentID, int id, std::string_view name, std::string_view description) {
    if (FDictionary.contains(id))
        throw TFeaturesException(Format("Duplicate feature ID not allowed: %d", id));
    TBaseFeatureObject* parent = nullptr;
    if (parentID != TopLevel) {
        parent = Find(parentID);
        if (!parent)
            throw TFeaturesException(NotFound(parentID));
    }
    auto object = std::make_unique<T>(parent, id, std::string(name), std::string(description));
    FDictionary[id] = object.get();
    (parent ? parent->FSubFeatures : FList).push_back(std::move(object));
}

void TFeaturesList::AddItem(int parentID, int id, std::string_view name, std::string_view description) {
    Add<TFeatureItem>(parentID, id, name, description);
}

void TFeaturesList::AddGroup(int parentID, int id, std::string_view name, std::string_view description) {
    Add<TFeatureGroup>(parentID, id, name, description);
}

TBaseFeatureObject* TFeaturesList::Find(int id) const {
    const auto found = FDictionary.find(id);
    return found == FDictionary.end() ? nullptr : found->second;
}

TFeatureItem* TFeaturesList::FindItem(int id) const {
    return dynamic_cast<TFeatureItem*>(Find(id));
}

TBaseFeatureObject& TFeaturesList::Get(int id) const {
    TBaseFeatureObject* object = Find(id);
    if (!object)
        throw TFeaturesException(NotFound(id));
    return *object;
}

TFeatureItem& TFeaturesList::GetFeatureItem(int id) const {
    auto* item = dynamic_cast<TFeatureItem*>(&Get(id));
    if (!item)
        throw TFeaturesException("Operation only allowed on feature items");
    return *item;
}

bool TFeaturesList::GetItemChecked(int id) const {
    return GetFeatureItem(id).Ticked();
}

void TFeaturesList::SetItemChecked(int id, bool value) {
    TFeatureItem& item = GetFeatureItem(id);
    item.SetChecked(value);
    if (item.Owner())
        item.Owner()->NeedsCheckUpdate();
    item.NeedsCheckUpdate();
}

TAllChecked GetAllChecked(const TFeaturesList& list) {
    TAllChecked result{true, true};
    bool examined = false;
    auto examine = [&](TBaseFeatureObject& object) {
        TFeatureItemCheckState state;
        if (object.HasSubFeatures()) {
            state = object.GetChecked();
        } else if (object.IsItem()) {
            // A flat item counts by its own tick, so that select-all can also clear a list without groups.
            state = IsTicked(object) ? TFeatureItemCheckState::Checked : TFeatureItemCheckState::Unchecked;
        } else {
            return;
        }
        examined = true;
        if (state != TFeatureItemCheckState::Checked)
            result.AllChecked = false;
        if (state != TFeatureItemCheckState::Unchecked)
            result.AllUnChecked = false;
    };
    for (const auto& top : list.TopLevelObjects()) {
        examine(*top);
        for (const auto& sub : top->SubFeatures())
            if (sub->HasSubFeatures())
                examine(*sub);
    }
    if (!examined)
        result.AllChecked = false;
    return result;
}

void ToggleAll(TFeaturesList& list) {
    const bool tick = !GetAllChecked(list).AllChecked;
    for (const auto& top : list.TopLevelObjects()) {
        if (top->IsItem())
            list.SetItemChecked(top->ID(), tick);
        for (const auto& sub : top->SubFeatures())
            if (sub->IsItem())
                list.SetItemChecked(sub->ID(), tick);
        top->NeedsCheckUpdate();
    }
}

}  // namespace tavrin
