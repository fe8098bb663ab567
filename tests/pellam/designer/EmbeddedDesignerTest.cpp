/*
 * Tests how a unit's form is shown on the Design tab of the code editor. Opening a designer
 * announces it, which makes a wrapper for it. Displaying a module finds the wrapper whose form
 * file fits the unit, puts its surface into the frame, activates its designer and watches the
 * module; displaying nothing undoes this. Further tests cover edit and designer commands, the
 * surface grid and the code editor's focus, with fakes recording what reaches the designer, the
 * form root and the module.
 */
#include <gmock/gmock.h>
#include <QApplication>

#include "base/Scope.h"
#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/designer/DesignerWatcher.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "pellam/packages/designer/EmbeddedFormDesigner.h"
#include "plugin-api/DesignerCommands.h"
#include "plugin-api/Modules.h"
#include "plugin-api/StructureView.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/options/OTAEnvironmentOptions.h"
#include "tavrin/workbench/toolbars/NativeServices.h"
#include "tests/pellam/designer/EmbeddedFakes.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using namespace test;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EmbeddedDesigner : public testing::Test {
protected:
    EmbeddedDesigner() {
        NeedApplication();
        tavrin::InitAppIniFile();
        tavrin::InitPersonalityServices();
        // The view turns modules down while this option is off, so it is switched on for every
        // test.
        tavrin::EnvironmentOptions().InternalEmbeddedDesigner.Set(true);
        tavrin::InitOTAEnvironmentOptions();  // The designer reads its grid through the plug-ins' options.
        InstallDesigners(designers);
        // Registration adds the view to the list searched next, so the lookup has to come after
        // it.
        InternalRegister();
        for (const auto& each : tavrin::RegisteredEditorSubViews())
            if (each->GetViewIdentifier() == FormDesignerViewIdentifier)
                view = each;
        // The view makes the frame but the fixture owns it. The cast relies on this view making
        // frames of that type.
        frame.reset(static_cast<TEditorFormDesigner*>(view->CreateFrame()));
    }
    ~EmbeddedDesigner() override {
        // The frame goes first, while the view and the designers it works with are still
        // registered.
        frame.reset();
        InternalUnRegister();
        InstallDesigners(nullptr);
        tavrin::DoneOTAEnvironmentOptions();
    }

    /// A root of the unit beside it, opened by its designer.
    Ref<fake::TDesigner> Open(const std::string& formFile) {
        auto designer = New<fake::TDesigner>();
        designer->NotifySelection = designer->SelectCreated = true;
        designer->DeleteRemoves = false;
        designer->MakeSurface = [] { return new QWidget; };
        // The root carries the form file by which a module is matched, so it is made before the
        // designer is announced. The vector keeps it for the test.
        roots.push_back(New<fake::TRoot>(designer, formFile));
        designer->Add("Form1", "TForm", nullptr, {0, 0, 400, 300});
        for (const auto& notification : DesignNotifications())
            notification->DesignerOpened(designer, false);
        return designer;
    }

    Ref<fake::TDesigners> designers = New<fake::TDesigners>();
    Ref<INTACustomEditorSubView> view;
    std::unique_ptr<TEditorFormDesigner> frame;
    std::vector<Ref<fake::TRoot>> roots;
    Ref<TFakeModule> unit1 = New<TFakeModule>("/home/user/project/Unit1.pas", true);
};

TEST_F(EmbeddedDesigner, OffersTheDesignTabForUnitsWithAFormOnly) {
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetCaption(), "Design");
    EXPECT_EQ(view->GetPriority(), -255);
    EXPECT_FALSE(view->GetCanCloneView());
    EXPECT_EQ(Supports<IOTACustomEditorSubViewStructure>(view)->GetStructureType(unit1, frame.get()),
              "Designer.StructureType");

    const struct { bool option; Ref<IInterface> context; bool handled; } cases[] = {
        {true, unit1, true},
        {false, unit1, false},  // the embedded designer is switched off
        {true, New<TFakeModule>("/home/user/project/Unit2.pas", false), false},  // a unit without a form
        {true, New<fake::TDesigners>(), false},  // no module data at all
    };
    // The option is set again for each case, since the second one switches it off.
    for (const auto& [option, context, handled] : cases) {
        tavrin::EnvironmentOptions().InternalEmbeddedDesigner.Set(option);
        EXPECT_EQ(view->Handles(context), handled) << option;
    }
}

