#include "base/forms/FormStreams.h"
#include "plugin-api/Creators.h"
#include "tests/form-designer/Fixture.h"

namespace designer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr char BaseForm[] = R"(object BaseForm: TBaseForm
  Caption = 'Base'
  object OkButton: TButton
    Left = 8
    Top = 8
    Caption = 'OK'
  end
end
)";

struct TFormCreator : IOTAModuleCreator {
    TFormCreator(std::string form, std::string ancestor) : Form(std::move(form)), Ancestor(std::move(ancestor)) {}
    std::string GetFormName() override { return Form; }
    std::string GetAncestorName() override { return Ancestor; }
    std::string Form, Ancestor;
};

class InheritanceTest : public DesignerTest {
protected:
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
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form2", "OkButton"));
    const auto ok = designer->FindComponent("OkButton");
    EXPECT_TRUE(ok->GetInherited());
    EXPECT_EQ(ok->GetPropValue("Caption"), "OK");

    // What comes from the ancestor can be changed, not renamed or deleted.
    ok->SetPropValue("Caption", "Fine");
    designer->Modified();
    EXPECT_THROW(ok->SetPropValue("Name", "Other"), Exception);
    designer->SelectComponent(ok);
    EXPECT_FALSE(designer->GetEditState().Has(TEditAbility::CanDelete));
    EXPECT_THROW(designer->EditAction(TEditAction::Delete), Exception);
    designer->CreateComponent("TEdit", nullptr, std::nullopt);
    EXPECT_FALSE(designer->FindComponent("Edit1")->GetInherited());

    const std::string text = root->GetStream(true);
    EXPECT_TRUE(text.starts_with("inherited Form2: TForm2")) << text;
    EXPECT_THAT(text, HasSubstr("inherited OkButton: TButton"));
    EXPECT_THAT(text, HasSubstr("Caption = 'Fine'"));
    EXPECT_THAT(text, Not(HasSubstr("Top = 8")));  // the ancestor's value is not repeated

    // The ancestor gains a control and moves its button: the descendant follows, and keeps its own caption.
    base->GetDesigner()->CreateComponent("TLabel", nullptr, TRect{50, 60, 40, 15});
    base->GetDesigner()->FindComponent("OkButton")->SetPropValue("Top", "30");
    base->GetDesigner()->Modified();
    root->AncestorChanged(base->GetStream(false));
    EXPECT_THAT(Names(designer->GetComponents()), ElementsAre("Form2", "OkButton", "Label1", "Edit1"));
    EXPECT_EQ(ok->GetPropValue("Top"), "30");
    EXPECT_EQ(ok->GetPropValue("Caption"), "Fine");
    EXPECT_TRUE(designer->FindComponent("Label1")->GetInherited());

    // Revert to Inherited takes the ancestor's value back.
    EXPECT_TRUE(ok->CanRevert());
    ok->RevertToInherited("Caption");
    EXPECT_EQ(ok->GetPropValue("Caption"), "OK");
    EXPECT_FALSE(designer->FindComponent("Edit1")->CanRevert());
    EXPECT_THROW(designer->FindComponent("Edit1")->RevertToInherited("Caption"), Exception);

    // Saved and read again over the ancestor, it is the same form.
    root->Save();
    root->Close();
    Module->Ancestor = "TBaseForm";
    const auto again = Designers()->Find("sfm")->LoadRoot(Module, Temporary / "Unit2.sfm", "");
    EXPECT_THAT(Names(again->GetDesigner()->GetComponents()), ElementsAre("Form2", "OkButton", "Label1", "Edit1"));
    EXPECT_EQ(again->GetDesigner()->FindComponent("OkButton")->GetPropValue("Top"), "30");
}

TEST_F(InheritanceTest, AnAncestorThatIsNotOpenIsAClearError) {
    EXPECT_THAT([&] { Descendant(); }, testing::ThrowsMessage<Exception>(HasSubstr("TBaseForm is not open")));
}

}  // namespace
}  // namespace designer
