#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "caddow/ActnBandItems.h"
#include "caddow/CustomizeActnEdit.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "form-designer/surface/DesignSurface.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Sanitized.h"

namespace {

using testing::HasSubstr;

/// A user who gives a form an action manager, actions and a tool bar with its editor.
class ActionBands : public PascalProjects {
protected:
    void SetUp() override { SKIP_PROGRAMS_WITH_THE_BRIDGE_IF_SANITIZED(); }

    static std::string RunOffscreen() {
        TStrings lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto run = RunProcess(
            {{Project().GetTargetName()}},
            [&](std::string_view line) {
                if (!line.starts_with("This plugin does not support"))
                    lines.emplace_back(line);
            },
            [&] { return std::chrono::steady_clock::now() > deadline; });
        return Join(lines, "\n") + (run.Cancelled ? "\nstill running" : Format("\nexit code %d", run.ExitCode));
    }
    static void Trigger(QWidget& window, const char* name) {
        auto* action = window.findChild<QAction*>(name);
        ASSERT_TRUE(action) << name;
        action->trigger();
        Settle();
    }
};

TEST_F(ActionBands, TheEditorMakesActionsAndAToolBarWhoseItemsMoveWithCtrlRightAndTheProgramRunsTheClickedOne) {
    Run({"-NS"}, [&] {
        Menu("File|New|Application");
        designer::InstalledDesignEnvironment()->WaitUntilReady();
        const auto handler = Supports<pellam::IGetPascalCodeMgrModHandler>(Page().GetEditBuffer()->Module());
        ASSERT_TRUE(handler && handler->GetModHandler()->GetRoot());
        const Ref<IRoot> root = handler->GetModHandler()->GetRoot();
        const auto designer = root->GetDesigner();
        // The palette's action manager, placed where the designer puts it; its editor is its local menu's verb.
        const auto manager = designer->CreateComponent("TActionManager", nullptr, std::nullopt);
        ASSERT_TRUE(manager);
        const auto editorOfManager = designer->GetComponentEditor(manager);
        ASSERT_EQ(editorOfManager->GetVerb(0), "&Customize...");
        editorOfManager->Edit();
        auto& editor = Get<caddow::TCustomizeActnEditDesigner>("TCustomizeActnEditDesigner");
        EXPECT_EQ(editor.windowTitle().toStdString(), "Editing Form1.ActionManager1");

        Trigger(editor, "NewAction");
        Trigger(editor, "NewAction");
        const auto first = designer->FindComponent("Action1"), second = designer->FindComponent("Action2");
        ASSERT_TRUE(first && second);
        first->SetPropValue("Caption", "First");
        second->SetPropValue("Caption", "Second");
        // Run, it ticks itself: what the program shows of a click.
        second->SetPropValue("AutoCheck", "True");
        designer->Modified();

        auto& tabs = *editor.findChild<QTabWidget*>("Tabs");
        tabs.setCurrentIndex(0);
        QTest::mouseClick(editor.findChild<QPushButton*>("NewActn"), Qt::LeftButton);
        Settle();
        const auto bar = designer->FindComponent("ActionToolBar1");
        ASSERT_TRUE(bar);
        // Both actions dropped on the bar's row, as the list's drop does.
        editor.AddToBar({first, second}, 0);
        caddow::TBarItems items(designer, bar);
        EXPECT_EQ(items.Captions(), (TStrings{"Action1", "Action2"}));

        // On the form, the bar selected: Right gives its first item the keys, Ctrl+Right moves it on.
        designer->SelectComponent(bar);
        auto& surface = Get<design::TDesignSurface>("DesignSurface");
        surface.Overlay()->setFocus();
        QTest::keyClick(surface.Overlay(), Qt::Key_Right);
        QTest::keyClick(surface.Overlay(), Qt::Key_Right, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(items.Captions(), (TStrings{"Action2", "Action1"}));
        const std::string form = root->GetStream(true);
        EXPECT_LT(form.find("Action = Action2"), form.find("Action = Action1")) << form;

        // The program clicks its tool bar's first button, which runs the second action.
        editor.close();
        Project().ShowEditor(true);
        TypeBefore("Forms", "ActnCtrls, ");
        TypeBefore("Application.Run;",
                   "Form1.ActionToolBar1.ItemControls[0].Click;\n  "
                   "Writeln(Form1.ActionToolBar1.ItemControls[0].Caption, ' ', Form1.Action2.Checked, ' ', "
                   "Form1.Action1.Checked);\n  Application.Terminate;\n  ");
        ASSERT_TRUE(Compile("ProjectBuildItem")) << BuildMessages();
        EXPECT_EQ(RunOffscreen(), "Second TRUE FALSE\nexit code 0");
        ExpectMessage("Save changes", "NoButton");
    });
}

}  // namespace
