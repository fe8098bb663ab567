#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "tavrin/repository/wizards/FeaturesList.h"
#include "tavrin/repository/wizards/SimpleWizard.h"
#include "tavrin/repository/wizards/Wizard.h"
#include "tavrin/repository/wizards/WizardForm.h"
#include "tavrin/repository/wizards/WizardPages.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

const TGuid A = *TGuid::Parse("{00000000-0000-0000-0000-00000000000A}");
const TGuid B = *TGuid::Parse("{00000000-0000-0000-0000-00000000000B}");
const TGuid C = *TGuid::Parse("{00000000-0000-0000-0000-00000000000C}");

struct TPage : TWizardPage {
    explicit TPage(TGuid id) : ID(id) {}
    ~TPage() override { delete Control; }
    TGuid PageID() override { return ID; }
    QWidget* Page() override { return Control ? Control : Control = new QWidget; }
    bool Close() override { return MayClose; }

    TGuid ID;
    QWidget* Control = nullptr;
    bool MayClose = true;
};

struct TLogic : IMrWizard {
    Ref<IWizardPage> FirstPage() override { return First; }
    std::string Caption() override { return "Test"; }
    void Start() override {}
    void Finish() override {}
    void Cancel() override {}
    Ref<IWizard> GetWizard() override { return nullptr; }
    void SetWizard(const Ref<IWizard>&) override {}

    Ref<IWizardPage> First;
};

TWizardFunctionCallback To(Ref<IWizardPage> page) {
    return [page](const Ref<IWizardPage>&) { return page; };
}

Ref<IWizardPage> Choice(int choices) {
    const auto page = Supports<IChoicePage>(ChoiceWizardCreator()->CreatePage());
    for (int i = 1; i <= choices; ++i)
        page->AddChoice(i, "Choice", i == 1);
    return page;
}

struct Wizard : testing::Test {
    ~Wizard() override { TheWizard->Cleanup(); }

    TApplication& App = NeedApplication();
    Ref<TLogic> Logic = New<TLogic>();
    Ref<TWizard> TheWizard = New<TWizard>(Logic);
};

TEST_F(Wizard, TheGraphSharesAChildReplacesItsRootAndRefusesCycles) {
    TheWizard->AddPage(A, "", {});
    TheWizard->AddPage(A, "", B, "", {}, true);
    TheWizard->AddPage(A, "", C, "", To(nullptr), true);
    TheWizard->AddPage(B, "", C, "", {}, false);
    const Ref<IWizardPageNode> root = TheWizard->Root();
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->GetItem(0)->GetItem(0).Get(), root->GetItem(1).Get()) << "one node under two parents";
    EXPECT_TRUE(root->GetItem(1)->GetCallback()) << "the first callback stays";
    EXPECT_TRUE(root->GetItem(1)->GetAllowBack());

    TheWizard->AddPage(A, "other", B, "", {}, true);
    EXPECT_EQ(root->GetItem(0)->Count(), 1) << "a parent not in the graph adds nothing";
    for (const auto& [parent, page] : {std::pair{A, A}, {C, A}, {C, B}})
        EXPECT_THROW(TheWizard->AddPage(parent, "", page, "", {}, true), EInvalidOperation);

    TheWizard->AddPage(B, "", {});
    EXPECT_EQ(TheWizard->Root()->PageID(), B);
    EXPECT_EQ(TheWizard->Root()->Count(), 0);
}

TEST_F(Wizard, TheFirstCreatorOfAPageWins) {
    TWizardCreator service;
    struct TCreator : IWizardPageCreator {
        explicit TCreator(std::string name) : Name(std::move(name)) {}
        Ref<IWizardPage> CreatePage() override {
            auto page = New<TPage>(A);
            page->SetName(Name);
            return page;
        }
        TGuid PageID() override { return A; }
        std::string Name;
    };
    service.RegisterWizardPageCreator(New<TCreator>("first"));
    service.RegisterWizardPageCreator(New<TCreator>("second"));
    EXPECT_EQ(service.CreatePage(A)->GetName(), "first");
    EXPECT_FALSE(service.CreatePage(B));
}