TEST_F(EmbeddedDesigner, ShowsTheUnitsFormInTheFrameAndTakesItOutWhenTheCodeShows) {
    auto designer = Open("/home/user/project/Unit1.sfm");
    view->Display(unit1, frame.get());
    EXPECT_EQ(frame->FocusedControl(), designer->Surface.data());
    EXPECT_EQ(designers->Active, Ref<IDesigner>(designer));
    EXPECT_EQ(unit1->Watching(), 1);

    // The edit menu's commands reach the designer of the unit shown, and no other.
    EXPECT_TRUE(view->EditAction(unit1, TEditAction::Cut, frame.get()));
    // Unit2 has a form too, but it is not the unit shown, so the command is turned down and only
    // Cut reaches the designer.
    EXPECT_FALSE(view->EditAction(New<TFakeModule>("/home/user/project/Unit2.pas", true), TEditAction::Copy, frame.get()));
    EXPECT_THAT(designer->Actions, ElementsAre(TEditAction::Cut));

    // An empty context stands for showing the code. What Display did is undone: surface out,
    // designer deactivated, module no longer watched.
    view->Display({}, frame.get());
    EXPECT_EQ(frame->FocusedControl(), nullptr);
    EXPECT_TRUE(designer->Surface) << "the surface stays its designer's";
    EXPECT_EQ(designers->Deactivations, 1);
    EXPECT_EQ(unit1->Watching(), 0);
}

TEST_F(EmbeddedDesigner, TheCodeShowsAgainWhenTheFormsDesignerHasNoSurfaceAnyMore) {
    auto designer = Open("/home/user/project/Unit1.sfm");
    view->Display(unit1, frame.get());
    // The designer closes while its form is still displayed, so taking the form out has to manage
    // without a surface.
    designer->Closed = true;
    EXPECT_NO_THROW(view->Display({}, frame.get()));
    EXPECT_EQ(frame->FocusedControl(), nullptr);
}

TEST_F(EmbeddedDesigner, ResurrectsADormantFormBeforeShowingIt) {
    Open("/home/user/project/Unit1.sfm");
    // Set between opening and displaying, so that Display is the call that meets the dormant form.
    roots.back()->Dormant = true;
    view->Display(unit1, frame.get());
    EXPECT_EQ(unit1->Resurrections, 1) << "the unit's handler is asked first";
    EXPECT_FALSE(roots.back()->Dormant);
}

TEST_F(EmbeddedDesigner, TheWrapperMadeFirstWinsAModule) {
    // Both designers have the same form file, so both fit Unit1 and the order of opening decides.
    // This holds for commands even though nothing is displayed here.
    auto first = Open("/home/user/project/Unit1.sfm");
    auto second = Open("/home/user/project/Unit1.sfm");
    view->EditAction(unit1, TEditAction::Delete, frame.get());
    EXPECT_THAT(first->Actions, ElementsAre(TEditAction::Delete));
    EXPECT_THAT(second->Actions, IsEmpty());
}

