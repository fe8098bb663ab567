/*
 * Checks a form that descends from another open form: what it writes, how it takes up changes of
 * its ancestor, and what becomes of its changes to a component that the ancestor no longer has.
 * Apart from the last test, the tests open BaseForm first, since a descendant can be created only
 * over an ancestor that is open. A creator then names the new form and its ancestor class, and the
 * designers of both forms are driven side by side. Changes of the ancestor are passed on by
 * handing its stream to AncestorChanged, after which the descendant's live values or its written
 * text are compared with what is expected.
 */
#include "base/forms/FormStreams.h"
#include "form-designer/FormText.h"
#include "plugin-api/Creators.h"
#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The values matter to the tests: 'OK' is what a reverted caption returns to, and Top = 8 is what
// the descendant's text must leave out.
constexpr char BaseForm[] = R"(object BaseForm: TBaseForm
  Caption = 'Base'
  object OkButton: TButton
    Left = 8
    Top = 8
    Caption = 'OK'
  end
end
)";

// Answers for a new form what a file would otherwise tell. The form is given by its own name and
// the ancestor by its class name: "Form2" and "TBaseForm" make a root whose design class is
// TForm2.
struct TFormCreator : IOTAModuleCreator {
    TFormCreator(std::string form, std::string ancestor) : Form(std::move(form)), Ancestor(std::move(ancestor)) {}
    std::string GetFormName() override { return Form; }
    std::string GetAncestorName() override { return Ancestor; }
    std::string Form, Ancestor;
};

class InheritanceTest : public DesignerTest {
protected:
    // Makes a new form and does not read one: the path is where a later Save writes, and the first
    // test loads that same path again. It throws when no open form has the class TBaseForm.
    Ref<IRoot> Descendant() {
        return Designers()->Find("sfm")->CreateRoot(Module, Temporary / "Unit2.sfm",
                                                     New<TFormCreator>("Form2", "TBaseForm"));
    }
};

TEST_F(InheritanceTest, ADescendantIsWrittenAsWhatDiffersAndFollowsItsAncestor) {
    const auto base = Open(BaseForm, "Base.sfm");
    const auto root = Descendant();
    const auto designer = root->GetDesigner();
    EXPECT_EQ(root->GetAncestorClassName(), "TBaseForm");
    EXPECT_EQ(root->GetDesignClassName(), "TForm2");
    // The root comes first, then what it inherited, although nothing was created on the descendant
    // itself.
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form2", "OkButton"));
    const auto ok = designer->FindComponent("OkButton");
    EXPECT_TRUE(ok->GetInherited());
    EXPECT_EQ(ok->GetPropValue("Caption"), "OK");

    // What comes from the ancestor can be changed, not renamed or deleted.
    ok->SetPropValue("Caption", "Fine");
    designer->Modified();
    // The name ties the descendant's changes to the ancestor's component. The recovery test below
    // shows what happens when that tie is lost.
    EXPECT_THROW(ok->SetPropValue("Name", "Other"), Exception);
    designer->SelectComponent(ok);
    // Deleting is refused twice over: the edit state does not offer it, and calling the action all
    // the same throws.
    EXPECT_FALSE(designer->GetEditState().Has(TEditAbility::CanDelete));
    EXPECT_THROW(designer->EditAction(TEditAction::Delete), Exception);
    // A component of the descendant's own, needed further down to check the order of components
    // and that nothing of it can be reverted. Its name, Edit1, is made from its class TEdit.
    designer->CreateComponent("TEdit", nullptr, std::nullopt);
    EXPECT_FALSE(designer->FindComponent("Edit1")->GetInherited());

    const std::string text = root->GetStream(true);
    // The word "inherited" in place of "object" marks an entry that is laid over the ancestor's.
    EXPECT_TRUE(text.starts_with("inherited Form2: TForm2")) << text;
    EXPECT_THAT(text, HasSubstr("inherited OkButton: TButton"));
    EXPECT_THAT(text, HasSubstr("Caption = 'Fine'"));
    EXPECT_THAT(text, Not(HasSubstr("Top = 8")));  // the ancestor's value is not repeated

    // The ancestor gains a control and moves its button: the descendant follows, and keeps its own caption.
    base->GetDesigner()->CreateComponent("TLabel", nullptr, TRect{50, 60, 40, 15});
    base->GetDesigner()->FindComponent("OkButton")->SetPropValue("Top", "30");
    base->GetDesigner()->Modified();
    root->AncestorChanged(base->GetStream(false));
    // Edit1 was created before Label1 and still stands after it: the ancestor's components come
    // first, then the form's own.
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form2", "OkButton", "Label1", "Edit1"));
    // The handle was taken before the ancestor changed and still serves: it shows the ancestor's
    // new Top beside the caption set here.
    EXPECT_EQ(ok->GetPropValue("Top"), "30");
    EXPECT_EQ(ok->GetPropValue("Caption"), "Fine");
    EXPECT_TRUE(designer->FindComponent("Label1")->GetInherited());

    // Revert to Inherited takes the ancestor's value back, and is offered only for a value of the form's own.
    EXPECT_TRUE(ok->CanRevert());
    EXPECT_TRUE(ok->CanRevertProperty("Caption"));
    // Top is 30 on both forms by now, so there is nothing to take back, though the value changed
    // since the descendant was made.
    EXPECT_FALSE(ok->CanRevertProperty("Top"));
    EXPECT_FALSE(ok->CanRevertProperty("Font"));
    ok->SetPropValue("Font.Size", "14");
    designer->Modified();
    // A property with parts counts as changed when one of its parts does: setting Font.Size makes
    // Font revertible as well, but not its sibling Font.Name.
    EXPECT_TRUE(ok->CanRevertProperty("Font"));
    EXPECT_TRUE(ok->CanRevertProperty("Font.Size"));
    EXPECT_FALSE(ok->CanRevertProperty("Font.Name"));
    ok->RevertToInherited("Caption");
    EXPECT_EQ(ok->GetPropValue("Caption"), "OK");
    EXPECT_FALSE(ok->CanRevertProperty("Caption"));
    EXPECT_FALSE(designer->GetRootComponent()->CanRevertProperty("Caption"));
    // Edit1 has no counterpart in the ancestor, so there is no value to return to: the question is
    // answered with no, and the call throws.
    EXPECT_FALSE(designer->FindComponent("Edit1")->CanRevert());
    EXPECT_THROW(designer->FindComponent("Edit1")->RevertToInherited("Caption"), Exception);

    // Saved and read again over the ancestor, it is the same form.
    root->Save();
    root->Close();
    // LoadRoot is given no creator that could name the ancestor, so the module is set to name it
    // before the file is read. The base form is still open at this point, as it has to be.
    Module->Ancestor = "TBaseForm";
    const auto again = Designers()->Find("sfm")->LoadRoot(Module, Temporary / "Unit2.sfm", "");
    EXPECT_THAT(Names(again->GetDesigner()->GetComponents()), ElementsAre("Form2", "OkButton", "Label1", "Edit1"));
    EXPECT_EQ(again->GetDesigner()->FindComponent("OkButton")->GetPropValue("Top"), "30");
}

