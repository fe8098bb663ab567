#include <gmock/gmock.h>

#include "tavrin/insight/explorer/SymbolGroups.h"

using namespace tavrin;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class TFieldNode : public TPositionSymbolNode {
public:
    using TPositionSymbolNode::TPositionSymbolNode;
};
class TMethodNode : public TPositionSymbolNode {
public:
    using TPositionSymbolNode::TPositionSymbolNode;
};

using TTable = TSymbolTable<TPositionSymbol>;

void Fill(TTable& table, std::initializer_list<std::pair<const char*, int>> symbols) {
    for (auto [name, position] : symbols)
        table.Add(name, position);
}

/// The group of a parse: fields and methods, each table with its class of node.
struct TParse {
    TTable Fields, Methods;
    TTablesSymbol Group{"Members"};

    TParse(std::initializer_list<std::pair<const char*, int>> fields,
           std::initializer_list<std::pair<const char*, int>> methods) {
        Fill(Fields, fields);
        Fill(Methods, methods);
        Group.AddTable("Fields", &Fields, NodeClass<TFieldNode>());
        Group.AddTable("Methods", &Methods, NodeClass<TMethodNode>());
    }
};

std::vector<std::string> Captions(TNode& node) {
    std::vector<std::string> captions;
    for (int i = 0; i < node.GetChildCount(); ++i)
        captions.push_back(node.GetChild(i)->GetCaption());
    return captions;
}

struct TChanges {
    std::vector<std::pair<std::string, TChangeKind>> Seen;
    TRecordChange Record() {
        return [this](const Ref<TNode>& node, TChangeKind kind) { Seen.emplace_back(node->GetCaption(), kind); };
    }
};

TEST(SymbolGroups, GroupFolderKeepsTheNodesOfSymbolsThatStay) {
    auto first = std::make_unique<TParse>(std::initializer_list<std::pair<const char*, int>>{{"FB", 20}, {"FA", 10}},
                                          std::initializer_list<std::pair<const char*, int>>{{"Run", 30}, {"Stop", 40}});
    auto folder = New<TGroupSymbolNode>(nullptr, noPosition, &first->Group);
    // The folder holds its nodes before anybody asks for them, in source order.
    ASSERT_TRUE(folder->Children());
    EXPECT_THAT(Captions(*folder), ElementsAre("FA", "FB", "Run", "Stop"));
    const Ref<TNode> fa = (*folder->Children())[0], run = (*folder->Children())[2];
    fa->SetExpanded(true);

    // FB goes, Stop becomes a field (another class of node), FC is new, FA moves.
    TParse second({{"FA", 50}, {"Stop", 5}, {"FC", 60}}, {{"Run", 30}});
    TChanges changes;
    folder->NewSymbol(&second.Group, changes.Record());
    first.reset();

    EXPECT_THAT(Captions(*folder), ElementsAre("Stop", "Run", "FA", "FC"));
    EXPECT_EQ((*folder->Children())[2], fa);
    EXPECT_EQ((*folder->Children())[1], run);
    EXPECT_TRUE(fa->GetExpanded());
    EXPECT_EQ(dynamic_cast<TSymbolNode&>(*fa).Symbol(), second.Fields.FindSymbol("FA"));
    using TSeen = std::pair<std::string, TChangeKind>;
    // FA now stands after Run: the folder itself shows differently.
    EXPECT_THAT(changes.Seen, testing::UnorderedElementsAre(TSeen{"Stop", ckRemoved}, TSeen{"FB", ckRemoved},
                                                            TSeen{"Stop", ckAdded}, TSeen{"FC", ckAdded},
                                                            TSeen{"Members", ckModified}));
    // The sibling chain follows the new order.
    EXPECT_EQ((*folder->Children())[0]->Next(), run.Get());
    EXPECT_EQ((*folder->Children())[3]->Next(), nullptr);
}