TEST_F(EmbeddedDesigner, WithoutAModuleTheFrameFindsTheWrapperThatSitsInIt) {
    auto designer = Open("/home/user/project/Unit1.sfm");
    view->Display({}, frame.get());  // nothing cached, nobody sits there
    EXPECT_EQ(designers->Deactivations, 0);

    view->Display(unit1, frame.get());
    unit1->Destroy();  // the module goes first: the frame forgets it
    // The wrapper can no longer be found through the module, but its surface still sits in the
    // frame. That is enough to get the edit state and, below, to take the surface out.
    EXPECT_TRUE(view->GetEditState({}, frame.get()) == designer->GetEditState());
    view->Display({}, frame.get());
    EXPECT_EQ(frame->FocusedControl(), nullptr) << "found by the frame it sits in";
    EXPECT_THAT(unit1->Removed, IsEmpty()) << "a module that is gone has nothing to remove";
}

TEST_F(EmbeddedDesigner, AFrameThatGoesRemovesItsModulesNotifierOnce) {
    Open("/home/user/project/Unit1.sfm");
    view->Display(unit1, frame.get());
    frame.reset();
    // A single entry, the notifier's index 0, shows that it was removed exactly once.
    EXPECT_THAT(unit1->Removed, ElementsAre(0));

    // A module that went first leaves nothing to remove.
    auto unit3 = New<TFakeModule>("/home/user/project/Unit3.pas", true);
    frame.reset(static_cast<TEditorFormDesigner*>(view->CreateFrame()));
    view->Display(unit3, frame.get());
    unit3->Destroy();
    frame.reset();
    EXPECT_THAT(unit3->Removed, IsEmpty());
}

TEST_F(EmbeddedDesigner, TheDesignerCommandsFollowTheDesignerShown) {
    tavrin::InitNativeServices();
    // Runs on every way out of the test, also when a failed ASSERT returns early.
    TFinally done([] { tavrin::DoneNativeServices(); });
    auto designer = Open("/home/user/project/Unit1.sfm");
    view->Display(unit1, frame.get());
    const auto commands = Service<IOTADesignerCommandServices>()->GetActiveDesignerCommands();
    ASSERT_TRUE(commands);
    EXPECT_TRUE(commands->GetActive());
    EXPECT_EQ(commands->GetActiveDesignerType(), "sfm");
    // The lower-case name is accepted like LockControls below, so case does not matter in command
    // names.
    EXPECT_TRUE(commands->IsCommandEnabled("lockcontrols"));
    EXPECT_FALSE(commands->IsCommandChecked("LockControls"));
    commands->DesignerCommand("LockControls");
    EXPECT_TRUE(designer->Locked);
    EXPECT_TRUE(commands->IsCommandChecked("LockControls"));
    EXPECT_FALSE(commands->IsCommandVisible("Explode"));

    // Align, Size, Scale and Tab Order open their dialogs on the designer, when there are dialogs.
    EXPECT_FALSE(commands->IsCommandEnabled("Align"));
    // Records which dialog is asked for, in order, without opening one. EditAlign also keeps the
    // designer, which is enough to check that the displayed one is passed on.
    struct TDialogs : IDesignerDialogs {
        void EditAlign(const Ref<IDesigner>& on) override { Shown.push_back("Align"), Designer = on; }
        void EditSize(const Ref<IDesigner>&) override { Shown.push_back("Size"); }
        void EditScale(const Ref<IDesigner>&) override { Shown.push_back("Scale"); }
        void EditTabOrder(const Ref<IDesigner>&) override { Shown.push_back("TabOrder"); }
        void AlignDialog(const Ref<IOTAAlignable>&) override {}
        void SizeDialog(const Ref<IOTAAlignable>&) override {}
        void ScaleDialog(const Ref<IOTAScaleable>&) override {}
        void EditTabDialog(const Ref<IOTATabOrderable>&) override {}
        std::vector<std::string> Shown;
        Ref<IDesigner> Designer;
    };
    auto dialogs = New<TDialogs>();
    SetDesignerDialogs(dialogs);
    TFinally noDialogs([] { SetDesignerDialogs(nullptr); });
    for (const char* command : {"Align", "Size", "Scale", "TabOrder"})
        commands->DesignerCommand(command);
    EXPECT_THAT(dialogs->Shown, ElementsAre("Align", "Size", "Scale", "TabOrder"));
    EXPECT_EQ(dialogs->Designer, Ref<IDesigner>(designer));

    view->Display({}, frame.get());
    EXPECT_FALSE(Service<IOTADesignerCommandServices>()->GetActiveDesignerCommands());
}