/// Each component's properties, its parts' too, are held by the form file exactly where the text written of the root
/// holds them: on a descendant, what differs from the ancestor.
void ExpectStoredAsTheTextHolds(const Ref<IRoot>& root, std::string_view when) {
    const std::string text = root->GetStream(true);
    for (const auto& component : root->GetDesigner()->GetComponents()) {
        const TStrings written = WrittenProperties(text, component->GetName());
        for (const auto& property : component->GetProperties()) {
            // The answer is optional, and having none is a failure too. The assertion leaves this
            // function at once, so the dereference below is reached only with a value.
            const auto stored = component->IsPropertyStored(property.Name);
            ASSERT_TRUE(stored) << when;
            // The name stands in the component's heading and not among its properties, so it
            // counts as held. A line for a part holds the whole as well: "Font.Size" starts with
            // "Font.", which makes Font held. The added dot keeps a property from matching another
            // whose name merely begins alike.
            const bool held = property.Name == "Name" || std::ranges::any_of(written, [&](const std::string& line) {
                                  return line == property.Name || line.starts_with(property.Name + ".");
                              });
            EXPECT_EQ(*stored, held) << when << ": " << component->GetName() << "." << property.Name;
        }
    }
}

TEST_F(InheritanceTest, TheFormFileHoldsWhatTheTextWrittenOfTheRootHolds) {
    const auto base = Open(BaseForm, "Base.sfm");
    ExpectStoredAsTheTextHolds(base, "the ancestor");
    const auto root = Descendant();
    const auto designer = root->GetDesigner();
    ExpectStoredAsTheTextHolds(root, "a new descendant");
    const auto ok = designer->FindComponent("OkButton");
    // Comparing the optional with false also demands an answer, because an empty optional does not
    // equal false.
    EXPECT_EQ(ok->IsPropertyStored("Caption"), false);

    ok->SetPropValue("Caption", "Fine");
    ok->SetPropValue("Font.Size", "14");
    designer->CreateComponent("TEdit", nullptr, std::nullopt);
    designer->Modified();
    ExpectStoredAsTheTextHolds(root, "changed");
    EXPECT_EQ(ok->IsPropertyStored("Caption"), true);
    EXPECT_EQ(ok->IsPropertyStored("Font"), true);
    EXPECT_EQ(ok->IsPropertyStored("Font.Size"), true);
    EXPECT_EQ(ok->IsPropertyStored("Font.Name"), false);

    // Typing the ancestor's value has the effect of a revert: what counts is whether the value
    // differs, not whether it was set.
    ok->SetPropValue("Caption", "OK");
    designer->Modified();
    EXPECT_EQ(ok->IsPropertyStored("Caption"), false) << "the ancestor's value again";
}