TEST(SymbolGroups, TableFolderMakesItsChildrenOnlyWhenAsked) {
    TTable empty, filled;
    Fill(filled, {{"A", 1}});
    TTableSymbol emptySymbol("Uses", &empty, NodeClass<TFieldNode>());
    auto folder = New<TTableNode>(nullptr, noPosition, &emptySymbol);
    EXPECT_FALSE(folder->HasChildren());
    EXPECT_EQ(folder->GetChildCount(), 0);

    // The empty folder got an empty list, so the parse that fills its table adds to it.
    TTableSymbol filledSymbol("Uses", &filled, NodeClass<TFieldNode>());
    TChanges changes;
    folder->NewSymbol(&filledSymbol, changes.Record());
    EXPECT_THAT(Captions(*folder), ElementsAre("A"));
    EXPECT_THAT(changes.Seen, ElementsAre(std::pair<std::string, TChangeKind>{"A", ckAdded}));

    // A folder whose children were never asked for is left alone by a parse, and later reads the new table.
    auto lazy = New<TTableNode>(nullptr, noPosition, &emptySymbol);
    TChanges none;
    lazy->NewSymbol(&filledSymbol, none.Record());
    EXPECT_THAT(none.Seen, IsEmpty());
    EXPECT_FALSE(lazy->Children());
    EXPECT_THAT(Captions(*lazy), ElementsAre("A"));
}

TEST(SymbolGroups, TablesThatNoSymbolPassesAreLeftOut) {
    TTable table;
    Fill(table, {{"A", 1}, {"B", 2}});
    TTablesSymbol group("Members");
    group.AddTable("Fields", &table, NodeClass<TFieldNode>(), [](const TBaseSymbol&) { return false; });
    group.AddTable("None", nullptr, NodeClass<TFieldNode>());
    EXPECT_EQ(group.GetCount(), 0);
    EXPECT_TRUE(group.IsEmpty());
    group.AddTable("Some", &table, NodeClass<TFieldNode>(),
                   [](const TBaseSymbol& symbol) { return symbol.GetIdent() == "B"; });
    auto folder = New<TGroupSymbolNode>(nullptr, noPosition, &group);
    EXPECT_THAT(Captions(*folder), ElementsAre("B"));
}

/// A class shown with its fields and methods in folders, or directly below it when collapsed.
class TClassNode : public TSubListNode {
public:
    TClassNode(TNode* parent, TNodeOrder order, TBaseSymbol* symbol, bool collapsed)
        : TSubListNode(parent, order, symbol) {
        FCollapsed = collapsed;
    }

    TParse* Parse = nullptr;

protected:
    std::unique_ptr<TGroupTable> GetSubList(TBaseSymbol&) override {
        auto list = std::make_unique<TGroupTable>();
        AddTable(*list, "Fields", &Parse->Fields, NodeClass<TFieldNode>());
        AddTable(*list, "Methods", &Parse->Methods, NodeClass<TMethodNode>());
        return list;
    }
};

TEST(SymbolGroups, SubListShowsGroupsAsFoldersOrFlat) {
    TParse parse({{"FA", 10}}, {{"Run", 30}});
    TBaseSymbol owner("TFoo");
    for (bool collapsed : {false, true}) {
        auto node = New<TClassNode>(nullptr, noAlphabetical, nullptr, collapsed);
        node->Parse = &parse;
        node->NewSymbol(&owner, TNode::IgnoreChanges);
        if (collapsed) {
            EXPECT_THAT(Captions(*node), ElementsAre("FA", "Run"));
            continue;
        }
        EXPECT_THAT(Captions(*node), ElementsAre("Fields", "Methods"));
        const Ref<TNode> fields = (*node->Children())[0];
        EXPECT_THAT(Captions(*fields), ElementsAre("FA"));

        // A second parse rebinds the folders, which keep their nodes; no symbol clears the whole subtree.
        TParse next({{"FA", 11}, {"FB", 12}}, {});
        node->Parse = &next;
        node->NewSymbol(&owner, TNode::IgnoreChanges);
        EXPECT_THAT(Captions(*node), ElementsAre("Fields"));
        EXPECT_EQ((*node->Children())[0], fields);
        EXPECT_THAT(Captions(*fields), ElementsAre("FA", "FB"));
        const Ref<TNode> fa = (*fields->Children())[0];
        node->NewSymbol(nullptr, TNode::IgnoreChanges);
        EXPECT_FALSE(node->Children());
        EXPECT_EQ(dynamic_cast<TSymbolNode&>(*fa).Symbol(), nullptr);
    }
}