TEST_F(EmbeddedDesigner, SurfacesTakeTheirGridFromTheEnvironmentOptions) {
    design::OfferSurfaceOptions();  // as the form designer does when it is installed
    const TFinally withdraw([] { design::WithdrawSurfaceOptions(); });
    auto& options = tavrin::EnvironmentOptions();
    // The two sizes differ, so swapped axes would show.
    options.GridSizeX.Set(4);
    options.GridSizeY.Set(12);
    options.SnapToGrid.Set(false);
    options.DisplayGrid.Set(false);
    // Reads the options into the surface grid, so it has to follow the changes above.
    design::ReadSurfaceGrid();
    EXPECT_EQ(design::SurfaceGrid().X, 4);
    EXPECT_EQ(design::SurfaceGrid().Y, 12);
    EXPECT_FALSE(design::SurfaceGrid().Snap);
    EXPECT_FALSE(design::SurfaceGrid().Show);
    // The options outlive the test, so a grid of 8 by 8, snapped and shown, is put back for the
    // tests that follow.
    for (auto* field : {&options.GridSizeX, &options.GridSizeY})
        field->Set(8);
    options.SnapToGrid.Set(true);
    options.DisplayGrid.Set(true);
}

TEST_F(EmbeddedDesigner, FocusInTheCodeEditorPutsTheDesignerBack) {
    tavrin::InitEditorControl();
    // Declared before the control, so the control is destroyed while the editor services still
    // exist.
    const TFinally done([] { tavrin::DoneEditorControl(); });
    const auto focus = Service<tavrin::IEditorControlFocus>();
    ASSERT_TRUE(focus);
    CreateDesignerWatcher();
    // The designer is put in front by hand; no frame takes part.
    designers->Active = Open("/home/user/project/Unit1.sfm");
    tavrin::TEditControl control;
    focus->EvSetFocus.Send(control);
    EXPECT_EQ(designers->Deactivations, 1);
    focus->EvSetFocus.Send(control);
    EXPECT_EQ(designers->Deactivations, 1) << "with none in front there is nothing to do";
    FreeDesignerWatcher();
    // A designer is in front again, so the count staying at 1 is due to the missing watcher and
    // not to having nothing to deactivate.
    designers->Active = Open("/home/user/project/Unit1.sfm");
    focus->EvSetFocus.Send(control);
    EXPECT_EQ(designers->Deactivations, 1) << "nobody watches once the watcher has gone";
}

// Calls DesignsModule directly and so needs no fixture. The whole path has to agree apart from the
// extension: Unit1.sfm goes with Unit1.pas in the same directory, but not with a unit of another
// case or directory.
TEST(DesignedModule, IsTheUnitBesideTheFormFileWithItsExactCase) {
    const auto root = New<fake::TRoot>(New<fake::TDesigner>(), "/home/user/project/Unit1.sfm");
    const struct { std::string unit; bool designs; } cases[] = {
        {"/home/user/project/Unit1.pas", true},
        {"/home/user/project/unit1.pas", false},  // another file on Linux
        {"/home/user/other/Unit1.pas", false},
        {"Unit1", false},                    // a unit's name is no file
    };
    for (const auto& [unit, designs] : cases)
        EXPECT_EQ(DesignsModule(*root, *New<TFakeModule>(unit, true)), designs) << unit;
    // A root without a form file fits no module, even one whose file name is nothing but the
    // extension.
    EXPECT_FALSE(DesignsModule(*New<fake::TRoot>(New<fake::TDesigner>(), ""), *New<TFakeModule>("/home/user/project/.pas", true)));
}

}  // namespace
}  // namespace pellam
