#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace tavrin {

struct TFeaturesException : Exception {
    using Exception::Exception;
};

enum class TFeatureObjectType { Group, Feature };
enum class TFeatureItemCheckState { Unchecked, Checked, Mixed };

/// A group or an item of a features page, with the objects below it.
class TBaseFeatureObject {
public:
    TBaseFeatureObject(TBaseFeatureObject* owner, int id, std::string name, std::string description)
        : FOwner(owner), FID(id), FName(std::move(name)), FDescription(std::move(description)) {}
    virtual ~TBaseFeatureObject() = default;

    virtual TFeatureObjectType GetFeatureType() const = 0;
    /// Groups: from their direct items only. Items: mixed also when their own tick disagrees with their items.
    virtual TFeatureItemCheckState GetChecked();
    void NeedsCheckUpdate() { FUpdateCheckState = true; }

    int ID() const { return FID; }
    const std::string& GetFeatureName() const { return FName; }
    const std::string& GetFeatureDescription() const { return FDescription; }
    TBaseFeatureObject* Owner() const { return FOwner; }
    const std::vector<std::unique_ptr<TBaseFeatureObject>>& SubFeatures() const { return FSubFeatures; }
    bool HasSubFeatures() const { return !FSubFeatures.empty(); }
    bool IsItem() const { return GetFeatureType() == TFeatureObjectType::Feature; }

private:
    friend class TFeaturesList;
    TBaseFeatureObject* FOwner;
    std::vector<std::unique_ptr<TBaseFeatureObject>> FSubFeatures;
    bool FUpdateCheckState = true;
    int FID;
    std::string FName, FDescription;
    TFeatureItemCheckState FChecked = TFeatureItemCheckState::Unchecked;
};

class TFeatureGroup : public TBaseFeatureObject {
public:
    using TBaseFeatureObject::TBaseFeatureObject;
    TFeatureObjectType GetFeatureType() const override { return TFeatureObjectType::Group; }
};

class TFeatureItem : public TBaseFeatureObject {
public:
    using TBaseFeatureObject::TBaseFeatureObject;
    TFeatureObjectType GetFeatureType() const override { return TFeatureObjectType::Feature; }
    TFeatureItemCheckState GetChecked() override;
    bool Ticked() const { return FTicked; }
    void SetChecked(bool ticked) { FTicked = ticked; }

private:
    bool FTicked = false;
};

/// The features of one page; IDs are unique across all levels. Misuse throws and changes nothing.
class TFeaturesList {
public:
    void AddItem(int parentID, int id, std::string_view name, std::string_view description);
    void AddGroup(int parentID, int id, std::string_view name, std::string_view description);
    static constexpr int TopLevel = -1;

    bool GetItemChecked(int id) const;
    void SetItemChecked(int id, bool value);
    std::string GetCaption(int id) const { return Get(id).GetFeatureName(); }
    std::string GetDescription(int id) const { return Get(id).GetFeatureDescription(); }
    TBaseFeatureObject* Find(int id) const;
    TFeatureItem* FindItem(int id) const;
    int Count() const { return static_cast<int>(FList.size()); }
    TBaseFeatureObject& GetItem(int index) const { return *FList.at(index); }
    const std::vector<std::unique_ptr<TBaseFeatureObject>>& TopLevelObjects() const { return FList; }

private:
    template <class T>
    void Add(int parentID, int id, std::string_view name, std::string_view description);
    TBaseFeatureObject& Get(int id) const;
    TFeatureItem& GetFeatureItem(int id) const;

    std::vector<std::unique_ptr<TBaseFeatureObject>> FList;
    std::map<int, TBaseFeatureObject*> FDictionary;
};

/// What the select-all box shows and does, over the shown objects: the top level and their direct sub-features.
struct TAllChecked {
    bool AllChecked, AllUnChecked;
};
TAllChecked GetAllChecked(const TFeaturesList& list);
/// Select-all: unticks everything when all is ticked, else ticks every shown item.
void ToggleAll(TFeaturesList& list);

}  // namespace tavrin
