/*
 * Turns Error Insight off on the Code Insight page and checks that the choice survives a later
 * Cancel and a second run. OnCodeInsightPage registers the page's steps first and then opens the
 * dialog from the menu, so its callers can check the stored option as soon as it returns.
 */
#include <QCheckBox>
#include <QComboBox>

#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/Journey.h"

namespace {

using namespace tavrin;

class CodeInsightJourney : public Journey {
protected:
    void OnCodeInsightPage(std::function<void()> steps) {
        ExpectDialog("Options", [=](QWidget& dialog) {
            dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea("Editor Options.Code Insight");
            Settle();
            steps();
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
    }
};

TEST_F(CodeInsightJourney, ErrorInsightStaysOffOnceTurnedOff) {
    Run({"-NS"}, [&] {
        OnCodeInsightPage([] {
            EXPECT_TRUE(Get<QCheckBox>("cbEnableErrorInsight").isChecked());
            // Turning code completion off disables its sub-options, which keep their values.
            Click("cbCodeCompletion");
            EXPECT_FALSE(Get<QCheckBox>("cbCodeCompleteAutoParens").isEnabled());
            EXPECT_TRUE(Get<QCheckBox>("cbCodeCompleteAutoParens").isChecked());
            // This second click turns completion on again, so OK finds it as it was. The second
            // run relies on that when it expects CodeCompletion to be true.
            Click("cbCodeCompletion");
            Click("cbEnableErrorInsight");
            Click("OKButton");
        });
        EXPECT_FALSE(EnvironmentOptions().EditorOptionsErrorInsight.Value());

        // Cancel keeps what was there.
        OnCodeInsightPage([] {
            // The click ticks the box again, so a Cancel that stored the page would turn the
            // option to true and fail the next check.
            Click("cbEnableErrorInsight");
            Click("CancelButton");
        });
        EXPECT_FALSE(EnvironmentOptions().EditorOptionsErrorInsight.Value());
    });
    Run({"-NS"}, [&] {
        EXPECT_FALSE(EnvironmentOptions().EditorOptionsErrorInsight.Value());
        EXPECT_TRUE(EnvironmentOptions().CodeCompletion.Value());
        OnCodeInsightPage([] {
            EXPECT_FALSE(Get<QCheckBox>("cbEnableErrorInsight").isChecked());
            EXPECT_EQ(Get<QComboBox>("cmbbxBlockWrapStyle").currentText(), "Without new line");
            Click("CancelButton");
        });
    });
}

}  // namespace
