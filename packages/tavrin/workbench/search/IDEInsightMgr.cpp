/*
 * Keeps the items that search sources hand in, files them under categories and fills a result tree
 * with those that fit the typed words. A search starts with LoadItems, which asks the notifiers
 * and then the command sources for items and updates what is there. Filter can then run at each
 * key. UnloadItems ends the search by dropping items that are not sticky, while categories stay
 * for the next one. Tree nodes hold plain pointers to the entries and categories kept here, so a
 * node must not be read once its entry is gone.
 */
#include "tavrin/workbench/search/IDEInsightMgr.h"

#include <algorithm>
#include <any>
#include <unordered_set>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "controls/VirtualTree.h"
#include "plugin-api/Services.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/search/IDEInsightItems.h"

namespace tavrin {

// The pointer form of any_cast yields null when the node's data is empty or of another type, where
// the reference form would throw. ResultLess relies on that null.
const TNodeData* NodeDataOf(const TVirtualNode& node) {
    return std::any_cast<TNodeData>(&node.Data);
}

// Quotes stay in the word while it is read and come off in flush, only as a pair around the whole
// word. So open "main form" gives two words, open and main form, while a"b c" stays one word with
// its quotes. A quote left open runs to the end of the text and keeps its mark.
TStrings SplitFilterWords(std::string_view text) {
    TStrings words;
    std::string word;
    bool quoted = false;
    auto flush = [&] {
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
            word = word.substr(1, word.size() - 2);
        // Blanks in a row and an empty pair of quotes leave nothing here. An empty word must not
        // get through, since it would be found at the start of every text.
        if (!word.empty())
            words.push_back(std::move(word));
        // A moved-from string has no promised content, so it is emptied before the next word is
        // built.
        word.clear();
    };
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted)
            flush();
        else
            word += c;
    }
    flush();
    return words;
}