// The descendant holds a changed caption for OkButton. Once the ancestor calls that button
// AcceptButton, the change has no target, and the reader asks what to do with it.
TEST_F(InheritanceTest, AComponentGoneFromTheAncestorIsAskedAbout) {
    struct TRecoveryAnswer : IFormReadQuestions {
        TReadErrorAnswer FormReadError(std::string_view message, std::string_view) override {
            Errors.emplace_back(message);
            return TReadErrorAnswer::Ignore;
        }
        std::optional<std::string> RedirectLinks(const Ref<IDesigner>&, std::string_view, const TStrings&) override {
            return std::nullopt;
        }
        // The component name goes both ways: it arrives as the name that was lost, and for Renamed
        // it must leave as the name that takes over the changes.
        TRecovery FormInheritenceRecovery(std::string_view form, std::string_view ancestor, std::string& component,
                                          const TStrings& candidates, bool) override {
            // Keeps one line for a question, such as "Form2 BaseForm OkButton AcceptButton": form,
            // ancestor, lost component and the candidates joined by commas.
            Asked.push_back(Concat({form, " ", ancestor, " ", component, " ", Join(candidates, ",")}));
            if (Answer == TRecovery::Renamed)
                component = "AcceptButton";
            return Answer;
        }
        TRecovery Answer = TRecovery::Cancelled;
        TStrings Asked, Errors;
    };
    const struct {
        IFormReadQuestions::TRecovery Answer;
        const char* Caption;  // of the button the changes went to, or empty
        bool Made;            // the descendant has an OkButton of its own
    } cases[] = {
        {IFormReadQuestions::TRecovery::Renamed, "Fine", false},
        {IFormReadQuestions::TRecovery::CreateNew, "Fine", true},
        {IFormReadQuestions::TRecovery::DeleteReference, "", false},
    };
    for (const auto& [answer, caption, made] : cases) {
        const auto questions = New<TRecoveryAnswer>();
        questions->Answer = answer;
        // Installed before the forms are opened and taken out at the end of the round, so the next
        // round starts with its own answer and an empty record.
        SetFormReadQuestions(questions);
        const auto base = Open(BaseForm, "Base.sfm");
        const auto root = Descendant();
        root->GetDesigner()->FindComponent("OkButton")->SetPropValue("Caption", "Fine");
        root->GetDesigner()->Modified();
        base->GetDesigner()->FindComponent("OkButton")->SetPropValue("Name", "AcceptButton");
        root->AncestorChanged(base->GetStream(false));
        EXPECT_THAT(questions->Asked, ElementsAre("Form2 BaseForm OkButton AcceptButton"));
        // The message after << is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(questions->Errors.empty()) << questions->Errors.front();
        const auto designer = root->GetDesigner();
        const auto accept = designer->FindComponent("AcceptButton");
        ASSERT_TRUE(accept);
        // AcceptButton exists whatever the answer, as it comes from the ancestor. It shows 'Fine'
        // only when the changes were moved to it, otherwise the ancestor's 'OK'.
        EXPECT_EQ(accept->GetPropValue("Caption"), answer == IFormReadQuestions::TRecovery::Renamed ? "Fine" : "OK");
        const auto own = designer->FindComponent("OkButton");
        EXPECT_EQ(bool(own), made);
        if (own) {
            // With CreateNew the changes become a button that the descendant owns, beside the
            // inherited AcceptButton.
            EXPECT_FALSE(own->GetInherited());
            EXPECT_EQ(own->GetPropValue("Caption"), caption);
        }
        // Both are closed so that the next round can open the same file names afresh.
        root->Close();
        base->Close();
        SetFormReadQuestions(nullptr);
    }
}

TEST_F(InheritanceTest, AnAncestorThatIsNotOpenIsAClearError) {
    // No base form is opened here, so creating the descendant itself must fail, and the message
    // must name the class that was looked for.
    EXPECT_THAT([&] { Descendant(); }, testing::ThrowsMessage<Exception>(HasSubstr("TBaseForm is not open")));
}

}  // namespace
}  // namespace designer