TEST(SymbolGroups, ChildWithoutSymbolIsRemoved) {
    TParse parse({{"FA", 10}}, {});
    auto folder = New<TGroupSymbolNode>(nullptr, noPosition, &parse.Group);
    folder->AddNode(New<TFieldNode>(folder.Get(), noPosition, nullptr));
    EXPECT_EQ(folder->Children()->size(), 2u);
    folder->NewSymbol(&parse.Group, TNode::IgnoreChanges);
    EXPECT_THAT(Captions(*folder), ElementsAre("FA"));
}

/// A folder's sources in a large parse: folders of their own, which have no place in the source, and fields.
struct TLargeParse {
    TSymbolTable<TTableSymbol> Folders;
    TTable Fields, Empty;
    TTablesSymbol Group{"Members"};

    TLargeParse(std::initializer_list<const char*> folders, const std::vector<std::pair<std::string, int>>& fields) {
        for (const char* folder : folders)
            Folders.Add(folder, &Empty, NodeClass<TFieldNode>());
        for (const auto& [name, position] : fields)
            Fields.Add(name, position);
        Group.AddTable("Folders", &Folders, NodeClass<TTableNode>());
        Group.AddTable("Fields", &Fields, NodeClass<TFieldNode>());
    }
};

// A folder of more children than one turn updates takes a parse over many turns of the queue, and ends with the
// children, their order, their chain and the changes reported that an update made at once gives: some go, some are new,
// kept ones move, folders keep the sources' order among themselves, and children of one place sort by their text.
TEST(SymbolGroups, AGreatFolderUpdatedOverManyTurnsEndsAsOneUpdatedAtOnce) {
    constexpr int count = 1000;
    std::vector<std::pair<std::string, int>> before, after;
    for (int i = 0; i < count; ++i) {
        const std::string name = "F" + std::to_string(1000 + i);
        before.emplace_back(name, (i * 7919) % count * 10 + 10);
        if (i % 5 != 0)
            after.emplace_back(name, i % 7 == 0 ? (count - i) * 10 + 5 : before.back().second);
    }
    for (int i = 0; i < 300; ++i)
        after.emplace_back("G" + std::to_string(1000 + i), i * 35);
    for (const TNodeOrder order : {noPosition, noAlphabetical}) {
        SCOPED_TRACE(order == noPosition ? "by position" : "alphabetical");
        auto first = std::make_unique<TLargeParse>(std::initializer_list<const char*>{"D0", "D1", "D2", "D3"}, before);
        TLargeParse second({"D5", "D1", "D0", "D4"}, after);
        auto atOnce = New<TGroupSymbolNode>(nullptr, order, &first->Group);
        auto inTurns = New<TGroupSymbolNode>(nullptr, order, &first->Group);
        ASSERT_EQ(Captions(*inTurns).size(), size_t{count + 4});

        TChanges atOnceChanges, inTurnsChanges;
        atOnce->NewSymbol(&second.Group, atOnceChanges.Record());
        TDeferredUpdates updates(inTurnsChanges.Record());
        {
            const TDeferredUpdates::TScope scope(&updates);
            inTurns->NewSymbol(&second.Group, updates.RecordChange());
        }
        const std::vector<std::string> old = Captions(*inTurns);
        int turns = 0;
        while (!updates.Run(std::chrono::steady_clock::duration::zero()))
            ++turns;
        first.reset();
        EXPECT_GT(turns, 10);
        EXPECT_NE(old, Captions(*inTurns));
        EXPECT_EQ(Captions(*inTurns), Captions(*atOnce));
        EXPECT_THAT(inTurnsChanges.Seen, testing::UnorderedElementsAreArray(atOnceChanges.Seen));
        const TNodeList& children = *inTurns->Children();
        for (size_t i = 0; i < children.size(); ++i)
            ASSERT_EQ(children[i]->Next(), i + 1 < children.size() ? children[i + 1].Get() : nullptr) << i;
    }
}

}  // namespace
