/*
 * Checks how a list of errors turns into marks in an edit buffer and into rows of the error
 * manager's folder. The tests send errors through UpdateErrorMarks, or through MakeErrorMarks and
 * ApplyErrorMarks, and read the outcome back with two helpers: Marks goes over the buffer's line
 * marks, Folder over the nodes of the IErrorManager service. The last argument of an update
 * decides whether the folder follows the marks; with false it keeps its rows. A counting structure
 * view shows when the manager takes up and gives back its notifier.
 */
#include <thread>

#include "plugin-api/Services.h"
#include "plugin-api/StructureView.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/insight/errors/ErrorInsite.h"
#include "tests/support/OfferedService.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::Pair;

struct ErrorInsite : TBufferTest {
    // Shuts the unit down before the base fixture goes. The last test has already called
    // DoneErrorInsite by then, so a second call has to do no harm.
    ~ErrorInsite() override { DoneErrorInsite(); }

    static TOTAError Error(int line, int start, int stop, std::string text = "Expected ';'") {
        return {std::move(text), {line, start}, {line, stop}};
    }

    /// Line, start and end of every mark but the chain's head, and the lines that have a head.
    static std::vector<std::tuple<int, int, int>> Marks(TEditBuffer& buffer, std::vector<int>* heads = nullptr) {
        std::vector<std::tuple<int, int, int>> marks;
        // Lines count from 1. A chain's head is a TErrorMark too, so only IsChainHead tells it
        // from the mark of an error; marks of other types fail the cast and are skipped.
        for (int line = 1; line <= buffer.GetEkView().Editor->NLines; ++line)
            for (const auto& mark : buffer.LineMarks().MarksOf(line))
                if (const auto* error = dynamic_cast<const TErrorMark*>(mark.get()); error && error->IsChainHead()) {
                    // Lines are appended and the vector is not cleared, so a caller that reuses it
                    // has to empty it first.
                    if (heads)
                        heads->push_back(line);
                } else if (error) {
                    marks.emplace_back(line, error->StartCol(), error->EndCol());
                }
        return marks;
    }

    // The folder's caption with its state, then one row for each error. The result is empty when
    // there is no manager or it has no errors to give; otherwise the folder is expected as the
    // root's first child.
    static TStrings Folder() {
        TStrings rows;
        const auto manager = Service<IErrorManager>();
        const Ref<IOTAStructureNode> root = manager ? manager->GetErrors() : nullptr;
        if (!root)
            return rows;
        const Ref<IOTAStructureNode> folder = root->GetChild(0);
        rows.push_back(folder->GetCaption() + (folder->GetExpanded() ? " (open)" : " (closed)"));
        for (int index = 0; index < folder->GetChildCount(); ++index)
            rows.push_back(folder->GetChild(index)->GetCaption());
        return rows;
    }
};

TEST_F(ErrorInsite, EachUpdateReplacesTheMarksOfTheLastOne) {
    TEditBuffer& buffer = Open("one\ntwo\nthree\n");
    std::vector<int> heads;
    // An error on line 1 shares it with the chain's head, which comes after it.
    EXPECT_TRUE(UpdateErrorMarks({Error(1, 0, 3), Error(3, 2, 2)}, buffer, true));
    EXPECT_THAT(Marks(buffer, &heads), ElementsAre(std::tuple(1, 0, 3), std::tuple(3, 2, 3)));
    EXPECT_THAT(heads, ElementsAre(1));

    heads.clear();
    EXPECT_TRUE(UpdateErrorMarks({Error(2, 1, 2)}, buffer, false));
    EXPECT_THAT(Marks(buffer, &heads), ElementsAre(std::tuple(2, 1, 2)));
    EXPECT_THAT(heads, ElementsAre(1));

    heads.clear();
    // The result tells whether any mark changed. This call removes the last ones and gives true;
    // the same call again finds nothing to remove and gives false.
    EXPECT_TRUE(UpdateErrorMarks({}, buffer, true));
    EXPECT_THAT(Marks(buffer, &heads), ElementsAre());
    EXPECT_THAT(heads, ElementsAre());
    EXPECT_FALSE(UpdateErrorMarks({}, buffer, true)) << "nothing came or went";
}

TEST_F(ErrorInsite, TheFolderListsTheErrorsAndKeepsWhetherItWasOpen) {
    TEditBuffer& buffer = Open("one\n\ttwo;\n");
    UpdateErrorMarks({Error(2, 4, 5, "Unknown name"), Error(1, 0, 1)}, buffer, true);
    EXPECT_THAT(Folder(), ElementsAre("Errors (open)", "Unknown name at line 2 (2:4)", "Expected ';' at line 1 (1:0)"));

    // The folder closed here is the old one. The update that follows has to carry its state over
    // to the new list of errors.
    Service<IErrorManager>()->GetErrors()->GetChild(0)->SetExpanded(false);
    UpdateErrorMarks({Error(1, 0, 1)}, buffer, true);
    EXPECT_THAT(Folder(), ElementsAre("Errors (closed)", "Expected ';' at line 1 (1:0)"));

    // Marks alone leave the folder as it is, until the next parse.
    UpdateErrorMarks({}, buffer, false);
    // The caption and the one error are still there, although the buffer has no marks left.
    EXPECT_EQ(Folder().size(), 2u);
    UpdateErrorMarks({}, buffer, true);
    // Not even the caption remains, which Folder reports only if GetErrors gives null once the
    // errors are gone.
    EXPECT_THAT(Folder(), ElementsAre());
}

