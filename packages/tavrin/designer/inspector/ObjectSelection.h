#pragma once

#include <functional>
#include <string>

#include "form-designer/properties/PropCategories.h"
#include "plugin-api/PropInsp.h"

namespace tavrin {

/// A selection of plain objects, as the property-inspector services keep one.
struct IInternalObjectSelection : virtual IInterface {
    virtual void SelectObjects(const TPersistentList& objects) = 0;
    /// The same objects in the same order.
    virtual bool ObjectsSelected(const TPersistentList& objects) = 0;
};

/// A category filter that can list anew the categories of the last fill.
struct IInternalCategories : virtual IInterface {
    virtual void Initialize() = 0;
};

/// A row that stands for a property category.
struct IIsCategory : virtual IInterface {
    virtual int Count() = 0;
    virtual Ref<IProperty> GetProperty(int index) = 0;
};

/// The heading of a category, with the properties it took as its children, in the order they came.
class TCategoryProperty : public IProperty, public IIsCategory {
public:
    explicit TCategoryProperty(TPropertyCategory& category) : FCategory(&category) {}

    TPropertyCategory& Category() const { return *FCategory; }
    void Add(const Ref<IProperty>& member) { FMembers.push_back(member); }

    std::string GetName() override { return FCategory->GetName(); }
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override { return std::string(); }
    bool GetIsDefault() override { return false; }
    TIPropertyArray GetProperties() override { return FMembers; }
    TPropertyStyle GetStyle() override;

    int Count() override { return static_cast<int>(FMembers.size()); }
    Ref<IProperty> GetProperty(int index) override { return FMembers.at(index); }

private:
    TPropertyCategory* FCategory;
    TIPropertyArray FMembers;
};

/// The categories that the last fill matched, each "Name=1" when shown or "Name=0" when hidden. Showing or hiding
/// one changes it for every selection, is remembered, and tells the owner.
class TPropInspCategories : public IOTAPropInspCategories, public IInternalCategories {
public:
    /// Sorted by name at first; after a change of all categories at once, in the category list's order.
    explicit TPropInspCategories(std::function<void()> onChange);

    void Initialize() override;

    int GetCount() override { return static_cast<int>(FEntries.size()); }
    std::string GetItem(int index) override;
    void SetItem(int index, std::string_view value) override;
    std::string GetName(int index) override { return Entry(index).GetName(); }
    std::string GetValue(std::string_view name) override;
    std::string GetValueFromIndex(int index) override { return Entry(index).GetVisible() ? "1" : "0"; }
    void SetValueFromIndex(int index, std::string_view value) override { SetItem(index, value); }
    intptr_t GetData(int index) override { return reinterpret_cast<intptr_t>(&Entry(index)); }

    void ViewAll() override { ChangeAll(TVisibilityChange::ViewAll); }
    void ToggleAll() override { ChangeAll(TVisibilityChange::Toggle); }
    void ViewNone() override { ChangeAll(TVisibilityChange::ViewNone); }

private:
    TPropertyCategory& Entry(int index) const { return *FEntries.at(index); }
    void ChangeAll(TVisibilityChange change);
    void Changed();

    std::vector<TPropertyCategory*> FEntries;
    std::function<void()> FOnChange;
};

/// Offers a row to the categories as the inspector arranges them: to every category but the miscellaneous one, and to
/// that one when none other takes it. Each visible category that takes it is handed to place; one that only hidden
/// categories take is placed nowhere. Answers whether it was placed.
bool PlaceInCategories(IProperty& property, const std::function<void(TPropertyCategory&)>& place);

/// The tab pages of a selection, by caption. Setting another page index asks the owner first.
class TInspPages : public IOTAPropInspPages {
public:
    explicit TInspPages(TStrings captions) : FCaptions(std::move(captions)) {}

    int GetCount() override { return static_cast<int>(FCaptions.size()); }
    std::string GetItem(int index) override { return FCaptions.at(index); }
    int GetPageIndex() override { return FPageIndex; }
    void SetPageIndex(int index) override;

    /// Run before and after the index changes, when it does.
    std::function<void(int newIndex)> OnChanging;
    std::function<void()> OnChanged;

private:
    TStrings FCaptions;
    int FPageIndex = 0;
};

/// What the inspector shows: the rows of a selection, arranged by category or by name, with the children of the row
/// being expanded, one page, and the category filter. Arranged by category, a property stands under each visible
/// category that takes it; one that only hidden categories take is not shown.
class TCustomPropInspSelection : public IOTAPropInspSelection {
public:
    /// The expanded rows of the previous selection stay expanded.
    explicit TCustomPropInspSelection(const Ref<IOTAPropInspSelection>& previous = nullptr);

    int GetCount() override { return static_cast<int>(FProperties.size()); }
    Ref<IProperty> GetItem(int index) override { return FProperties.at(index); }
    Ref<IProperty> GetCurrentSubItem() override { return FCurrentSubItem; }
    void SetCurrentSubItem(const Ref<IProperty>& item) override;
    int GetSubItemCount() override;
    Ref<IProperty> GetSubItem(int index) override { return FSubProperties.at(index); }

    std::string GetActiveItem() override { return FActiveItem; }
    void SetActiveItem(std::string_view path) override { FActiveItem = path; }
    bool GetExpandAll() override { return FArrangeMode == TInspArrangeMode::ByCategory; }
    std::string GetExpandedItems() override { return FExpandedItems; }
    void SetExpandedItems(std::string_view paths) override { FExpandedItems = paths; }
    TInspArrangeMode GetArrangeMode() override { return FArrangeMode; }
    void SetArrangeMode(TInspArrangeMode mode) override;

    bool GetShowDescriptionPane() override { return true; }
    bool GetShowHotCommands() override { return false; }
    std::string GetStatusText() override { return {}; }
    Ref<IOTAPropInspCategories> GetCategories() override;
    void InvokeHelp(const Ref<IProperty>&) override {}
    bool IsExpandable(const Ref<IProperty>&) override { return true; }
    void HandleActivation() override {}

    /// The pages are a delegate: they are a list of their own.
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FPages); }

protected:
    virtual void FillPropertyList();
    void ClearPropertyList();
    /// Places one row as the categories and the arrange mode say.
    void AddProperty(const Ref<IProperty>& property);
    void AddSubProperty(const Ref<IProperty>& property) { FSubProperties.push_back(property); }

private:
    void CategoriesChanged();
    void ObjInspOptionsChanged();
    void InitSubProperties();

    Ref<TPropInspCategories> FCategories;
    std::string FActiveItem;
    TIPropertyArray FProperties;
    std::string FExpandedItems;
    Ref<IProperty> FCurrentSubItem;
    TIPropertyArray FSubProperties;
    bool FSubPropertiesLoaded = false;
    Ref<TInspPages> FPages;
    TInspArrangeMode FArrangeMode;
};

/// Objects of the IDE itself in the inspector, without a designer: what the project manager shows of a file.
class TObjectSelection : public TCustomPropInspSelection, public IInternalObjectSelection {
public:
    TObjectSelection(const TPersistentList& objects, const Ref<IOTAPropInspSelection>& previous = nullptr);

    void SelectObjects(const TPersistentList& objects) override;
    bool ObjectsSelected(const TPersistentList& objects) override;

protected:
    void FillPropertyList() override;

private:
    TPersistentList FObjects;
};

/// The inspector's arrange mode as the options hold it.
TInspArrangeMode StoredArrangeMode();
void StoreArrangeMode(TInspArrangeMode mode);

}  // namespace tavrin
