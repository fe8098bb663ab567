/*
 * Checks how explorer nodes are sorted and chained, what they answer to the structure view and the
 * graph model, and how symbol nodes pass edits on to the source updater. Small node classes supply
 * fixed texts and positions, and a logging updater records the calls it receives. The read
 * counter, the owner's class name and the image offset are shared by the whole program, so a test
 * sets the ones it uses before relying on them.
 */
#include <gmock/gmock.h>

#include "base/Text.h"
#include "tavrin/editor-core/views/ExplorerIntf.h"
#include "tavrin/insight/explorer/SymbolNodes.h"
#include "tavrin/projects/code/Updaters.h"

using namespace tavrin;
using testing::ElementsAre;

namespace {

// A sort reaches the text through ISortString and the place through IPositioning, so this node can
// be ordered by either.
class TTextNode : public TNode, public ISortString, public IPositioning {
public:
    TTextNode(std::string text, int position) : TNode(nullptr, noPosition), FText(std::move(text)), FPos(position) {}

    std::string GetString() override {
        ++Reads;
        return FText;
    }
    void GetPosition(int& top, int& position) override {
        // The top is the same for all such nodes, which leaves FPos alone to decide their order by
        // place.
        top = 0;
        position = FPos;
    }
    IPositioning* OwnPositioning() override { return this; }

    /// Texts read by all such nodes: how much work a sort did.
    static inline int Reads = 0;

private:
    std::string FText;
    int FPos;
};

/// A node without a position: a folder among symbols.
class TPlainNode : public TNode, public ISortString {
public:
    explicit TPlainNode(std::string text) : TNode(nullptr, noPosition), FText(std::move(text)) {}
    std::string GetString() override { return FText; }

private:
    std::string FText;
};

// Each node must support ISortString, as the result is used unchecked. Reading a TTextNode here
// also raises Reads, so a test has to check the counter before it calls this.
std::vector<std::string> Texts(const TNodeList& list) {
    std::vector<std::string> texts;
    for (const auto& node : list)
        texts.push_back(Supports<ISortString>(node)->GetString());
    return texts;
}

TEST(ExplorerNodes, SortsStablyInEitherOrder) {
    // The input works against the expected order: "b" comes before "A" at the same place 5, and
    // "Zeta" before "alpha" without a place. The first pair has to swap and the second must not.
    TNodeList list = {New<TTextNode>("b", 5), New<TPlainNode>("Zeta"), New<TTextNode>("A", 5), New<TTextNode>("c", 1),
                      New<TPlainNode>("alpha")};
    TNodeList byPosition = list;
    SortAndLink(byPosition, noPosition);
    // Nodes without a place stand before those with one and keep their order, so the order is the same whichever
    // pairs are compared; one place is ordered by text, ignoring case.
    EXPECT_THAT(Texts(byPosition), ElementsAre("Zeta", "alpha", "c", "A", "b"));
    EXPECT_EQ(byPosition[0]->Next(), byPosition[1].Get());
    EXPECT_EQ(byPosition[4]->Next(), nullptr);

    // The alphabetical sort leaves the chain alone: "A" still leads to where the last relink said.
    TNodeList byText = byPosition;
    // Copying a list copies references, so both lists hold the same nodes and the links made by
    // the earlier sort can be seen through this one.
    AlphaSortList(byText);
    EXPECT_THAT(Texts(byText), ElementsAre("A", "alpha", "b", "c", "Zeta"));
    EXPECT_EQ(byText[0]->Next(), byText[2].Get());
    // "Zeta" is last by text but was first by place, with "alpha" after it, so its link leads back
    // to index 1.
    EXPECT_EQ(byText[4]->Next(), byText[1].Get());
}

TEST(ExplorerNodes, SortOnlyWhatIsOutOfOrder) {
    // A large unit's parse finds its symbols by place: a list in order costs one pass, not a sort, even where every
    // comparison has to read the texts (all at one place).
    TNodeList inOrder;
    // Starting at 10000 gives every number five digits, so text order equals number order. With
    // plain numbers "n10" would sort before "n2" and the list would not be in order.
    for (int i = 0; i < 1000; ++i)
        inOrder.push_back(New<TTextNode>("n" + std::to_string(10000 + i), 7));
    TTextNode::Reads = 0;
    SortAndLink(inOrder, noPosition);
    // 1000 nodes have 999 neighbouring pairs, and comparing a pair reads two texts, so a single
    // pass reads at most 1998.
    EXPECT_LE(TTextNode::Reads, 2 * 999);
    EXPECT_EQ(Texts(inOrder).front(), "n10000");
    EXPECT_EQ(inOrder[998]->Next(), inOrder[999].Get());

    // Nodes added after a sorted run are sorted among themselves and merged in, stably: "b" kept stays before the
    // "b" added, whatever the case.
    const auto order = [](TNodeOrder by) {
        // The first three nodes are in order both by place (1, 3, 5) and by text (a, b, d), as the
        // sorted run must be for either call.
        TNodeList list = {New<TTextNode>("a", 1), New<TTextNode>("b", 3), New<TTextNode>("d", 5),
                          New<TTextNode>("e", 4), New<TTextNode>("B", 3), New<TTextNode>("c", 2)};
        // The 3 is the length of the sorted run. By place the added nodes become c2, B3, e4 and
        // merge with a1, b3, d5 into a, c, b, B, e, d.
        SortAndLink(list, by, 3);
        EXPECT_EQ(list[4]->Next(), list[5].Get());
        return Texts(list);
    };
    EXPECT_THAT(order(noPosition), ElementsAre("a", "c", "b", "B", "e", "d"));
    EXPECT_THAT(order(noAlphabetical), ElementsAre("a", "b", "B", "c", "d", "e"));
}

TEST(ExplorerNodes, AnswerTheStructureView) {
    auto parent = New<TPlainNode>("parent");
    auto child = New<TTextNode>("child", 3);
    // The index 7 lies far beyond the empty list, yet the child is still added and is found at
    // index 0.
    EXPECT_EQ(parent->AddChildNode(child, 7), -1);
    EXPECT_EQ(parent->GetChildCount(), 1);
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(parent->GetChild(1), nullptr);

    // A node without a text interface is captioned by its class.
    EXPECT_EQ(parent->GetCaption(), "TPlainNode");

    class TKindNode : public TPlainNode {
    public:
        using TPlainNode::TPlainNode;
        int GetIndex() override { return 2; }
    };
    auto kind = New<TKindNode>("k");
    // A node's kind alone gives no image while the offset is -1. With the offset at 10, kind 2
    // gives 12, and a node without a kind stays at -1.
    EXPECT_EQ(kind->GetImageIndex(), -1);
    ImageIndexOffset = 10;
    EXPECT_EQ(kind->GetImageIndex(), 12);
    EXPECT_EQ(parent->GetImageIndex(), -1);
    // The offset is global, so it is put back for the tests that run later.
    ImageIndexOffset = -1;

    // The graph side walks the same tree.
    auto location = child->Location();
    // The location is a handle that leads back to its node, and it offers the position as well,
    // because this child has one.
    EXPECT_EQ(Supports<INode>(location)->GetNode(), child.Get());
    EXPECT_TRUE(Supports<IPositioning>(location));
}

/// Records what the nodes ask of the source.
class TUpdaterLog : public IUnitUpdater {
public:
    std::vector<std::string> Calls;

