/*
 * Tests how the explorer's controller pairs editors with models, lets them be parsed in the
 * background and moves the editor, and how a class explorer context describes its toolbar. Stub
 * editors and models record the calls that reach them, and a controller subclass supplies the
 * models. An editor becomes known through ModuleChanged; after that the tests drive the controller
 * and read counts, positions and sources back from the stubs. Parses run either on the test's own
 * thread under the parse lock or on the real parser thread.
 */
#include <gmock/gmock.h>

#include "controls/GraphModel.h"
#include "tavrin/insight/explorer/ModuleExplorer.h"
#include "tavrin/insight/explorer/ParserNodes.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/support/TextModule.h"

using namespace tavrin;
using testing::ElementsAre;

namespace {

// An editor over a small module held in memory, with its caret fixed at 7. ShowPosition keeps only
// the last pair it was given.
class TEditor : public IExplorerEditor {
public:
    Ref<ISource> GetExplorerSource() override { return Module; }
    int GetCurrentPos() override { return 7; }
    void ShowPosition(int top, int position) override { Shown = {top, position}; }

    Ref<TTextModule> Module = New<TTextModule>("unit A;");
    std::pair<int, int> Shown;
};

/// A model that counts its parses and answers a fixed place.
class TModel : public IGraphModel, public IModuleExplorer {
public:
    Ref<IGraphLocation> GetRoot() override { return nullptr; }
    void AddListener(IGraphModelListener&) override {}
    void RemoveListener(IGraphModelListener&) override {}
    TEditorPosition CompleteClass(ISource&, int) override { return {}; }
    // Unless a test has put a caret into Answer, the result is twice the position passed in, so
    // the editor's 7 becomes 14. A caret of 0 in Answer counts as not set.
    TEditorPosition Navigate(ISource&, int position) override { return Answer.Caret ? Answer : TEditorPosition{position * 2, 0}; }
    void SetSource(const Ref<ISource>& source) override { Sources.push_back(source); }
    Ref<IUnitUpdater> GetUnitUpdater() override { return nullptr; }
    bool CanNewItem(const Ref<IGraphLocation>&) override { return false; }
    Ref<IGraphLocation> NewItem(const Ref<IGraphLocation>&) override { return nullptr; }