TEST_F(Wizard, BackRestoresTheButtonsAPageWasLeftWithAndRemembersTheWayCome) {
    const auto first = New<TPage>(A), second = New<TPage>(B);
    Logic->First = first;
    TheWizard->AddPage(A, "", To(second));
    TheWizard->AddPage(A, "", B, "", To(nullptr), true);
    EXPECT_FALSE(TheWizard->GoBack()) << "nothing shown yet";
    ASSERT_TRUE(TheWizard->GoNext());
    TheWizard->SetNext(true);
    TheWizard->SetCancel(false);
    first->MayClose = false;
    EXPECT_FALSE(TheWizard->GoNext());
    EXPECT_EQ(TheWizard->GetCurrentPage().Get(), first.Get()) << "a page that refuses to close stays";
    first->MayClose = true;
    ASSERT_TRUE(TheWizard->GoNext());
    EXPECT_EQ(second->GetPreviousPage().Get(), first.Get());
    EXPECT_FALSE(first->GetPreviousPage());
    EXPECT_FALSE(TheWizard->GoNext()) << "the last page has no children";
    TheWizard->SetBack(true);
    TheWizard->SetNext(false);
    TheWizard->SetFinish(true);
    TheWizard->SetCancel(true);
    EXPECT_TRUE(TheWizard->GoFinish());

    ASSERT_TRUE(TheWizard->GoBack());
    EXPECT_EQ(TheWizard->GetCurrentPage().Get(), first.Get());
    EXPECT_EQ(std::tuple(TheWizard->GetBack(), TheWizard->GetNext(), TheWizard->GetFinish(), TheWizard->GetCancel()),
              std::tuple(false, true, false, false));
    EXPECT_FALSE(TheWizard->GoFinish()) << "the first page has a page after it";
    EXPECT_FALSE(TheWizard->GoBack()) << "the root allows no Back";
    ASSERT_TRUE(TheWizard->GoNext());
    EXPECT_EQ(std::tuple(TheWizard->GetBack(), TheWizard->GetNext(), TheWizard->GetFinish(), TheWizard->GetCancel()),
              std::tuple(false, true, false, false))
        << "forward, the buttons stay as the plug-in left them";
}

TEST_F(Wizard, ChoicePagesWithoutARealChoiceArePassedUpToALimit) {
    const struct {
        int singleChoices;
        int landsOn;
        bool message;
    } cases[] = {{1, 1, false}, {4, 4, false}, {6, 4, true}};
    for (const auto& [singleChoices, landsOn, message] : cases) {
        const auto logic = New<TLogic>();
        const auto wizard = New<TWizard>(logic);
        std::vector<Ref<IWizardPage>> pages;
        for (int i = 0; i < singleChoices; ++i)
            pages.push_back(Choice(1));
        pages.push_back(Choice(2));
        for (size_t i = 0; i < pages.size(); ++i)
            pages[i]->SetName(std::to_string(i));
        logic->First = pages.front();
        wizard->AddPage(pageid::Choice, "0", To(pages[1]));
        for (size_t i = 1; i < pages.size(); ++i)
            wizard->AddPage(pageid::Choice, std::to_string(i - 1), pageid::Choice, std::to_string(i),
                            To(i + 1 < pages.size() ? pages[i + 1] : nullptr), true);
        wizard->SetBack(true);
        std::string text;
        if (message)
            AnswerNextMessage("OKButton", &text);
        wizard->GoNext();
        EXPECT_EQ(wizard->GetCurrentPage()->GetName(), std::to_string(landsOn)) << singleChoices;
        EXPECT_EQ(text, message ? "Skipping too many pages" : "") << singleChoices;
        EXPECT_EQ(wizard->NextCount(), 0);
        EXPECT_FALSE(wizard->GetBack()) << "the page behind a skipped one has no way back";
        EXPECT_FALSE(wizard->GoBack());
        wizard->Cleanup();
    }
}

TEST_F(Wizard, PagesKeepWhatTheUserChoseAfterTheWindowWent) {
    const auto options = Supports<IOptionsPage>(OptionsWizardCreator()->CreatePage());
    options->AddOption(1, "Comments", true, {});
    const auto choice = Supports<IChoicePage>(ChoiceWizardCreator()->CreatePage());
    choice->AddChoice(1, "Plain", true);
    choice->AddChoice(2, "Container", false);
    const auto component = Supports<INewComponentPage>(NewComponentWizardCreator()->CreatePage());
    component->SetComponentName("TWidget1");
    Logic->First = options;
    TheWizard->AddPage(pageid::Options, "", To(choice));
    TheWizard->AddPage(pageid::Options, "", pageid::Choice, "", To(component), true);
    TheWizard->AddPage(pageid::Choice, "", pageid::NewComponent, "", To(nullptr), true);
    TheWizard->CreateForm();
    for (int page = 0; page < 3; ++page)
        ASSERT_TRUE(TheWizard->GoNext());
    QWidget& form = *TheWizard->Form();
    FindComponent<QCheckBox>(&form, "Option1")->setChecked(false);
    FindComponent<QRadioButton>(&form, "Choice2")->setChecked(true);
    FindComponent<QLineEdit>(&form, "NewClassName")->setText("TGadget");
    TheWizard->Cleanup();
    EXPECT_EQ(options->Checked(1), TOptionChecked::Unchecked);
    EXPECT_EQ(choice->Selection(), 2);
    EXPECT_EQ(component->GetComponentName(), "TGadget");
    EXPECT_EQ(component->GetPalettePage(), "Samples");
}

namespace simple = simplewizard;

struct TFramePage : simple::TWizardFrame {
    using TWizardFrame::TWizardFrame;
    std::string GetTitle() override { return "Only"; }
};

/// A one-page wizard of frames that refuses to finish until allowed to.
struct TOnePageWizard : simple::TWizard {
    simple::TWizardFrame* GetFirstPage() override {
        SetFinishButton(true);
        SetCancelButton(true);
        return Page = new TFramePage(this);
    }
    bool Finish() override { return ++Finishes, MayFinish; }

