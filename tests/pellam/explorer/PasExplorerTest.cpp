/*
 * Tests the structure tree of a Pascal unit: how a parse becomes nodes, how later parses, options
 * and edits change them, and how a node leads back into the source. In the plain tests the text
 * module is edited, Reparse brings the model up to date, and Tree or Find reads the result. The
 * tests of slices use Parsed to get a unit symbol, start the work with ApplyParseInSlices or
 * Rebuild, and call ProcessPostedCalls until Applying turns false. The last two run a controller
 * and the parser thread against a class view made for them.
 */
#include <gmock/gmock.h>

#include "base/Format.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "pellam/personality/explorer/PasClassExplorer.h"
#include "pellam/personality/explorer/PasExplorer.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/support/TextModule.h"

using namespace pellam;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Has something for each folder: a used unit in both sections, a class with an ancestor, a field,
// a method, a property and a variable. The tests replace exact pieces of this text, so a change to
// its wording or spacing can leave a ReplaceStr with nothing to find.
constexpr std::string_view Unit1 = R"(unit Unit1;
interface
uses Classes;
type
  TBase = class
  end;
  TForm1 = class(TBase)
  private
    FCount: Integer;
    procedure AClick(Sender: TObject);
  public
    property Count: Integer read FCount write FCount;
  end;
var
  Form1: TForm1;
implementation
uses SysUtils;
procedure TForm1.AClick(Sender: TObject);
begin
  Inc(FCount);
end;

end.)";

/// An editor of the source, whose caret stands at its start.
class TSourceEditor : public IExplorerEditor {
public:
    explicit TSourceEditor(Ref<ISource> source) : FSource(std::move(source)) {}
    Ref<ISource> GetExplorerSource() override { return FSource; }
    int GetCurrentPos() override { return 0; }
    void ShowPosition(int, int) override {}

private:
    Ref<ISource> FSource;
};

/// Every node below the given one, as "caption" lines indented by depth.
void Walk(IOTAStructureNode& node, int depth, std::vector<std::string>& lines) {
    for (int i = 0; i < node.GetChildCount(); ++i) {
        auto child = node.GetChild(i);
        lines.push_back(std::string(2 * depth, ' ') + child->GetCaption());
        Walk(*child, depth + 1, lines);
    }
}

// The captions of the context's root nodes are left out; what hangs right below them is listed
// without indent.
std::vector<std::string> Tree(IOTAStructureContext& context) {
    std::vector<std::string> lines;
    for (int i = 0; i < context.GetRootNodeCount(); ++i)
        Walk(*context.GetRootNode(i), 0, lines);
    return lines;
}

/// The node at a path of captions from the top.
Ref<IOTAStructureNode> Find(IOTAStructureContext& context, std::initializer_list<std::string_view> path) {
    // The path starts below the first root, whose own caption is no part of it. The first child
    // with the caption wins. Once a caption is missing, node stays null and the rest of the path
    // is passed over, so a wrong path gives null and does not fail by itself.
    Ref<IOTAStructureNode> node = context.GetRootNode(0);
    for (auto caption : path) {
        Ref<IOTAStructureNode> next;
        for (int i = 0; node && i < node->GetChildCount() && !next; ++i)
            if (node->GetChild(i)->GetCaption() == caption)
                next = node->GetChild(i);
        node = next;
    }
    return node;
}

class PasExplorer : public testing::Test {
protected:
    // Module and Model exist before this body runs. The options come first in it because the tree
    // that Reparse builds follows them.
    PasExplorer() {
        InitModExplorerOptions();
        Model->SetSource(Module);
        Reparse();
    }
    ~PasExplorer() override { DoneModExplorerOptions(); }

    /// A pause after typing: the parser thread reads the text, and the main thread applies what it found.
    void Reparse() {
        Model->Modified();
        {
            // The lock covers the parse alone and is released before the posted calls run.
            const TParseLock lock;
            Model->Parse();
        }
        // The body runs before the test, since Applying can still be false while the result of the
        // parse waits among the posted calls.
        do
            ProcessPostedCalls();
        while (Model->Applying());
    }

    Ref<TTextModule> Module = New<TTextModule>(std::string(Unit1));
    Ref<TPasExplorerModel> Model = New<TPasExplorerModel>();
};

TEST_F(PasExplorer, ShowsTheUnitsMembersInFolders) {
    // Both uses clauses end in one folder, the interface's unit first. "Classes" stands here
    // twice, as the folder of classes and as a used unit; a path that begins with "Classes" means
    // the folder, because the unit lies one level deeper.
    EXPECT_THAT(Tree(*Model),
                ElementsAre("Classes", "  TBase", "  TForm1(TBase)", "    Fields", "      FCount: Integer",
                            "    Properties", "      Count: Integer", "    Methods", "      AClick(Sender: TObject)",
                            "Variables/Constants", "  Form1: TForm1", "Uses", "  Classes", "  SysUtils"));
    // The class folder starts expanded, as the options have it; the members' folders do not.
    EXPECT_TRUE(Find(*Model, {"Classes"})->GetExpanded());
    EXPECT_FALSE(Find(*Model, {"Classes", "TForm1(TBase)", "Fields"})->GetExpanded());
}

