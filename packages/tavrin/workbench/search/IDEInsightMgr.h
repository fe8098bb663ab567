#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/NotifierList.h"
#include "base/Text.h"
#include "plugin-api/IDEInsight.h"

inline namespace tessel {
class TActionList;
}

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

/// The model behind the IDE's search windows: items in named categories, filtered by the words the user types into a
/// tree of categories and items.
namespace tavrin {

/// A registered item, with where the last filter run found the words in it.
struct TIDEInsightItem {
    explicit TIDEInsightItem(Ref<INTAIDEInsightItem> item) : Item(std::move(item)) {}

    Ref<INTAIDEInsightItem> Item;
    /// The item's title as read when the list was last gathered; sorting and painting use it, so that it is asked once.
    std::string Title;
    /// The title in lower case, which orders the results.
    std::string SortKey;
    /// The title and a searchable description in lower case, which the words are looked for in at each key.
    std::string SearchText;
    /// Whether Title, SortKey and SearchText were read since the list was last gathered; the first filter run reads
    /// them.
    bool Gathered = false;
    /// 1-based; -1 when the item did not match or no words were given.
    int MatchPosition = -1;

    bool GetMatched() const { return MatchPosition > 0; }
};

using TIDEInsightItems = std::vector<std::unique_ptr<TIDEInsightItem>>;

/// The manager alone makes and ends categories; they stay once made, only their items come and go.
struct TIDEInsightCategory {
    explicit TIDEInsightCategory(std::string caption) : Caption(std::move(caption)) {}

    std::string Caption;
    bool Disabled = false;
    /// Whether the last filter run gave it a node.
    bool Visible = false;
    int MatchCount = 0;
    TIDEInsightItems Items;

    bool GetVisible() const { return Visible && !Items.empty(); }
};

/// What a node of the result tree stands for.
struct TNodeData {
    enum class TNodeType { ntCategory, ntItem };
    TNodeType NodeType;
    TIDEInsightCategory* Category = nullptr;
    TIDEInsightItem* Item = nullptr;
};

/// Null for a node that has no data.
const TNodeData* NodeDataOf(const TVirtualNode& node);

/// The words of a filter text: parted by blanks, except within double quotes, which are taken off.
TStrings SplitFilterWords(std::string_view text);
/// The 1-based place of the word in the text, without regard to case; 0 when it is not there.
int PatternMatch(std::string_view text, std::string_view word);

class TFAIActionManager;

class TBaseIDEInsightManager {
public:
    TBaseIDEInsightManager();
    TBaseIDEInsightManager(const TBaseIDEInsightManager&) = delete;
    TBaseIDEInsightManager& operator=(const TBaseIDEInsightManager&) = delete;
    virtual ~TBaseIDEInsightManager();

    /// Where the disabled categories are kept; empty keeps none.
    virtual std::string GetSettingsSection() = 0;
    /// Asks for the items of one search.
    virtual void NotifyLoading();
    /// Opens the IDE's search window on the items; a manager that shows them in a window of its own does nothing.
    virtual void Invoke() {}
    /// The values "Disabled0", "Disabled1" ... of the section, up to the first that is missing.
    virtual void ReadCategoryStates();
    /// Rewrites the section with the disabled categories only, numbered without gaps.
    virtual void SaveCategoryStates();

    /// With an empty category the item is uncategorised.
    void AddItem(Ref<INTAIDEInsightItem> item, std::string_view category);
    /// Every entry of that very item.
    void RemoveItem(const Ref<INTAIDEInsightItem>& item);
    /// Every entry of these items, in one pass over the lists.
    void RemoveItems(const std::vector<Ref<INTAIDEInsightItem>>& items);

    int AddNotifier(Ref<IOTAIDEInsightNotifier> notifier) { return FNotifiers.Add(std::move(notifier)); }
    /// An index outside the list is ignored.
    void RemoveNotifier(int index) { FNotifiers.Remove(index); }
    /// Each command of the list that has a category becomes a sticky item, the first time the items are loaded. An
    /// empty category means "Commands".
    int AddActionList(TActionList& actionList, std::string_view titlePrefix, std::string_view category);
    void RemoveActionList(int index);

    int CategoryCount() const { return static_cast<int>(FCategories.size()); }
    TIDEInsightCategory& GetCategory(int index) const { return *FCategories.at(index); }
    /// By exact caption; null when there is none and it is not to be made.
    TIDEInsightCategory* GetCategory(std::string_view name, bool create);
    TIDEInsightCategory& CreateCategory(std::string_view name);
    /// The category as plug-ins see it. Ordinals outside the list throw.
    Ref<IOTAIDEInsightCategory> GetCategoryIntf(int index);
    /// Null when no category has that caption.
    Ref<IOTAIDEInsightCategory> GetCategoryIntf(std::string_view name);
    const TIDEInsightItems& UncategorisedItems() const { return FItems; }

    void LoadItems();
    void UpdateItems();
    /// Tells the notifiers that the items of the search are let go, and drops what is not sticky; the categories stay.
    void UnloadItems();
    /// Passed to the notifiers; nothing sets it in the IDE itself.
    Ref<IInterface> Context;

    /// Rebuilds the tree: the uncategorised items that match, then a node for each enabled category with matches.
    void Filter(std::string_view text, TVirtualTree& tree);
    /// The order of the result tree: a match at the start first, then by title or caption.
    static bool ResultLess(TVirtualNode& first, TVirtualNode& second);

private:
    void PopulateCategoryNode(TVirtualNode* node, TIDEInsightCategory& category, const TStrings& words,
                              TVirtualTree& tree);
    void PopulateItemNode(TVirtualNode* parent, TIDEInsightItem& item, const TStrings& words, TVirtualTree& tree);

    std::vector<std::unique_ptr<TIDEInsightCategory>> FCategories;
    /// Captions compare exactly.
    std::map<std::string, TIDEInsightCategory*, std::less<>> FCategoryNames;
    TIDEInsightItems FItems;
    TNotifierList<IOTAIDEInsightNotifier> FNotifiers;
    /// Removed sources leave an empty slot, so that the indexes of the others stay.
    std::vector<std::unique_ptr<TFAIActionManager>> FActionSources;
};

/// The service face of a manager, which it does not own.
class TIDEInsightService : public IOTAIDEInsightService, public INTAIDEInsightService {
public:
    explicit TIDEInsightService(TBaseIDEInsightManager& manager) : FManager(manager) {}

    void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) override;
    void RemoveItem(const Ref<INTAIDEInsightItem>& item) override { FManager.RemoveItem(item); }
    int AddNotifier(const Ref<IOTAIDEInsightNotifier>& notifier) override { return FManager.AddNotifier(notifier); }
    void RemoveNotifier(int index) override { FManager.RemoveNotifier(index); }
    int CategoryCount() override { return FManager.CategoryCount(); }
    Ref<IOTAIDEInsightCategory> GetCategory(int index) override { return FManager.GetCategoryIntf(index); }
    Ref<IOTAIDEInsightCategory> GetCategory(std::string_view name, bool create) override;
    void Invoke() override { FManager.Invoke(); }

    int AddActionList(TActionList* actionList, std::string_view titlePrefix, std::string_view category) override;
    void RemoveActionList(int index) override { FManager.RemoveActionList(index); }

private:
    TBaseIDEInsightManager& FManager;
};

/// The categories of a search as plug-ins reach them: a view of one category that the manager owns.
Ref<IOTAIDEInsightCategory> CategoryIntf(TBaseIDEInsightManager& manager, TIDEInsightCategory& category);

}  // namespace tavrin