TEST_F(ErrorInsite, AnEntryOfAClosedFileLeadsNowhere) {
    TEditBuffer& buffer = Open("one\ntwo\n");
    UpdateErrorMarks({Error(2, 1, 2)}, buffer, true);
    // The reference keeps the entry alive past the closing of its file, as a view that still shows
    // the row would.
    const Ref<IOTAStructureNode> entry = Service<IErrorManager>()->GetErrors()->GetChild(0)->GetChild(0);
    Close(buffer);
    EXPECT_FALSE(Supports<IOTANavigableStructureNode>(entry)->Navigate(0));
}

/// The marks are made on the parser's thread; the folder makes each row as it is first asked for, the same one after,
/// and a row added by a plug-in goes among rows that all stand for their errors in order.
TEST_F(ErrorInsite, MarksMadeAsideAndRowsMadeWhenAskedForShowAsThoseMadeAtOnce) {
    TEditBuffer& buffer = Open("one\ntwo\nthree\n");
    TReadyErrorMarks ready;
    std::thread([&] { ready = MakeErrorMarks({Error(3, 0, 2, "Third"), Error(1, 1, 2, "First")}); }).join();
    EXPECT_TRUE(ApplyErrorMarks(std::move(ready), buffer, true));
    std::vector<int> heads;
    EXPECT_THAT(Marks(buffer, &heads), ElementsAre(std::tuple(1, 1, 2), std::tuple(3, 0, 2)));
    EXPECT_THAT(heads, ElementsAre(1));

    const Ref<IOTAStructureNode> folder = Service<IErrorManager>()->GetErrors()->GetChild(0);
    ASSERT_EQ(folder->GetChildCount(), 2);
    const Ref<IOTAStructureNode> second = folder->GetChild(1);
    EXPECT_EQ(second->GetCaption(), "First at line 1 (1:1)");
    EXPECT_EQ(folder->GetChild(1), second) << "made again";
    EXPECT_EQ(second->GetParent(), folder);
    // An index just past the last row gives null and does not throw.
    EXPECT_EQ(folder->GetChild(2), nullptr);
    // Row 0 has not been asked for yet. The insertion moves it to index 1, and when Folder then
    // asks for it, it still has to be made from the "Third" error and not from the error whose
    // number matches its new place.
    folder->AddChildNode(second, 0);
    EXPECT_THAT(Folder(), ElementsAre("Errors (open)", "First at line 1 (1:1)", "Third at line 3 (3:0)",
                                      "First at line 1 (1:1)"));
}

/// A structure view that counts the notifiers it holds.
class TCountingStructureView : public IOTAStructureView {
public:
    int AddNotifier(const Ref<IOTAStructureNotifier>& notifier) override {
        Notifiers.push_back(notifier);
        // The index handed out is the notifier's place in the vector.
        return static_cast<int>(Notifiers.size()) - 1;
    }
    // The slot is emptied and not erased, so the indexes given out earlier stay valid. An index
    // that was never given out throws.
    void RemoveNotifier(int index) override { Notifiers.at(index) = nullptr; }
    int Held() const {
        // Removed notifiers leave null slots behind, so the size of the vector would count too
        // many.
        return static_cast<int>(std::ranges::count_if(Notifiers, [](const auto& each) { return bool(each); }));
    }

    void BeginUpdate() override {}
    void EndUpdate() override {}
    Ref<IOTAStructureContext> GetStructureContext() override { return nullptr; }
    std::string GetStructureType() override { return {}; }
    void SetStructureContext(const Ref<IOTAStructureContext>&) override {}
    void StructureChanged(bool) override {}
    void NodeSelected(const Ref<IOTAStructureNode>&) override {}
    void NodeFocused(const Ref<IOTAStructureNode>&) override {}
    void NodeEdited(const Ref<IOTAStructureNode>&) override {}
    void NodeChanged(const Ref<IOTAStructureNode>&, const Ref<IOTAStructureNode>&, TOTANodeChange) override {}
    void ClearSelection() override {}
    void FocusNode(const Ref<IOTAStructureNode>&) override {}
    Ref<IOTAStructureNode> GetFirstSelected() override { return nullptr; }
    Ref<IOTAStructureNode> GetNextSelected(const Ref<IOTAStructureNode>&) override { return nullptr; }
    int GetSelectedCount() override { return 0; }
    bool EditNode(const Ref<IOTAStructureNode>&, bool) override { return false; }
    void SelectNode(const Ref<IOTAStructureNode>&) override {}
    int AddIconImage(const QIcon&, bool) override { return 0; }
    bool GetVisible() override { return true; }

    std::vector<Ref<IOTAStructureNotifier>> Notifiers;
};

TEST_F(ErrorInsite, AStructureViewMadeAgainHearsTheManagerAndTheEndTakesItsNotifierBack) {
    TEditBuffer& buffer = Open("one\n");
    const auto first = New<TCountingStructureView>();
    TOfferedService offered(first);
    UpdateErrorMarks({Error(1, 0, 1)}, buffer, true);
    UpdateErrorMarks({Error(1, 0, 2)}, buffer, true);
    // Two updates have run by now, but the manager registers its notifier once for each view.
    EXPECT_EQ(first->Held(), 1);

    offered.Remove();
    const auto second = New<TCountingStructureView>();
    // The new view is offered before the next update, which is the point where the manager has to
    // notice the change.
    offered.Add(second);
    UpdateErrorMarks({}, buffer, true);
    EXPECT_EQ(second->Held(), 1) << "the view that came later hears the errors too";
    // The notifier is taken back from the old view, even though that view is no longer offered.
    EXPECT_EQ(first->Held(), 0);

    DoneErrorInsite();
    EXPECT_EQ(second->Held(), 0) << "no notifier outlives the unit";
}

}  // namespace
}  // namespace tavrin