    // Only public access is written to the log, so a call with any other access gives a different
    // entry. The returned text ends up in the name that Rename answers.
    std::string NewItem(std::string_view className, std::string_view item, TAccess access) override {
        Calls.push_back(Concat({"NewItem ", className, " ", item, access == TAccess::Public ? " public" : ""}));
        return std::string(item);
    }
    void RenameField(std::string_view className, std::string_view name, std::string_view newName) override {
        Calls.push_back(Concat({"RenameField ", className, " ", name, " ", newName}));
    }
    void RenameMethod(std::string_view className, std::string_view name, std::string_view newName) override {
        Calls.push_back(Concat({"RenameMethod ", className, " ", name, " ", newName}));
    }
    // The remaining calls answer with nothing and are not logged. An edit that went through one of
    // them by mistake would show as an entry lacking in Calls.
    std::string NewMethod(std::string_view, std::string_view, TAccess) override { return {}; }
    std::string NewField(std::string_view, std::string_view, TAccess) override { return {}; }
    std::string NewProperty(std::string_view, std::string_view, TAccess) override { return {}; }
    std::string NewConstant(std::string_view) override { return {}; }
    std::string NewResourceString(std::string_view, std::string_view) override { return {}; }
    std::string NewUses(std::string_view) override { return {}; }
    void RenameClass(std::string_view, std::string_view) override {}
    void RenameProperty(std::string_view, std::string_view, std::string_view) override {}
};

// GetClassName reads this at each call, so a test can change the owning class of a node that
// already exists.
std::string OwnerName;

class TFooField : public TFieldSymbolNode {
public:
    using TFieldSymbolNode::TFieldSymbolNode;
    std::string GetClassName() override { return OwnerName; }
};

class TFooNew : public TNewSymbolNode {
public:
    using TNewSymbolNode::TNewSymbolNode;
    std::string GetClassName() override { return OwnerName; }
};

TFieldSymbol Field(std::string_view name, std::string typeIdent, int position) {
    auto decl = std::make_shared<TFieldDecl>();
    decl->TypeIdent = std::move(typeIdent);
    // The symbol covers ten characters from position, and the node later reports the start: 40 for
    // a field made at 40.
    return TFieldSymbol(name, position, position + 10, decl);
}

TEST(SymbolNodes, RenameGoesThroughTheUpdater) {
    auto field = Field("FCount", "Integer", 40);
    auto node = New<TFooField>(nullptr, noPosition, &field);
    auto updater = New<TUpdaterLog>();
    OwnerName = "TFoo";
    EXPECT_EQ(node->Rename("Bar", updater), "TFoo.Bar");
    // Without a class name the answer loses its "TFoo." prefix, but the updater is still called,
    // with an empty class that shows as two blanks in the log. Both entries name FCount as the old
    // name, so renaming does not change the node's own symbol.
    OwnerName.clear();
    EXPECT_EQ(node->Rename("Bar", updater), "Bar");
    EXPECT_THAT(updater->Calls, ElementsAre("RenameField TFoo FCount Bar", "RenameField  FCount Bar"));
    // Both start at -1, a value the node does not give, so the checks prove that each was written.
    int top = -1, position = -1;
    node->GetPosition(top, position);
    EXPECT_EQ(position, 40);
    EXPECT_EQ(top, 0);

    // Typing into the placeholder adds a public member.
    auto parent = New<TPlainNode>("Fields");
    OwnerName = "TFoo";
    // Passing the parent to the constructor is enough to attach the node, so no separate add
    // follows.
    auto item = New<TFooNew>(parent.Get(), noPosition, nullptr);
    EXPECT_EQ(parent->GetChildCount(), 1);
    EXPECT_EQ(item->GetEditCaption(), "<item>");
    // The typed text goes to the updater whole, without being split at the colon.
    EXPECT_EQ(item->Rename("Extra: Integer", updater), "TFoo.Extra: Integer");
    EXPECT_EQ(updater->Calls.back(), "NewItem TFoo Extra: Integer public");
}

TEST(SymbolNodes, FieldReportsAChangeOfItsTypeEvenInCase) {
    auto before = Field("F", "integer", 1);
    auto node = New<TFooField>(nullptr, noPosition, &before);
    std::vector<TChangeKind> seen;
    const TRecordChange record = [&](const Ref<TNode>&, TChangeKind kind) { seen.push_back(kind); };
    for (const char* type : {"integer", "Integer", "Integer"}) {
        auto after = Field("F", type, 2);
        node->NewSymbol(&after, record);
        // Going back to "integer" makes each round compare with the same start. The rounds give no
        // change, a change and a change; without this step the third would compare "Integer" with
        // itself and report nothing. The position also moves from 1 to 2 in the first round, which
        // does not count as a change.
        node->NewSymbol(&before, TNode::IgnoreChanges);
    }
    EXPECT_THAT(seen, ElementsAre(ckModified, ckModified));
}

TEST(ExplorerNodes, MenuOffersRenameWhereTheModelAllowsIt) {
    /// A writable model without an explorer behind it.
    class TModel : public IWritableGraphModel {
    public:
        Ref<IGraphLocation> GetRoot() override { return nullptr; }
        void AddListener(IGraphModelListener&) override {}
        void RemoveListener(IGraphModelListener&) override {}
        bool CanEditText(const Ref<IGraphLocation>&) override { return true; }
        void SetText(const Ref<IGraphLocation>&, std::string_view) override {}
    };
    class TRoot : public TPlainNode, public INodeGraphModel {
    public:
        TRoot() : TPlainNode("root") {}
        // A node learns from its root which model it belongs to, and that model decides whether
        // its text may be edited.
        Ref<IGraphModel> GetOwnerModel() override { return Model; }
        Ref<TModel> Model = New<TModel>();
    };
    class TMenu : public TNodeMenuItem {
    public:
        TMenu() : TNodeMenuItem("Menu", "", false, true, true, "", -1, nullptr) {}
        void InsertItem(int index, const Ref<IOTAStructureNodeMenuItem>& item) override {
            // The index must lie between 0 and the number of items. "Old" is already in the menu,
            // so the test can tell whether the node's own items go before it.
            Items.insert(Items.begin() + index, item);
        }
        std::vector<Ref<IOTAStructureNodeMenuItem>> Items{New<TNodeMenuItem>("Old", "Old", false, true, true, "", -1,
                                                                             nullptr)};
    };
    auto root = New<TRoot>();
    auto field = Field("F", "Integer", 1);
    auto node = New<TFooField>(root.Get(), noPosition, &field);
    root->AddNode(node);
    auto menu = New<TMenu>();
    node->InitPopupMenu(menu);
    std::vector<std::string> items;
    for (const auto& item : menu->Items)
        items.push_back(Concat({item->GetCaption(), item->GetEnabled() ? "" : " (disabled)", " ", item->GetShortCut()}));
    // An entry is the caption, the disabled mark if there is one, a blank and the shortcut, so
    // items without a shortcut end in a blank. The node puts its two items and a separator in
    // front of what was there, and a field offers New only as disabled.
    EXPECT_THAT(items, ElementsAre("&New (disabled) Ins", "&Rename Ctrl+R", "- ", "Old "));
    EXPECT_TRUE(node->GetCanEdit());

    // Outside any model a node takes neither.
    auto lone = New<TFooField>(nullptr, noPosition, &field);
    EXPECT_FALSE(lone->GetCanEdit());
    // With no parent there is no model to ask, so setting the value must pass quietly instead of
    // failing.
    EXPECT_NO_THROW(lone->SetValue("X"));
}

}  // namespace
