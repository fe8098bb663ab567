/*
 * Drives the class view's form and service together: a context of class nodes goes in, rows and
 * members are selected or opened, and the tests read back the member list and who was told.
 * Selecting a class in the tree fills the list from that node's members. The notifier writes to
 * the fixture's Log while the context keeps its own Selections and Actions, so a message that
 * reached one can be told from a message that reached the other. The form is built on the service,
 * and the service finds the form through a callback, which may answer null until the form is made.
 */
#include <QListWidget>
#include <QTest>
#include <memory>

#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/structure/ClassStructureView.h"
#include "tests/tavrin/structure/TestStructure.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

// Implementing IOTAClassStructureNode is what makes a node a class here; a node added by caption
// alone, such as TPlainRecord, has no members to offer.
struct TClassNode : TTestNode, IOTAClassStructureNode {
    using TTestNode::TTestNode;
    int GetMemberCount() override { return static_cast<int>(Members.size()); }
    Ref<IOTAStructureNode> GetMember(int index) override { return Members.at(index); }
    std::vector<Ref<IOTAStructureNode>> Members;
};

struct TClassNotifier : IOTAClassStructureNotifier {
    explicit TClassNotifier(std::vector<std::string>& log) : Log(log) {}
    // A null node is logged as "nil", so an event without a node can be recorded without
    // dereferencing it.
    static std::string Name(const Ref<IOTAStructureNode>& node) { return node ? node->GetCaption() : "nil"; }
    void NodeSelected(const Ref<IOTAStructureNode>& node) override { Log.push_back("class " + Name(node)); }
    void DetailNodeSelected(const Ref<IOTAStructureNode>& node) override { Log.push_back("member " + Name(node)); }
    void DefaultDetailNodeAction(const Ref<IOTAStructureNode>& node) override { Log.push_back("open " + Name(node)); }
    std::vector<std::string>& Log;
};

/// The projects' events stand before the view's service, which hears them, and end after it, as in the IDE.
struct TWithProjectEvents {
    TWithProjectEvents() {
        InitPersonalityServices();
        InitProjectEvents();
    }
    ~TWithProjectEvents() {
        DoneProjectEvents();
        DonePersonalityServices();
    }
};

// As a base, TWithProjectEvents is constructed before the Service member and destroyed after it,
// which gives the order that it needs.
class ClassStructure : public testing::Test, TWithProjectEvents {
protected:
    ClassStructure() {
        NeedApplication();
        Form = new TClassStructureViewForm(Service.Get());
        Form->show();
        Application().ProcessMessages();
        Service->AddNotifier(New<TClassNotifier>(Log));

        auto root = Context->AddRoot();
        Base = dynamic_cast<TClassNode*>(root->Add(New<TClassNode>("TBase")).Get());
        auto* derived = dynamic_cast<TClassNode*>(Base->Add(New<TClassNode>("TDerived")).Get());
        for (const char* member : {"Create", "FValue", "Paint"})
            Base->Members.push_back(New<TTestNode>(member));
        // The count is 2 but one member is null: the list must leave it out and show "Paint"
        // alone.
        derived->Members = {New<TTestNode>("Paint"), nullptr};
        root->Add("TPlainRecord");
        // Set last, when all nodes are in, so the view needs no NodeChanged calls for them.
        Service->SetStructureContext(Context);
    }
    // The body runs before the members are destroyed, so the form goes while its service still
    // exists.
    ~ClassStructure() override { delete Form; }

    TVirtualNode* Row(std::string_view caption) const {
        TVirtualTree& tree = Form->Tree();
        return tree.Find([&](TVirtualNode& row) { return tree.OnGetText(row, 0) == caption; }, TWalk::All);
    }
    std::vector<std::string> Members() const {
        std::vector<std::string> members;
        for (int row = 0; row < Form->DetailView().count(); ++row)
            members.push_back(FromQt(Form->DetailView().item(row)->text()));
        return members;
    }

    TClassStructureViewForm* Form = nullptr;
    // The callback reads Form at each call, so the service can be made while Form is still null.
    Ref<TClassStructureViewServices> Service =
        New<TClassStructureViewServices>([this] { return Form; });
    Ref<TTestContext> Context = New<TTestContext>();
    TClassNode* Base = nullptr;
    std::vector<std::string> Log;
};

