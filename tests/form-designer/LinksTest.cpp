/*
 * Checks references from a component of one form to a component of another, and what happens while
 * the other form is not open. The fixture installs a set of answers, so that opening a form with a
 * dangling link asks the test and not a user. A link that stays unanswered is remembered by the
 * form's name and set once that form opens, while an answer can drop it or point it at another
 * form. The tests follow a link through the property's value, the list of linked roots and the
 * written text.
 */
#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// FocusControl names a component that this text does not hold, so opening it alone leaves a link
// to be settled.
constexpr char Form1[] = R"(object Form1: TForm1
  object Label1: TLabel
    Caption = '&Name'
    FocusControl = Form2.Edit1
  end
end
)";

constexpr char Form2[] = R"(object Form2: TForm2
  object Edit1: TEdit
  end
end
)";

/// Answers the question about links to a form that is not open, and remembers what it was asked.
struct TLinkQuestions : IFormReadQuestions {
    TReadErrorAnswer FormReadError(std::string_view, std::string_view) override { return TReadErrorAnswer::Ignore; }
    std::optional<std::string> RedirectLinks(const Ref<IDesigner>& designer, std::string_view missing,
                                             const TStrings& names) override {
        // A question is kept as, for example, "Form1>Form2:Edit1": the asking form, the missing
        // form, then the missing components.
        Asked.push_back(Concat({designer->GetRoot()->GetName(), ">", missing, ":", Join(names, ",")}));
        return Answer;
    }
    TRecovery FormInheritenceRecovery(std::string_view, std::string_view, std::string&, const TStrings&,
                                      bool) override {
        return TRecovery::Cancelled;
    }
    // Without a value, as at first, the link is neither dropped nor redirected and waits for its
    // form.
    std::optional<std::string> Answer;
    TStrings Asked;
};

class LinksTest : public DesignerTest {
protected:
    void SetUp() override {
        DesignerTest::SetUp();
        // Installed after the fixture is set up and taken out before it is torn down, so the
        // answers are in place only while the fixture stands.
        SetFormReadQuestions(Questions);
    }
    void TearDown() override {
        SetFormReadQuestions(nullptr);
        DesignerTest::TearDown();
    }
    Ref<TLinkQuestions> Questions = New<TLinkQuestions>();
};

TEST_F(LinksTest, AReferenceToAFormOpenedLaterIsSetWhenItOpens) {
    const auto first = Open(Form1, "Unit1.sfm");
    const auto label = first->GetDesigner()->FindComponent("Label1");
    EXPECT_THAT(Questions->Asked, ElementsAre("Form1>Form2:Edit1"));
    EXPECT_EQ(label->GetPropValue("FocusControl"), "");
    // The form still counts as linked although the reference is not set yet.
    EXPECT_THAT(first->GetLinkedRoots(), ElementsAre("Form2"));

    // The other form was renamed before it opened: the links follow.
    first->RootRenamed("Form2", "Form4");
    EXPECT_THAT(first->GetLinkedRoots(), ElementsAre("Form4"));
    // Named back, because the text opened next calls itself Form2, and a waiting link is matched
    // by name.
    first->RootRenamed("Form4", "Form2");
    const auto second = Open(Form2, "Unit2.sfm");
    EXPECT_EQ(label->GetPropValue("FocusControl"), "Form2.Edit1");
    // Names of forms compare without regard to case, and a link runs one way: Form2 knows of none
    // to Form1.
    EXPECT_TRUE(first->IsLinkedTo("form2"));
    EXPECT_FALSE(second->IsLinkedTo("Form1"));
    EXPECT_THAT(first->GetStream(true), HasSubstr("FocusControl = Form2.Edit1"));
    // A dotted name reaches into the other form and gives that form's very component, not a copy.
    EXPECT_EQ(first->GetDesigner()->FindComponent("Form2.Edit1").Get(),
              second->GetDesigner()->FindComponent("Edit1").Get());
    // What a reference may point at: the form's own controls first, then the other form's.
    const auto controls = first->GetDesigner()->GetComponentsOfClass("TWinControl");
    // Two controls of Form1 are followed by two of Form2, the last of them Edit1.
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0]->GetName(), "Form1");
    EXPECT_EQ(controls[1]->GetName(), "Label1");
    EXPECT_EQ(controls[3]->GetDesigner()->GetRoot()->GetName(), "Form2");
    EXPECT_EQ(controls[3]->GetName(), "Edit1");

    // Set by hand to a component of the other form, and dropped.
    label->SetPropValue("FocusControl", "");
    Module->Calls.clear();
    label->SetPropValue("FocusControl", "Form2.Edit1");
    EXPECT_EQ(label->GetPropValue("FocusControl"), "Form2.Edit1");
    // The unit is to use the other form's.
    EXPECT_THAT(Module->Calls, ElementsAre("ImportRoot Form2"));
    label->SetPropValue("FocusControl", "Label1");
    label->SetPropValue("Caption", "Form2.Edit1");
    // Still the single import from before: neither a reference within the form nor a caption that
    // merely reads like a reference asks for another one.
    EXPECT_THAT(Module->Calls, ElementsAre("ImportRoot Form2"));
    label->SetPropValue("FocusControl", "Form2.Edit1");
    // Dropping the links clears the property itself along with the record of linked roots.
    first->RemoveLinksTo("Form2");
    EXPECT_EQ(label->GetPropValue("FocusControl"), "");
    EXPECT_TRUE(first->GetLinkedRoots().empty());
}

TEST_F(LinksTest, LinksToAMissingFormCanBeDroppedOrPointedAtAnother) {
    Questions->Answer = "";
    const auto dropped = Open(Form1, "Unit1.sfm");
    EXPECT_TRUE(dropped->GetLinkedRoots().empty());
    // Dropping a link changes what the form would write, so it counts as modified right after
    // opening.
    EXPECT_TRUE(dropped->GetModified());
    dropped->Close();

    // Form2's text under another name, opened first so that the redirected link finds its
    // component at once.
    const auto third = Open(ReplaceStr(Form2, "Form2", "Form3"), "Unit3.sfm");
    Questions->Answer = "Form3";
    const auto redirected = Open(Form1, "Unit1.sfm");
    // Only the form's part of the reference is exchanged: Form2.Edit1 becomes Form3.Edit1.
    EXPECT_EQ(redirected->GetDesigner()->FindComponent("Label1")->GetPropValue("FocusControl"), "Form3.Edit1");
}

}  // namespace
}  // namespace designer