TEST_F(PasExplorer, AMethodWithoutABodyIsMarkedIncompleteWhileTheOptionsSaySo) {
    Module->Text = ReplaceStr(Module->Text, "procedure AClick(Sender: TObject);",
                              "procedure AClick(Sender: TObject);\n    procedure Missing;");
    Reparse();
    // A caption that is not found fails the test here and then counts as complete, so the checks
    // for false cannot pass unnoticed on a node that is missing.
    const auto incomplete = [&](std::string_view caption) {
        const auto node = Supports<INode>(Find(*Model, {"Classes", "TForm1(TBase)", "Methods", caption}));
        auto* method = node ? dynamic_cast<TSymbolNode*>(node->GetNode()) : nullptr;
        EXPECT_TRUE(method) << caption;
        return method && method->GetIncomplete(method->Symbol());
    };
    EXPECT_TRUE(incomplete("Missing"));
    EXPECT_FALSE(incomplete("AClick(Sender: TObject)"));

    ModExplorerOpts->HighlightIncomplete.Set(false);
    // The text is the same and Missing still has no body; only the option differs, and a rebuild
    // without a parse is enough to take it in.
    Model->Rebuild();
    EXPECT_FALSE(incomplete("Missing"));
}

TEST_F(PasExplorer, DoubleClickMovesTheCaretToTheMember) {
    const auto method = Find(*Model, {"Classes", "TForm1(TBase)", "Methods", "AClick(Sender: TObject)"});
    ASSERT_TRUE(method);
    EXPECT_TRUE(Model->ContextDefaultNodeAction(method, static_cast<unsigned>(TOTAKeyState::LeftButton)));
    // Into the body of the implementation.
    ASSERT_TRUE(Module->ShownPos);
    // The two blanks at the front show that the position is the start of the body's first line and
    // not that of the statement.
    EXPECT_EQ(Module->Text.substr(*Module->ShownPos, 10), "  Inc(FCou");

    EXPECT_TRUE(Model->ContextDefaultNodeAction(Find(*Model, {"Variables/Constants", "Form1: TForm1"}), 0));
    EXPECT_EQ(Module->Text.substr(*Module->ShownPos, 5), "Form1");
    // A folder has no place of its own.
    Module->ShownPos.reset();
    EXPECT_FALSE(Model->ContextDefaultNodeAction(Find(*Model, {"Uses"}), 0));
}