TEST_F(ClassStructure, SelectingAClassListsItsMembers) {
    Form->Tree().SelectOnly(Row("TBase"));
    EXPECT_THAT(Members(), ElementsAre("Create", "FValue", "Paint"));
    Form->Tree().SelectOnly(Row("TPlainRecord"));  // no class: the list stays
    EXPECT_THAT(Members(), ElementsAre("Create", "FValue", "Paint"));
    Form->Tree().SelectOnly(Row("TDerived"));
    EXPECT_THAT(Members(), ElementsAre("Paint"));
    // The plain record is reported to the notifier and the context alike, although the member list
    // ignored it.
    EXPECT_THAT(Log, ElementsAre("class TBase", "class TPlainRecord", "class TDerived"));
    EXPECT_THAT(Context->Selections, ElementsAre("TBase", "TPlainRecord", "TDerived"));

    // Selecting and opening members reaches the class notifiers only.
    Log.clear();
    Form->DetailView().item(0)->setSelected(true);
    EXPECT_EQ(Service->GetFirstSelectedDetail()->GetCaption(), "Paint");
    EXPECT_EQ(Service->GetNextSelectedDetail(), nullptr);
    EXPECT_EQ(Service->GetSelectedDetailCount(), 1);
    Q_EMIT Form->DetailView().itemDoubleClicked(Form->DetailView().item(0));
    EXPECT_THAT(Log, ElementsAre("member Paint", "open Paint"));
    EXPECT_THAT(Context->Actions, ElementsAre());

    // Activating a class reaches the class view's own context.
    Form->DefaultNodeAction();
    EXPECT_THAT(Context->Actions, ElementsAre("TDerived"));
}

TEST_F(ClassStructure, ADoubleClickOrEnterOpensAMemberOnce) {
    Form->Tree().SelectOnly(Row("TBase"));
    QListWidget& members = Form->DetailView();
    members.item(1)->setSelected(true);
    // Clearing after item 1 is selected keeps "member FValue" out of the log; the click below
    // lands on an item that is already selected.
    Log.clear();
    Form->resize(300, 400);
    const QPoint at = members.visualItemRect(members.item(1)).center();
    QTest::mouseClick(members.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(members.viewport(), Qt::LeftButton, {}, at);
    // QListWidget can announce a double click both as a double click and as an activation, so
    // handling each on its own would open the member twice.
    EXPECT_THAT(Log, ElementsAre("open FValue"));
    QTest::keyClick(&members, Qt::Key_Return);
    EXPECT_THAT(Log, ElementsAre("open FValue", "open FValue"));
}

TEST_F(ClassStructure, ChangesToAProjectsModulesClearTheContext) {
    // The project is null and the path names nothing in Context, yet the view lets its context go.
    dravel::Service<IProjectEvents>()->EvProjectModuleRemoved.Send(nullptr, "/src/Unit1.pas");
    EXPECT_EQ(Service->GetStructureContext(), nullptr);
    EXPECT_EQ(Form->Tree().RootNodeCount(), 0);
}

TEST_F(ClassStructure, KeepsItsOwnImagesSectionAndRefreshes) {
    const int count = Form->DetailImages.Count();
    // The answer is the count before the call, as a new picture goes to the end; even an empty
    // icon takes a place.
    EXPECT_EQ(Service->AddIconImage(QIcon(), TOTAClassViewImages::DetailImages), count);
    EXPECT_EQ(Form->DetailImages.Count(), count + 1);
    EXPECT_EQ(Service->AddIconImage(QIcon(), TOTAClassViewImages(4)), -1);
    EXPECT_EQ(Form->DeskSection(), ClassStructureViewSection);

    // Hidden, it skips rebuilds; showing it again brings it up to date.
    Form->hide();
    Context->Roots[0]->Add("TNew");
    // The node was added without NodeChanged, so only a rebuild can show it.
    Service->StructureChanged(false);
    EXPECT_EQ(Row("TNew"), nullptr);
    Form->show();
    EXPECT_NE(Row("TNew"), nullptr);
}

// The window is made when first shown: pictures that a context added before keep their indexes in it.
TEST(ClassStructureWindow, MadeLaterShowsThePicturesAddedBefore) {
    NeedApplication();
    TClassStructureViewForm* form = nullptr;
    const auto service = New<TClassStructureViewServices>([&] { return form; });
    const QIcon marked = ThemeIcon("class-structure-view");
    // Null icons share one cache key, so with a null icon the comparisons below would prove
    // nothing.
    ASSERT_FALSE(marked.isNull());
    const int node = service->AddIconImage(marked, TOTAClassViewImages::NodeImages);
    const int detail = service->AddIconImage(marked, TOTAClassViewImages::DetailImages);
    ASSERT_GE(node, 0);
    ASSERT_GE(detail, 0);

    form = new TClassStructureViewForm(service.Get());
    // Declared after the service, so the form is destroyed first.
    const std::unique_ptr<TClassStructureViewForm> owned(form);
    EXPECT_EQ(form->NodeImages.Icon(node).cacheKey(), marked.cacheKey());
    EXPECT_EQ(form->DetailImages.Icon(detail).cacheKey(), marked.cacheKey());
    // And one added after lands at the same index in both.
    EXPECT_EQ(service->AddIconImage(marked, TOTAClassViewImages::DetailImages), detail + 1);
    // Indexes start at 0: if detail is 5, the next picture is at 6 and the count is 7. A picture
    // added twice would make it larger.
    EXPECT_EQ(form->DetailImages.Count(), detail + 2);
}

}  // namespace
}  // namespace tavrin