    TFramePage* Page = nullptr;
    bool MayFinish = false;
    int Finishes = 0;
};

TEST(SimpleWizard, ARefusedFinishKeepsTheDialogAndAPageWithoutHelpTakesTheWizards) {
    NeedApplication();
    const auto wizard = New<TOnePageWizard>();
    wizard->SetHelpContext(42);
    bool stillOpen = false;
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_EQ(HelpContextOf(wizard->Page), 42);
        EXPECT_FALSE(wizard->GetPreviousButton()) << "the wizard never enabled Back";
        ClickButton(dialog, "FinishButton");
        stillOpen = dialog.isVisible();
        wizard->MayFinish = true;
        ClickButton(dialog, "FinishButton");
    });
    EXPECT_TRUE(wizard->Run());
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(wizard->Finishes, 2);
    EXPECT_FALSE(wizard->GetWizardForm()->CurrentPage()) << "each run has a form of its own";

    simple::TSimpleWizardForm form;
    try {
        form.ShowPage(nullptr, false);
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "WizardPage expected but was not returned");
    }
}

TEST(Features, SelectAllTicksWhatIsNotAllTickedAndClearsWhatIs) {
    const auto list = [] {
        auto features = std::make_unique<TFeaturesList>();
        features->AddItem(TFeaturesList::TopLevel, 1, "Flat", "");
        features->AddItem(TFeaturesList::TopLevel, 2, "Flat too", "");
        features->AddGroup(TFeaturesList::TopLevel, 10, "Group", "");
        features->AddItem(10, 11, "In group", "");
        features->AddItem(10, 12, "In group too", "");
        return features;
    };
    const auto ticked = [](const TFeaturesList& features) {
        std::string marks;
        for (int id : {1, 2, 11, 12})
            marks += features.GetItemChecked(id) ? 'x' : '.';
        return marks;
    };
    const struct {
        std::vector<int> tick;
        bool allChecked, allUnChecked;
        std::string afterToggle;
    } cases[] = {{{}, false, true, "xxxx"},
                 {{1}, false, false, "xxxx"},
                 {{1, 2, 11}, false, false, "xxxx"},
                 {{1, 2, 11, 12}, true, false, "...."},
                 {{11, 12}, false, false, "xxxx"}};
    for (const auto& [tick, allChecked, allUnChecked, afterToggle] : cases) {
        const auto features = list();
        for (int id : tick)
            features->SetItemChecked(id, true);
        const TAllChecked all = GetAllChecked(*features);
        EXPECT_EQ(std::pair(all.AllChecked, all.AllUnChecked), std::pair(allChecked, allUnChecked)) << ticked(*features);
        ToggleAll(*features);
        EXPECT_EQ(ticked(*features), afterToggle);
    }

    TFeaturesList flat;
    for (int id : {1, 2})
        flat.AddItem(TFeaturesList::TopLevel, id, "Flat", "");
    ToggleAll(flat);
    EXPECT_TRUE(GetAllChecked(flat).AllChecked);
    ToggleAll(flat);
    EXPECT_FALSE(flat.GetItemChecked(1) || flat.GetItemChecked(2)) << "a list without groups clears too";
}

TEST(Features, MisusedIDsThrowAndChangeNothing) {
    TFeaturesList features;
    features.AddGroup(TFeaturesList::TopLevel, 1, "Group", "");
    features.AddItem(1, 2, "Item", "");
    const struct {
        std::function<void()> misuse;
        std::string message;
    } cases[] = {{[&] { features.AddItem(TFeaturesList::TopLevel, 2, "Again", ""); }, "Duplicate feature ID not allowed: 2"},
                 {[&] { features.AddItem(9, 3, "Orphan", ""); }, "Feature ID not found: 9"},
                 {[&] { features.SetItemChecked(7, true); }, "Feature ID not found: 7"},
                 {[&] { features.SetItemChecked(1, true); }, "Operation only allowed on feature items"}};
    for (const auto& [misuse, message] : cases) {
        try {
            misuse();
            ADD_FAILURE() << message;
        } catch (const TFeaturesException& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    EXPECT_EQ(features.Count(), 1);
    EXPECT_FALSE(features.Find(3));
    EXPECT_EQ(features.GetCaption(2), "Item");
}

TEST(SelectionItems, ARowMatchesByCaptionAloneOrByAllItsValues) {
    const TSelectionItem row{"Forms", "/src/lib"};
    const struct {
        TSelectionItem item;
        bool matches;
    } cases[] = {{{"Forms"}, true},          {{"forms"}, false},       {{"Forms", "/src/lib"}, true},
                 {{"Forms", "/src"}, false}, {{"Forms", "/src/lib", "x"}, false}, {{}, false}};
    for (const auto& [item, matches] : cases)
        EXPECT_EQ(SelectionRowMatches(row, item), matches) << Join(item, ",");
    EXPECT_FALSE(SelectionRowMatches({}, {"Forms"}));
}

}  // namespace
}  // namespace tavrin