// Looking for "form" in "Main Form" finds offset 5 and gives 6; the added one leaves 0 free to
// mean not found. An empty word gives 1.
int PatternMatch(std::string_view text, std::string_view word) {
    const std::string lowerText = LowerCase(text), lowerWord = LowerCase(word);
    const size_t at = lowerText.find(lowerWord);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

namespace {

/// The smallest place of all lower-case words in the item's searchable text, or -1 when one of them is missing.
int MatchesFilter(const TIDEInsightItem& item, const TStrings& lowerWords) {
    const std::string_view text = item.SearchText;
    int best = -1;
    for (const auto& word : lowerWords) {
        const size_t at = text.find(word);
        if (at == std::string_view::npos)
            return -1;
        const int position = static_cast<int>(at) + 1;
        // With the title "Save All" and the searchable description "File", the text is "save all
        // file". The words "file" and "all" lie at 10 and 6, so the result is 6.
        best = best < 0 ? position : std::min(best, position);
    }
    return best;
}

/// Reads what the filter runs need of an item once for each gathering of the list, not at every key.
void Gather(TIDEInsightItem& item) {
    item.Title = item.Item->GetTitle();
    item.SortKey = LowerCase(item.Title);
    // The title leads the text, so place 1 means that the title itself starts with one of the
    // words, which ResultLess moves to the top.
    item.SearchText = item.SortKey;
    if (item.Item->GetDescriptionSearchable())
        item.SearchText += " " + LowerCase(item.Item->GetDescription());
    item.Gathered = true;
}

}  // namespace

namespace {

// Holds references only, so the manager and the category must outlive it. Changes made through it
// act on the live category at once.
class TCategoryIntf : public IOTAIDEInsightCategory {
public:
    TCategoryIntf(TBaseIDEInsightManager& manager, TIDEInsightCategory& category)
        : FManager(manager), FCategory(category) {}

    // Sticky items go too, unlike in UnloadItems.
    void ClearItems() override { FCategory.Items.clear(); }
    std::string GetCaption() override { return FCategory.Caption; }
    bool GetDisabled() override { return FCategory.Disabled; }
    void SetDisabled(bool disabled) override { FCategory.Disabled = disabled; }
    int GetCount() override { return static_cast<int>(FCategory.Items.size()); }
    // An index outside the list throws; a negative one turns into a huge unsigned value and throws
    // as well.
    Ref<INTAIDEInsightItem> GetItem(int index) override { return FCategory.Items.at(index)->Item; }

private:
    [[maybe_unused]] TBaseIDEInsightManager& FManager;
    TIDEInsightCategory& FCategory;
};

// Nothing is rolled back: items a source added before it threw stay in the lists.
template <class F>
void Swallowing(F&& call) {
    try {
        call();
    } catch (...) {
        // A source that fails gives nothing to this search; the others still do.
    }
}

}  // namespace

Ref<IOTAIDEInsightCategory> CategoryIntf(TBaseIDEInsightManager& manager, TIDEInsightCategory& category) {
    return New<TCategoryIntf>(manager, category);
}

// The sources of commands

/// The source for one list of commands: each command with a category becomes an item, once; the items are sticky.
class TFAIActionManager {
public:
    /// An empty category becomes "Commands".
    TFAIActionManager(TBaseIDEInsightManager& owner, TActionList& actionList, std::string_view titlePrefix,
                      std::string_view category);
    /// Takes its items out of the search.
    ~TFAIActionManager();

    const std::string& Category() const { return FCategory; }
    void AddComponents(IOTAIDEInsightService& service);

private:
    // Used again in the destructor, so the manager must still have its lists when a source ends.
    TBaseIDEInsightManager& FOwner;
    QPointer<TActionList> FActionList;
    std::string FTitlePrefix, FCategory;
    bool FFirstLoad = true;
    // A second reference to the items handed to the service, kept so that they can be found and
    // taken out later.
    std::vector<Ref<TFAIAction>> FItems;
};

TFAIActionManager::TFAIActionManager(TBaseIDEInsightManager& owner, TActionList& actionList,
                                     std::string_view titlePrefix, std::string_view category)
    : FOwner(owner), FActionList(&actionList), FTitlePrefix(titlePrefix),
      FCategory(category.empty() ? sCommandsCategory : category) {}

TFAIActionManager::~TFAIActionManager() {
    FOwner.RemoveItems({FItems.begin(), FItems.end()});
}

void TFAIActionManager::AddComponents(IOTAIDEInsightService& service) {
    // An action that was destroyed since leaves the search; its item no longer reaches it.
    std::erase_if(FItems, [&](const Ref<TFAIAction>& item) {
        if (item->Action())
            return false;
        service.RemoveItem(item);
        return true;
    });
    // The list is read at the first call only; later calls do no more than the clean-up above. The
    // flag falls even when the list is already gone.
    if (!std::exchange(FFirstLoad, false) || !FActionList)
        return;
    for (TAction* action : FActionList->Actions()) {
        if (action->Category().empty())
            continue;
        const auto& item = FItems.emplace_back(New<TFAIAction>(*action, FTitlePrefix));
        service.AddItem(item, FCategory);
    }
}

// The manager

TBaseIDEInsightManager::TBaseIDEInsightManager() = default;

TBaseIDEInsightManager::~TBaseIDEInsightManager() {
    FNotifiers.Clear();
    // The sources take their items out of this manager as they go, so they end while the lists are whole.
    FActionSources.clear();
}

// The returned index is the slot. Slots are emptied but not erased, so after removing 1 of 0 to 2,
// the next list gets 3.
int TBaseIDEInsightManager::AddActionList(TActionList& actionList, std::string_view titlePrefix,
                                          std::string_view category) {
    FActionSources.push_back(std::make_unique<TFAIActionManager>(*this, actionList, titlePrefix, category));
    return static_cast<int>(FActionSources.size()) - 1;
}

void TBaseIDEInsightManager::RemoveActionList(int index) {
    if (index >= 0 && index < static_cast<int>(FActionSources.size()))
        FActionSources[index].reset();
}

Ref<IOTAIDEInsightCategory> TBaseIDEInsightManager::GetCategoryIntf(int index) {
    return CategoryIntf(*this, *FCategories.at(index));
}

Ref<IOTAIDEInsightCategory> TBaseIDEInsightManager::GetCategoryIntf(std::string_view name) {
    TIDEInsightCategory* category = GetCategory(name, false);
    return category ? CategoryIntf(*this, *category) : nullptr;
}

void TBaseIDEInsightManager::NotifyLoading() {
    // Whatever the notifiers add goes to this manager, whichever window asked.
    const Ref<IOTAIDEInsightService> service = New<TIDEInsightService>(*this);
    for (const auto& notifier : FNotifiers)
        Swallowing([&] { notifier->RequestingItems(service, Context); });
    for (const auto& source : FActionSources)
        if (source)
            Swallowing([&] {
                // The category is made here if need be, so that its flag can be asked before any
                // item exists. A source whose category is disabled is not called and keeps its
                // first load for a later search.
                if (!GetCategory(source->Category(), true)->Disabled)
                    source->AddComponents(*service);
            });
}

void TBaseIDEInsightManager::ReadCategoryStates() {
    const std::string section = GetSettingsSection();
    if (section.empty())
        return;
    for (int index = 0;; ++index) {
        const std::string name = Format("Disabled%d", index);
        if (!AppIniFile().ValueExists(section, name))
            break;
        // Makes the category before any source has added to it, so the flag is in place when items
        // are loaded. A blank value is passed over without ending the loop.
        if (const std::string caption = AppIniFile().ReadString(section, name, ""); !caption.empty())
            GetCategory(caption, true)->Disabled = true;
    }
}

void TBaseIDEInsightManager::SaveCategoryStates() {
    const std::string section = GetSettingsSection();
    if (section.empty())
        return;
    // Without this, old higher numbers would survive: going from three disabled categories to one
    // would leave Disabled1 and Disabled2 to be read back.
    AppIniFile().EraseSection(section);
    int index = 0;
    for (const auto& category : FCategories)
        if (category->Disabled)
            AppIniFile().WriteString(section, Format("Disabled%d", index++), category->Caption);
}

// Adding the same item twice makes two entries. A new entry is not yet gathered, so the next
// filter run reads its texts.
void TBaseIDEInsightManager::AddItem(Ref<INTAIDEInsightItem> item, std::string_view category) {
    auto entry = std::make_unique<TIDEInsightItem>(std::move(item));
    if (category.empty())
        FItems.push_back(std::move(entry));
    else
        GetCategory(category, true)->Items.push_back(std::move(entry));
}

void TBaseIDEInsightManager::RemoveItem(const Ref<INTAIDEInsightItem>& item) {
    auto remove = [&](TIDEInsightItems& items) { std::erase_if(items, [&](const auto& e) { return e->Item == item; }); };
    remove(FItems);
    for (const auto& category : FCategories)
        remove(category->Items);
}

// Items are compared by identity, through a set, so each list is walked once however many items
// go.
void TBaseIDEInsightManager::RemoveItems(const std::vector<Ref<INTAIDEInsightItem>>& items) {
    std::unordered_set<const INTAIDEInsightItem*> gone;
    for (const auto& item : items)
        gone.insert(item.Get());
    auto remove = [&](TIDEInsightItems& list) { std::erase_if(list, [&](const auto& e) { return gone.contains(e->Item.Get()); }); };
    remove(FItems);
    for (const auto& category : FCategories)
        remove(category->Items);
}

TIDEInsightCategory* TBaseIDEInsightManager::GetCategory(std::string_view name, bool create) {
    if (const auto found = FCategoryNames.find(name); found != FCategoryNames.end())
        return found->second;
    return create ? &CreateCategory(name) : nullptr;
}

TIDEInsightCategory& TBaseIDEInsightManager::CreateCategory(std::string_view name) {
    auto& category = *FCategories.emplace_back(std::make_unique<TIDEInsightCategory>(std::string(name)));
    // The map points at the category itself, which stays put when the vector grows. If the caption
    // is already known, emplace keeps the earlier entry, so lookup by name still gives the first.
    FCategoryNames.emplace(category.Caption, &category);
    return category;
}

void TBaseIDEInsightManager::LoadItems() {
    // Loading comes first so that items just added are updated as well.
    NotifyLoading();
    UpdateItems();
}

void TBaseIDEInsightManager::UpdateItems() {
    for (const auto& item : FItems) {
        item->Item->Update();
        item->Gathered = false;
    }
    for (const auto& category : FCategories)
        for (auto item = category->Items.rbegin(); item != category->Items.rend(); ++item) {
            (*item)->Item->Update();
            (*item)->Gathered = false;
        }
}

void TBaseIDEInsightManager::UnloadItems() {
    // Notifiers are told before anything is dropped, and only those that support the release
    // interface.
    for (const auto& notifier : FNotifiers)
        if (const auto released = Supports<IOTAIDEInsightItemsReleased>(notifier))
            Swallowing([&] { released->ItemsReleased(Context); });
    auto unload = [](TIDEInsightItems& items) { std::erase_if(items, [](const auto& e) { return !e->Item->GetSticky(); }); };
    unload(FItems);
    for (const auto& category : FCategories)
        unload(category->Items);
}

void TBaseIDEInsightManager::Filter(std::string_view text, TVirtualTree& tree) {
    tree.BeginUpdate();
    TStrings words = SplitFilterWords(text);
    for (auto& word : words)
        word = LowerCase(word);
    tree.Clear();
    for (const auto& item : FItems)
        PopulateItemNode(nullptr, *item, words, tree);
    for (const auto& category : FCategories) {
        if (category->Disabled)
            continue;
        // The node is added before its matches are known, because items need a parent;
        // PopulateCategoryNode deletes it again if it stays empty.
        TVirtualNode* node =
            tree.AddChild(nullptr, TNodeData{.NodeType = TNodeData::TNodeType::ntCategory, .Category = &*category});
        PopulateCategoryNode(node, *category, words, tree);
    }
    tree.EndUpdate();
}

void TBaseIDEInsightManager::PopulateCategoryNode(TVirtualNode* node, TIDEInsightCategory& category,
                                                  const TStrings& words, TVirtualTree& tree) {
    category.MatchCount = 0;
    for (const auto& item : category.Items) {
        PopulateItemNode(node, *item, words, tree);
        if (item->GetMatched())
            ++category.MatchCount;
    }
    // Child nodes are counted rather than matches: with no words typed, three visible items give
    // three children but a MatchCount of 0.
    category.Visible = tree.ChildCount(node) > 0;
    if (!category.Visible)
        tree.DeleteNode(node);
}

void TBaseIDEInsightManager::PopulateItemNode(TVirtualNode* parent, TIDEInsightItem& item, const TStrings& words,
                                              TVirtualTree& tree) {
    // Reset before the early returns, so a hidden item does not keep its place from an earlier
    // run.
    item.MatchPosition = -1;
    if (!item.Gathered)
        Gather(item);
    if (item.Title.empty() || !item.Item->GetVisible())
        return;
    if (!words.empty()) {
        item.MatchPosition = MatchesFilter(item, words);
        if (!item.GetMatched())
            return;
    }
    tree.AddChild(parent, TNodeData{.NodeType = TNodeData::TNodeType::ntItem, .Item = &item});
}

bool TBaseIDEInsightManager::ResultLess(TVirtualNode& first, TVirtualNode& second) {
    const TNodeData *a = NodeDataOf(first), *b = NodeDataOf(second);
    if (!a || !b || a->NodeType != b->NodeType)
        return false;
    if (a->NodeType == TNodeData::TNodeType::ntCategory)
        return CompareText(a->Category->Caption, b->Category->Caption) < 0;
    const int x = a->Item->MatchPosition, y = b->Item->MatchPosition;
    // Only a match at place 1 outranks the title order: 1 comes before 5, but 3 and 7 are ordered
    // by title. Without words both places are -1 and the title decides.
    if ((x == 1 || y == 1) && x != y)
        return x - y < 0;
    return a->Item->SortKey < b->Item->SortKey;
}

// The service face

void TIDEInsightService::AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) {
    if (item)
        FManager.AddItem(item, category);
}

Ref<IOTAIDEInsightCategory> TIDEInsightService::GetCategory(std::string_view name, bool create) {
    TIDEInsightCategory* category = FManager.GetCategory(name, create);
    return category ? CategoryIntf(FManager, *category) : nullptr;
}

int TIDEInsightService::AddActionList(TActionList* actionList, std::string_view titlePrefix,
                                      std::string_view category) {
    // The manager takes a reference, so null has to be refused here.
    if (!actionList)
        throw EInvalidOperation("No action list was given to the IDE search.");
    return FManager.AddActionList(*actionList, titlePrefix, category);
}

}  // namespace tavrin