    std::vector<Ref<ISource>> Sources;
    TEditorPosition Answer;
};

// Adds the interface by which a model takes part in background parsing; a plain TModel lacks it
// and is passed over.
class TParsedModel : public TModel, public IParsedExplorer {
public:
    void Parse() override { ++Parses; }
    void Modified() override { ++Modifications; }
    // Atomic because in one test the parser thread increments it while the test's thread reads it.
    std::atomic<int> Parses = 0;
    int Modifications = 0;
};

class TController : public TModuleExplorer {
public:
    bool Parsed = true;
    int Created = 0;

protected:
    // Parsed is read at each creation, so switching it affects only the editors that get their
    // model afterwards.
    Ref<IInterface> CreateModel() override {
        ++Created;
        if (Parsed)
            return New<TParsedModel>();
        return New<TModel>();
    }
};

class ModuleExplorer : public testing::Test {
protected:
    // The explorer is set up after the parser thread and taken down before it, so the thread
    // object is there for as long as the explorer is.
    void SetUp() override {
        InitParserThread();
        InitModuleExplorer();
    }
    void TearDown() override {
        DoneModuleExplorer();
        DoneParserThread();
    }
    /// One run of the parser thread, as it makes it: under its lock.
    static void RunParse() {
        const TParseLock lock;
        TModuleExplorer::ParseAll();
    }
};

TEST_F(ModuleExplorer, PairsEachEditorWithOneModel) {
    auto controller = New<TController>();
    auto editor = New<TEditor>();
    auto model = controller->ModuleChanged(editor);
    EXPECT_EQ(controller->ModuleChanged(editor), model);
    EXPECT_EQ(controller->Created, 1);
    auto& parsed = dynamic_cast<TParsedModel&>(*model);
    EXPECT_EQ(parsed.Sources.size(), 2u) << "the source is passed again";

    controller->ModuleModified(editor);
    EXPECT_EQ(parsed.Modifications, 1);
    RunParse();
    EXPECT_EQ(parsed.Parses, 1);
    // A hidden explorer is left out of the run: the count stays at 1, and reaches 2 only in the
    // run after it is shown again.
    controller->ExplorerVisibleChanged(editor, false);
    RunParse();
    EXPECT_EQ(parsed.Parses, 1);
    controller->ExplorerVisibleChanged(editor, true);
    RunParse();
    EXPECT_EQ(parsed.Parses, 2);

    // A model that is not parsed in the background is skipped, and so is its modification.
    controller->Parsed = false;
    auto other = New<TEditor>();
    controller->ModuleChanged(other);
    EXPECT_NO_THROW(controller->ModuleModified(other));
    RunParse();
    // The first editor is still visible, so this run gives its model a third parse.
    EXPECT_EQ(parsed.Parses, 3);
}

TEST_F(ModuleExplorer, ParseBitsStayWithTheirEditorsWhenOneCloses) {
    auto controller = New<TController>();
    auto first = New<TEditor>(), second = New<TEditor>(), third = New<TEditor>();
    controller->ModuleChanged(first);
    auto secondModel = controller->ModuleChanged(second);
    auto thirdModel = controller->ModuleChanged(third);
    // Only the middle editor is hidden, and the one before it is then closed. If the flags kept
    // their places while the editors moved up, the hidden flag would fall on the third editor; the
    // counts 0 and 1 show that it stays with the second.
    controller->ExplorerVisibleChanged(second, false);
    controller->EditorClosed(first);
    RunParse();
    EXPECT_EQ(dynamic_cast<TParsedModel&>(*secondModel).Parses, 0);
    EXPECT_EQ(dynamic_cast<TParsedModel&>(*thirdModel).Parses, 1);
    EXPECT_EQ(controller->FindModel(first), nullptr);
    // Closing an editor that is no longer known does nothing and does not throw.
    EXPECT_NO_THROW(controller->EditorClosed(first));
}

TEST_F(ModuleExplorer, BackgroundParseReachesEveryModelOnTheParserThread) {
    ParseThread->SetDelay(TMilliseconds(1));
    ParseThread->Resume();
    auto controller = New<TController>();
    auto editor = New<TEditor>();
    auto& model = dynamic_cast<TParsedModel&>(*controller->ModuleChanged(editor));
    EXPECT_TRUE(ParseThread->WaitForParse(true, TMilliseconds(10000)));
    // Not pinned to exactly one, because the thread may parse again before the count is read.
    EXPECT_GE(model.Parses, 1);
    EXPECT_FALSE(controller->Parsing());
}

TEST_F(ModuleExplorer, NavigateMovesTheKnownEditorOnly) {
    auto controller = New<TController>();
    auto editor = New<TEditor>();
    // The editor has not been through ModuleChanged yet, so there is no model to ask and nothing
    // moves.
    controller->Navigate(editor);
    EXPECT_FALSE(editor->Module->ShownPos);

    auto& model = dynamic_cast<TModel&>(*controller->ModuleChanged(editor));
    controller->Navigate(editor);
    EXPECT_EQ(editor->Module->ShownPos, 14);
    model.Answer = {3, 0};
    controller->Navigate(editor);
    EXPECT_EQ(editor->Module->ShownPos, 3);

    // No caret, no move.
    editor->Module->ShownPos.reset();
    controller->CompleteClass(editor);
    EXPECT_FALSE(editor->Module->ShownPos);
}

// A node with a place of its own, in which 0 stands for a value that it lacks and that has to come
// from a node above.
class TPlace : public TNode, public IPositioning {
public:
    TPlace(TNode* parent, int top, int position) : TNode(parent, noPosition), FTop(top), FPos(position) {}
    void GetPosition(int& top, int& position) override {
        top = FTop;
        position = FPos;
    }
    IPositioning* OwnPositioning() override { return this; }

private:
    int FTop, FPos;
};

TEST_F(ModuleExplorer, ShowSourceTakesWhatTheNodeLacksFromAbove) {
    auto controller = New<TController>();
    auto editor = New<TEditor>();
    auto model = controller->ModuleChanged(editor);
    auto root = New<TPlace>(nullptr, 5, 50);
    auto middle = New<TPlace>(root.Get(), 0, 0);
    root->AddNode(middle);
    auto leaf = New<TPlace>(middle.Get(), 0, 70);
    middle->AddNode(leaf);

    // The middle node has neither value and takes 5 and 50 from the root. The leaf has its own
    // position 70 but no top, so it looks past the middle node to the root's 5.
    const struct {
        Ref<TNode> Node;
        std::pair<int, int> Shown;
    } cases[] = {{middle, {5, 50}}, {leaf, {5, 70}}, {root, {5, 50}}};
    for (const auto& [node, shown] : cases) {
        // Cleared so that a call that shows nothing cannot pass on the pair left by the case
        // before.
        editor->Shown = {};
        controller->ShowSource(editor, model, node->Location());
        EXPECT_EQ(editor->Shown, shown);
    }
}

/// The context operations that a derived context supplies.
class TContext : public TClassExplorer {
public:
    unsigned GetTreeOptions() override { return 0; }
    int GetRootNodeCount() override { return 0; }
    Ref<IOTAStructureNode> GetRootNode(int) override { return nullptr; }
};

TEST(ClassExplorer, ToolbarDisablesTheButtonLastInvoked) {
    auto context = New<TContext>();
    std::vector<std::string> buttons;
    for (int i = 0; i < context->GetButtonCount(); ++i)
        buttons.push_back(context->GetButtonCaption(i) + (context->GetButtonEnabled(i) ? "" : " (disabled)"));
    EXPECT_THAT(buttons, ElementsAre("Derived to Base (disabled)", "Base to Derived", "Nested"));
    EXPECT_EQ(context->GetButtonHint(1), "Show base classes as root nodes");
    // An index past the last button gives an empty caption, not an error.
    EXPECT_EQ(context->GetButtonCaption(3), "");
    EXPECT_EQ(context->GetNodePreservationMode(), TOTANodePreservationMode::ByNode);
    EXPECT_EQ(context->GetContextIdent(), "BaseClassExplorerContext");
    EXPECT_EQ(context->GetStructureType(), "ClassView.StructureType");
    // Without a class structure view there is nothing to repopulate.
    context->Invoke(1);
    // Had the call taken effect, button 1 would now be the disabled one.
    EXPECT_TRUE(context->GetButtonEnabled(1));
    EXPECT_EQ(context->GetDisplayOrder(), cdoAscending);
}

}  // namespace