TEST_F(PasExplorer, ANewFieldAppearsAndExpandedFoldersStayOpen) {
    // Both nodes are held across the parse. The comparisons below are of the nodes themselves and
    // not of their captions: a parse has to keep the nodes it can match again, or the expanded and
    // selected states would be lost with them.
    const auto fields = Find(*Model, {"Classes", "TForm1(TBase)", "Fields"});
    const auto count = Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FCount: Integer"});
    fields->SetExpanded(true);
    count->SetSelected(true);

    Module->Text = ReplaceStr(Module->Text, "    FCount: Integer;\n", "    FCount: Integer;\n    FName: string;\n");
    Reparse();

    EXPECT_EQ(Find(*Model, {"Classes", "TForm1(TBase)", "Fields"}), fields);
    EXPECT_TRUE(fields->GetExpanded());
    EXPECT_EQ(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FCount: Integer"}), count);
    EXPECT_TRUE(count->GetSelected());
    ASSERT_TRUE(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FName: string"}));

    // Deleting the class's body leaves its folders empty, not the tree broken.
    Module->Text = ReplaceStr(Module->Text, "    FName: string;\n", "");
    Reparse();
    EXPECT_FALSE(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FName: string"}));
}

TEST_F(PasExplorer, OnlyAParseThatChangesWhatShowsIsAnnounced) {
    int announced = 0;
    Model->OnApplied.Add(nullptr, [&] { ++announced; });
    // The edits add up, so their order matters: the last row looks for the clause that the fifth
    // has made. A row with an empty From leaves the text alone and only parses it again.
    const struct {
        std::string_view From, To;
        int Announced;
    } edits[] = {
        {"", "", 0},                                              // the same text again
        {"  Inc(FCount);", "  Inc(FCount, 2);", 0},               // inside a body
        {"    FCount: Integer;", "    FCount: Int64;", 1},        // a field's type
        {"TForm1 = class(TBase)", "TForm1 = class(TObject)", 1},  // an ancestor
        {"uses Classes;", "uses SysUtils, Classes;", 1},          // a used unit moves up
        {"uses SysUtils, Classes;\n", "", 1},                     // a clause gone
    };
    for (const auto& [from, to, expected] : edits) {
        if (!from.empty())
            Module->Text = ReplaceStr(Module->Text, from, to);
        // Counting starts afresh for each edit, so two announcements for one parse fail just as
        // none would.
        announced = 0;
        Reparse();
        EXPECT_EQ(announced, expected) << from;
    }
    // Under source order, two members that change places change how their folder shows.
    Module->Text = ReplaceStr(Module->Text, "  private\n    FCount: Int64;\n    procedure AClick(Sender: TObject);\n",
                              "  private\n    procedure AClick(Sender: TObject);\n    FCount: Int64;\n");
    announced = 0;
    Reparse();
    EXPECT_EQ(announced, 0) << "they stand in different folders";
}

/// The unit symbol that a parse of the text gives.
std::shared_ptr<TUnitSymbol> Parsed(std::string_view text) {
    // This model serves only to get the text parsed and goes when the function returns. The shared
    // pointer keeps the unit alive, so a test can hand it to another model whenever it likes.
    auto model = New<TPasExplorerModel>();
    model->SetSource(New<TTextModule>(std::string(text)));
    {
        const TParseLock lock;
        model->Parse();
    }
    ProcessPostedCalls();
    return model->Unit();
}

TEST_F(PasExplorer, AParseIsAppliedInSlicesAndAnnouncedOnceWhole) {
    const auto fields = Find(*Model, {"Classes", "TForm1(TBase)", "Fields"});
    const auto count = Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FCount: Integer"});
    fields->SetExpanded(true);
    count->SetSelected(true);
    // The inserted text closes TForm1 after FName and opens TOther, so the lines that follow in
    // the source, AClick and Count, now belong to TOther. The parse thus adds a field and a class
    // and also takes the Methods and Properties folders from TForm1.
    const std::string added =
        ReplaceStr(std::string(Unit1), "    FCount: Integer;\n",
                   "    FCount: Integer;\n    FName: string;\n  end;\n  TOther = class\n    FOn: Boolean;\n");
    const std::string renamed = ReplaceStr(added, "FName: string", "FPath: string");
    const auto first = Parsed(added), second = Parsed(renamed);
    int announced = 0;
    Model->OnApplied.Add(nullptr, [&] { ++announced; });

    // A slice of no time does one node's children a turn; the views hear nothing meanwhile.
    const auto before = Tree(*Model);
    Model->ApplyParseInSlices(first, {});
    ASSERT_TRUE(Model->Applying());
    EXPECT_EQ(announced, 0);
    // A newer parse halfway takes over what is left.
    Model->ApplyParseInSlices(second, {});
    EXPECT_EQ(announced, 0);
    int turns = 0;
    // The limit keeps a model that never finishes from hanging the test; the check of Applying
    // after the loop then fails.
    for (; Model->Applying() && turns < 100; ++turns)
        ProcessPostedCalls();
    EXPECT_GT(turns, 1);
    EXPECT_FALSE(Model->Applying());
    EXPECT_EQ(announced, 1);

    // A fresh model that takes the same parse in one piece is the measure for the sliced result.
    // The comparison with before makes sure that the slices changed the tree at all.
    auto whole = New<TPasExplorerModel>();
    whole->ApplyParse(second);
    EXPECT_EQ(Tree(*Model), Tree(*whole));
    EXPECT_NE(Tree(*Model), before);
    EXPECT_EQ(Find(*Model, {"Classes", "TForm1(TBase)", "Fields"}), fields);
    EXPECT_TRUE(fields->GetExpanded());
    EXPECT_EQ(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FCount: Integer"}), count);
    EXPECT_TRUE(count->GetSelected());
    EXPECT_TRUE(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FPath: string"}));
    EXPECT_FALSE(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FName: string"}));
}

/// A unit of so many classes, TC<first> onwards, each with a field.
std::string UnitOfClasses(int count, int first = 0) {
    // With a count of 600 and a first of 300 the unit declares TC300 to TC899. Next to the unit of
    // TC0 to TC599 that keeps 300 classes, TC300 to TC599, drops 300 and adds 300, so a parse has
    // nodes to match, to remove and to make.
    std::string types;
    for (int i = first; i < first + count; ++i)
        types += Format("  TC%d = class\n    FValue: Integer;\n  end;\n", i);
    return "unit Big;\ninterface\ntype\n" + types + "implementation\nend.\n";
}

std::vector<std::string> ClassNames(int count, int first = 0) {
    std::vector<std::string> names;
    for (int i = first; i < first + count; ++i)
        names.push_back(Format("TC%d", i));
    return names;
}

/// The tree of such a unit, its classes in the order given.
std::vector<std::string> TreeOfClasses(const std::vector<std::string>& names) {
    // One heading and then three lines a class, so 600 classes give 1,801 lines.
    std::vector<std::string> lines{"Classes"};
    for (const auto& name : names)
        lines.insert(lines.end(), {"  " + name, "    Fields", "      FValue: Integer"});
    return lines;
}

/// Looks at the tree as a view may between two slices: how many classes the folder shows, each of which must stand
/// for a symbol with its members whole.
int ShownClasses(TPasExplorerModel& model) {
    // A missing folder counts as one with no classes, which is how the tree may look before the
    // first fill is done.
    const auto classes = Find(model, {"Classes"});
    const int count = classes ? classes->GetChildCount() : 0;
    for (int i = 0; i < count; ++i) {
        const auto node = Supports<INode>(classes->GetChild(i));
        auto* symbolNode = node ? dynamic_cast<TSymbolNode*>(node->GetNode()) : nullptr;
        // The expectation only reports; the condition after it ends the loop, since the lines
        // below read through the symbol.
        EXPECT_TRUE(symbolNode && symbolNode->Symbol()) << i;
        if (!symbolNode || !symbolNode->Symbol())
            break;
        std::vector<std::string> members;
        Walk(*classes->GetChild(i), 0, members);
        EXPECT_THAT(members, ElementsAre("Fields", "  FValue: Integer")) << symbolNode->Symbol()->GetIdent();
    }
    return count;
}

TEST_F(PasExplorer, ALargeUnitFillsInSlicesAndANewerParseDuringTheFillWins) {
    const auto first = Parsed(UnitOfClasses(600)), newer = Parsed(UnitOfClasses(600, 300));

    auto model = New<TPasExplorerModel>();
    model->ApplyParseInSlices(first, {});
    ASSERT_TRUE(model->Applying()) << "the first fill comes in slices";
    // A folder shows its children once they are all made: none of a fill halfway.
    EXPECT_EQ(ShownClasses(*model), 0);
    int turns = 0;
    for (; model->Applying() && turns < 5; ++turns)
        ProcessPostedCalls();
    // Either no class shows or all 600 do; a count such as 1 or 599 would mean that a view can see
    // a folder half filled.
    EXPECT_THAT(ShownClasses(*model), testing::AnyOf(0, 600));
    model->ApplyParseInSlices(newer, {});
    // The count of turns goes on from the first loop, which makes at most 5. More than 5 at the
    // end therefore proves that the newer parse needed turns of its own.
    for (; model->Applying() && turns < 1000; ++turns) {
        EXPECT_THAT(ShownClasses(*model), testing::AnyOf(0, 600));
        ProcessPostedCalls();
    }
    EXPECT_GT(turns, 5);
    EXPECT_FALSE(model->Applying());
    EXPECT_EQ(Tree(*model), TreeOfClasses(ClassNames(600, 300)));

    // A selected class keeps its node through a later parse of a large tree, which also comes in slices.
    const auto kept = Find(*model, {"Classes", "TC500"});
    ASSERT_TRUE(kept);
    kept->SetSelected(true);
    model->ApplyParseInSlices(first, {});
    EXPECT_TRUE(model->Applying());
    for (turns = 0; model->Applying() && turns < 1000; ++turns) {
        // This time the folder has children already, and it must go on showing a full 600 at each
        // turn until the new list takes the place of the old.
        EXPECT_EQ(ShownClasses(*model), 600);
        ProcessPostedCalls();
    }
    EXPECT_EQ(Find(*model, {"Classes", "TC500"}), kept);
    EXPECT_TRUE(kept->GetSelected());
    EXPECT_EQ(Tree(*model), TreeOfClasses(ClassNames(600)));
}

TEST_F(PasExplorer, RebuildFillsALargeTreeAndLetsGoOfTheOldOneInSlices) {
    // Applied in one piece, so the whole tree is there without a posted call.
    Model->ApplyParse(Parsed(UnitOfClasses(600)));
    auto names = ClassNames(600);
    ASSERT_EQ(Tree(*Model), TreeOfClasses(names));
    // A node of the old tree, as a row of a view may still hold it.
    const auto held = Supports<INode>(Find(*Model, {"Classes", "TC5"}));
    ASSERT_TRUE(held);
    // A bare pointer, so held stays in scope for as long as old is read. Its symbol turning null
    // is how the test sees that the model has let go of the node.
    auto* old = dynamic_cast<TSymbolNode*>(held->GetNode());
    Model->Rebuild({});
    EXPECT_TRUE(old->Symbol()) << "the old tree goes in slices, not in one piece";
    EXPECT_TRUE(Model->Applying());
    // Unlike a new parse over a filled tree, a rebuild takes the old classes out of view at once:
    // the folder shows none, although their nodes still stand for symbols.
    EXPECT_EQ(ShownClasses(*Model), 0);
    int turns = 0;
    for (; Model->Applying() && turns < 1000; ++turns) {
        // It stands for its symbol until it is let go of, and then for none.
        if (old->Symbol())
            EXPECT_EQ(old->GetString(), "TC5");
        ProcessPostedCalls();
    }
    EXPECT_GT(turns, 1);
    EXPECT_FALSE(old->Symbol());
    // The rebuilt tree has a new node for TC5; nothing of the old one is used again.
    EXPECT_NE(Supports<INode>(Find(*Model, {"Classes", "TC5"}))->GetNode(), old);
    EXPECT_EQ(Tree(*Model), TreeOfClasses(names));

    // In the other order too.
    ModExplorerOpts->Sorting.Set(static_cast<int>(TExplorerSorting::Alphabetical));
    Model->Rebuild({});
    while (Model->Applying())
        ProcessPostedCalls();
    // The names sort as text and not by number: TC0, TC1, TC10, TC100, TC101 and so on, with TC2
    // only after TC199.
    std::ranges::sort(names);
    EXPECT_EQ(Tree(*Model), TreeOfClasses(names));
}

TEST_F(PasExplorer, AGreatFolderSortedInSlicesKeepsItsChildrenLinkedInOrderUntilTheNewOnesTakeTheirPlace) {
    ModExplorerOpts->Sorting.Set(static_cast<int>(TExplorerSorting::Alphabetical));
    Model->ApplyParse(Parsed(UnitOfClasses(600)));
    Model->Rebuild({});
    while (Model->Applying())
        ProcessPostedCalls();
    // The folder's children as a view walks them, each to the next.
    const auto chain = [&] {
        // Goes by the links between siblings and not by index, so a link that is lost or out of
        // order shows as a wrong list. A missing or empty folder gives an empty list, which equals
        // neither of the two lists allowed below; the folder may therefore not be seen empty
        // during the slices.
        std::vector<std::string> names;
        const auto classes = Find(*Model, {"Classes"});
        if (!classes || classes->GetChildCount() == 0)
            return names;
        for (auto* node = Supports<INode>(classes->GetChild(0))->GetNode(); node; node = node->Next())
            names.push_back(dynamic_cast<TSymbolNode&>(*node).GetString());
        return names;
    };
    auto names = ClassNames(600);
    std::ranges::sort(names);
    ASSERT_EQ(chain(), names);
    // Half kept, half new, each new one sorted in between: the views see the old children or the new, in order.
    auto newer = ClassNames(600, 300);
    std::ranges::sort(newer);
    // The old list begins with TC0, TC1, TC10 and the new one with TC300, TC301, TC302, so a chain
    // that mixes the two matches neither.
    Model->ApplyParseInSlices(Parsed(UnitOfClasses(600, 300)), {});
    int turns = 0;
    for (; Model->Applying() && turns < 1000; ++turns) {
        const auto now = chain();
        ASSERT_TRUE(now == names || now == newer) << "turn " << turns << ": " << testing::PrintToString(now);
        ProcessPostedCalls();
    }
    EXPECT_GT(turns, 1);
    names = newer;
    EXPECT_EQ(chain(), names);
    EXPECT_EQ(Tree(*Model), TreeOfClasses(names));
}

TEST_F(PasExplorer, AClosedUnitsTreeGoesInSlicesAndANodeStillHeldNeverOutlivesItsSymbol) {
    auto model = New<TPasExplorerModel>();
    model->ApplyParse(Parsed(UnitOfClasses(600)));
    const auto held = Supports<INode>(Find(*model, {"Classes", "TC5"}));
    ASSERT_TRUE(held);
    auto* node = dynamic_cast<TSymbolNode*>(held->GetNode());
    // Weak, so that the test does not itself keep the unit alive and the check in the loop tells
    // whether the tree's remains still do.
    const std::weak_ptr<TUnitSymbol> unit = model->Unit();
    // Lets go of the test's only reference to the model. What is left of the tree is then taken
    // down by posted calls, with no model to ask for Applying, so the loop watches the node's
    // symbol instead.
    model = nullptr;
    int turns = 0;
    for (; node->Symbol() && turns < 1000; ++turns) {
        EXPECT_FALSE(unit.expired()) << "the unit lives while a node points into it";
        EXPECT_EQ(node->GetString(), "TC5");
        ProcessPostedCalls();
    }
    // At least one turn means that the symbol was still there right after the model was let go.
    EXPECT_GT(turns, 0);
    EXPECT_FALSE(node->Symbol());
}

TEST_F(PasExplorer, RenamingAFieldChangesTheSourceAndItsPropertysAccessors) {
    const auto count = Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FCount: Integer"});
    auto editable = Supports<IOTAEditableStructureNode>(count);
    ASSERT_TRUE(editable && editable->GetCanEdit());
    // The text to edit is the bare name, without the type that the caption shows after it.
    EXPECT_EQ(editable->GetEditCaption(), "FCount");
    // This writes to the module's text at once, in the declaration and in the property's read and
    // write clauses. The tree is looked up under the new caption only after the next parse.
    editable->SetValue("FTotal");
    EXPECT_THAT(Module->Text, testing::HasSubstr("    FTotal: Integer;"));
    EXPECT_THAT(Module->Text, testing::HasSubstr("property Count: Integer read FTotal write FTotal;"));
    // The body is not the updater's to change.
    EXPECT_THAT(Module->Text, testing::HasSubstr("Inc(FCount);"));

    Reparse();
    EXPECT_TRUE(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FTotal: Integer"}));

    // A name that Pascal refuses leaves the source as it was.
    const std::string before = Module->Text;
    auto total =
        Supports<IOTAEditableStructureNode>(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FTotal: Integer"}));
    // A Pascal identifier cannot begin with a digit. The exception has to come before anything is
    // written, as the comparison with the saved text shows.
    EXPECT_THROW(total->SetValue("1st"), Exception);
    EXPECT_EQ(Module->Text, before);
}

TEST_F(PasExplorer, NewItemAddsAPublicMember) {
    const auto form = Find(*Model, {"Classes", "TForm1(TBase)"});
    // The location says where a new item would go: a class can take a member, the Uses folder
    // cannot.
    auto location = Supports<INode>(form)->GetNode()->Location();
    ASSERT_TRUE(Model->CanNewItem(location));
    EXPECT_FALSE(Model->CanNewItem(Supports<INode>(Find(*Model, {"Uses"}))->GetNode()->Location()));
    auto item = Supports<IOTAEditableStructureNode>(Model->NewItem(location));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetEditCaption(), "<item>");
    // The placeholder takes a whole declaration and not just a name. "FExtra: Boolean" has no
    // keyword such as procedure, so after the parse it stands among the fields.
    item->SetValue("FExtra: Boolean");
    Reparse();
    EXPECT_TRUE(Find(*Model, {"Classes", "TForm1(TBase)", "Fields", "FExtra: Boolean"}));
    EXPECT_FALSE(Find(*Model, {"Classes", "TForm1(TBase)", ""})) << "the placeholder goes with the next parse";
}

TEST_F(PasExplorer, FollowsTheOptions) {
    auto& options = *ModExplorerOpts;
    // The options are all set before one rebuild reads them. Grouped by visibility, AClick and
    // FCount share the Private folder, in order of name although FCount is declared first, and
    // Count stands in Public. Without declaration syntax the captions are bare names: TForm1, not
    // TForm1(TBase).
    options.Grouping.Set(static_cast<int>(TExplorerGrouping::Visibility));
    options.Sorting.Set(static_cast<int>(TExplorerSorting::Alphabetical));
    options.DeclarationSyntax.Set(false);
    options.FindCategory("Uses")->Visible->Set(false);
    options.FindCategory("Private")->Visible->Set(true);
    Model->Rebuild();
    EXPECT_THAT(Tree(*Model),
                ElementsAre("Classes", "  TBase", "  TForm1", "    Private", "      AClick", "      FCount",
                            "    Public", "      Count", "Variables/Constants", "  Form1"));

    // Without groups the members stand right below their class in one list by name, so the public
    // Count comes between the private AClick and FCount. The folders outside the classes stay.
    options.Grouping.Set(static_cast<int>(TExplorerGrouping::None));
    Model->Rebuild();
    EXPECT_THAT(Tree(*Model), ElementsAre("Classes", "  TBase", "  TForm1", "    AClick", "    Count", "    FCount",
                                          "Variables/Constants", "  Form1"));
}

TEST_F(PasExplorer, NavigateSwitchesBetweenDeclarationAndImplementation) {
    const auto at = [&](std::string_view text) { return static_cast<int>(Module->Text.find(text)); };
    const int declaration = at("procedure AClick");
    // "procedure " is 10 characters long, so the name starts at declaration + 10, and + 12 is a
    // place inside AClick.
    const auto toBody = Model->Navigate(*Module, declaration + 12);
    EXPECT_EQ(Module->Text.substr(toBody.Caret, 5), "  Inc");
    EXPECT_EQ(toBody.Top, at("procedure TForm1.AClick"));
    // From within the body the way leads back to the first letter of the declared name, at
    // declaration + 10.
    const auto back = Model->Navigate(*Module, at("Inc(FCount)"));
    EXPECT_EQ(back.Caret, declaration + 10);
    EXPECT_EQ(back.Top, 0);
    // The uses clause belongs to no method, and the answer is then a caret of 0.
    EXPECT_EQ(Model->Navigate(*Module, at("uses Classes")).Caret, 0);
}

TEST_F(PasExplorer, CompleteClassWritesTheAccessorsAndPutsTheCaretInTheFirstNewBody) {
    // With the property left as written, its setter is still declared and implemented.
    ModExplorerOpts->FinishProperties.Set(false);
    Module->Text = ReplaceStr(Module->Text, "write FCount;", "write FCount;\n    property Size: Integer;");
    // Searches the text as it is at the time of the call, so the same lambda gives right places
    // before and after the class is completed. Text that is not found gives -1, which the checks
    // below rely on.
    const auto at = [&](std::string_view text) { return static_cast<int>(Module->Text.find(text)); };
    const auto caret = Model->CompleteClass(*Module, at("property Size"));
    // The setter's declaration joins the private section, right behind AClick, the last one there.
    EXPECT_NE(at("    procedure AClick(Sender: TObject);\n    procedure SetSize(const Value: Integer);\n"), -1)
        << Module->Text;
    EXPECT_NE(at("property Size: Integer;"), -1);
    // The new body assigns to FSize with a blank before the colon, so this search could only find
    // a declaration of the field, and none is written.
    EXPECT_EQ(at("FSize:"), -1);
    EXPECT_EQ(caret.Top, at("procedure TForm1.SetSize"));
    EXPECT_EQ(Module->Text.substr(caret.Caret, 16), "  FSize := Value");
    EXPECT_EQ(Model->CompleteClass(*Module, at("uses Classes")).Caret, 0) << "outside a class";
}

/// The class structure view, as far as the class explorer uses it.
class TClassView : public IQuorvelIDEServices, public IOTAClassStructureView {
public:
    // One object is both the services and the view: asked for a service, it looks among its own
    // interfaces.
    Ref<TObject> GetService(TInterfaceId service) override { return QueryInterface(this, service); }

    void BeginUpdate() override { ++Updates; }
    void EndUpdate() override {}
    Ref<IOTAStructureContext> GetStructureContext() override { return Context; }
    std::string GetStructureType() override { return {}; }
    void SetStructureContext(const Ref<IOTAStructureContext>& context) override { Context = context; }
    void StructureChanged(bool) override { ++Refreshes; }
    void NodeSelected(const Ref<IOTAStructureNode>&) override {}
    void NodeFocused(const Ref<IOTAStructureNode>&) override {}
    void NodeEdited(const Ref<IOTAStructureNode>&) override {}
    int AddNotifier(const Ref<IOTAClassStructureNotifier>&) override { return 0; }
    void RemoveNotifier(int) override {}
    void NodeChanged(const Ref<IOTAStructureNode>&, const Ref<IOTAStructureNode>&, TOTANodeChange) override {}
    void ClearSelection() override {}
    void FocusNode(const Ref<IOTAStructureNode>&) override {}
    Ref<IOTAStructureNode> GetFirstSelected() override { return {}; }
    Ref<IOTAStructureNode> GetNextSelected(const Ref<IOTAStructureNode>&) override { return {}; }
    int GetSelectedCount() override { return 0; }
    Ref<IOTAStructureNode> GetFirstSelectedDetail() override { return {}; }
    Ref<IOTAStructureNode> GetNextSelectedDetail() override { return {}; }
    int GetSelectedDetailCount() override { return 0; }
    bool EditNode(const Ref<IOTAStructureNode>&, bool) override { return false; }
    void SelectNode(const Ref<IOTAStructureNode>&) override {}
    // Numbers run from 20, so the first icon added gets 20 and a button that never received its
    // image, still at 0, would be told apart.
    int AddIconImage(const QIcon&, TOTAClassViewImages) override { return Images++; }
    bool GetVisible() override { return true; }

    Ref<IOTAStructureContext> Context;
    int Updates = 0, Refreshes = 0, Images = 20;
};

std::vector<std::string> ClassTree(TPasClassExplorer& context) {
    std::vector<std::string> lines;
    // The roots are classes themselves and are listed too, unlike in Tree, so the walk below them
    // starts at depth 1.
    for (const auto& root : context.Roots()) {
        lines.push_back(root->GetCaption());
        Walk(*root, 1, lines);
    }
    return lines;
}

TEST_F(PasExplorer, ClassStructureListsClassesAndTheirMembers) {
    auto view = New<TClassView>();
    // Services and parser thread are there before the controller is made and go only after the
    // inner block has released it.
    QuorvelIDEServices = view;
    InitParserThread();
    {
        auto controller = New<TPasExplorerController>();
        Module->Text =
            ReplaceStr(Module->Text, "  TBase = class\n  end;\n",
                       "  TBase = class\n  end;\n  TOuter = class\n  type\n    TInner = class\n    end;\n  end;\n");
        auto editor = New<TSourceEditor>(Module);
        auto model = Supports<TPasExplorerModel>(controller->ModuleChanged(editor));
        {
            const TParseLock lock;
            TModuleExplorer::ParseAll();
        }
        ProcessPostedCalls();
        ProcessPostedCalls();  // The class tree is made once the units that came together have applied.

        // The first parse gives the class view its context.
        auto& classes = controller->ClassExplorer();
        ASSERT_EQ(view->Context, &classes);
        EXPECT_EQ(classes.GetButtonImageIndex(0), 20);
        // At the start a class has its ancestor below it: TForm1 is a root and TBase its child. A
        // nested class goes by its full name and is a root here, since it shares no ancestry with
        // TOuter.
        EXPECT_THAT(ClassTree(classes), ElementsAre("TForm1", "  TBase", "TOuter", "TOuter.TInner"));
        const auto* form = classes.Roots()[0].Get();
        std::vector<std::string> members;
        // The members come as one list without folders, ordered by name and not by section, so
        // FCount, declared first, is last.
        for (int i = 0; i < const_cast<TPasClassViewNode*>(form)->GetMemberCount(); ++i)
            members.push_back(const_cast<TPasClassViewNode*>(form)->GetMember(i)->GetCaption());
        EXPECT_THAT(members, ElementsAre("AClick(Sender: TObject)", "Count: Integer", "FCount: Integer"));

        // "Base to Derived" makes the base classes the roots, and is the button that is now disabled.
        classes.Invoke(1);
        EXPECT_THAT(ClassTree(classes), ElementsAre("TBase", "  TForm1", "TOuter", "TOuter.TInner"));
        EXPECT_FALSE(classes.GetButtonEnabled(1));
        EXPECT_TRUE(classes.GetButtonEnabled(0));
        // The click on the button is the first thing to open an update of the view; making the
        // tree at the start opened none.
        EXPECT_EQ(view->Updates, 1);

        // The third button arranges classes by where they are declared: TInner moves below TOuter,
        // while TBase and TForm1 stand side by side because ancestry plays no part.
        classes.Invoke(2);
        EXPECT_THAT(ClassTree(classes), ElementsAre("TBase", "TForm1", "TOuter", "  TOuter.TInner"));

        // Double-clicking a class shows its declaration.
        EXPECT_TRUE(classes.ContextDefaultNodeAction(classes.Roots()[1], 0));
        EXPECT_EQ(Module->Text.substr(*Module->ShownPos, 6), "TForm1");
        EXPECT_TRUE(Supports<IClassExplorerController>(controller));
    }
    DoneParserThread();
    QuorvelIDEServices = nullptr;
}

/// Ancestors that go round in a circle, or a class that names itself, show each class once on each path.
TEST_F(PasExplorer, ClassStructureShowsACircleOfAncestorsOnce) {
    auto view = New<TClassView>();
    QuorvelIDEServices = view;
    InitParserThread();
    {
        auto controller = New<TPasExplorerController>();
        // TA and TB descend from each other, TE descends from TA without being part of the circle,
        // and TSelf names itself as its ancestor.
        Module->Text = ReplaceStr(Module->Text, "  TBase = class\n  end;\n",
                                  "  TBase = class\n  end;\n  TA = class(TB)\n  end;\n  TB = class(TA)\n  end;\n"
                                  "  TE = class(TA)\n  end;\n  TSelf = class(TSelf)\n  end;\n");
        controller->ModuleChanged(New<TSourceEditor>(Module));
        {
            const TParseLock lock;
            TModuleExplorer::ParseAll();
        }
        ProcessPostedCalls();
        ProcessPostedCalls();
        auto& classes = controller->ClassExplorer();
        // From TE the path goes to TA and TB and stops there, because TA is already on it. TA and
        // TB are no roots, as other classes descend from them; TSelf is one, with nothing below
        // it, since only it descends from itself.
        EXPECT_THAT(ClassTree(classes), ElementsAre("TE", "  TA", "    TB", "TForm1", "  TBase", "TSelf"));
        classes.Invoke(1);
        // With base classes as roots, neither TA nor TB qualifies, as each has the other for an
        // ancestor. TE could only hang below TA, so it does not show either.
        EXPECT_THAT(ClassTree(classes), ElementsAre("TBase", "  TForm1", "TSelf"));
    }
    DoneParserThread();
    QuorvelIDEServices = nullptr;
}

}  // namespace
