/*
 * Checks the inspector's option page at two levels: the functions that recognise and apply
 * presets, and the dialog that lets the user choose one. The first test works on TValues, which
 * keeps changes to itself, so applying a preset there leaves the stored options as they were. The
 * second goes through ShowPropInspProperties, which returns only after its dialog is closed, so
 * the reaction to the dialog is registered with OnNextDialog before the call. Both tests expect
 * default options at the start, which the fixture provides by dropping the old ones.
 */
#include "tavrin/designer/inspector/PropInspOptPage.h"

#include <gmock/gmock.h>

#include <QComboBox>
#include <QListWidget>
#include <map>

#include "tavrin/designer/inspector/PropInspPropDlg.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// The values as the stored options hold them, with changes of its own on top.
struct TValues : IPresetTarget {
    // A field without an entry reads through to the stored option, so an empty TValues stands for
    // the options themselves.
    TVariant Current(const TPropField& field) const override {
        const auto changed = Changed.find(&field);
        return changed != Changed.end() ? changed->second : field.GetValue();
    }
    void Set(const TPropField& field, const TVariant& value) override { Changed[&field] = value; }
    // Keyed by the field's address, so an entry counts for that one field object, and a second Set
    // replaces the first.
    std::map<const TPropField*, TVariant> Changed;
};

struct PropInspOptPage : testing::Test {
    PropInspOptPage() {
        NeedApplication();
        InitAppIniFile();
        DoneEnvironmentOptions();
        InitPropInspOptPage();
    }
    ~PropInspOptPage() override {
        DonePropInspOptPage();
        DoneEnvironmentOptions();
    }
    // As a member it exists before the constructor body and outlives the destructor body, so it
    // spans set-up and tear-down of the options.
    TScopedUserSettings Settings;
};

TEST_F(PropInspOptPage, TheValuesAreRecognisedAsTheFirstSetThatTheyMatch) {
    auto& options = EnvironmentOptions();
    TValues values;
    EXPECT_EQ(FigureSpeedSettings(values), TSpeedSetting::Default);
    values.Set(options.ObjInspBackgroundColor, TVariant(clRed));
    EXPECT_EQ(FigureSpeedSettings(values), TSpeedSetting::Custom);

    for (TSpeedSetting setting : {TSpeedSetting::Traditional, TSpeedSetting::Classic, TSpeedSetting::VisualStudio}) {
        EXPECT_TRUE(ApplySpeedSetting(setting, values, false));
        // Asking again for the set just applied gives false, and the values must still be
        // recognised as that set.
        EXPECT_FALSE(ApplySpeedSetting(setting, values, true));
        EXPECT_EQ(FigureSpeedSettings(values), setting);
    }

    // What no set touches does not count.
    ApplySpeedSetting(TSpeedSetting::Classic, values, false);
    values.Set(options.ObjInspBoldNonDefault, TVariant(false));
    values.Set(options.ObjInspNonDefaultColor, TVariant(clRed));
    EXPECT_EQ(FigureSpeedSettings(values), TSpeedSetting::Classic);
    // Grid lines, unlike the two fields above, do count towards a set, so this single change loses
    // Classic.
    values.Set(options.ObjInspShowGridLines, TVariant(false));
    EXPECT_EQ(FigureSpeedSettings(values), TSpeedSetting::Custom);
}

TEST_F(PropInspOptPage, APresetChangesThePageUntilItIsAccepted) {
    auto& options = EnvironmentOptions();
    const auto choose = [](QWidget& dialog, int index) {
        auto* speed = FindComponent<QComboBox>(&dialog, "cbSpeedSettings");
        ASSERT_TRUE(speed);
        speed->setCurrentIndex(index);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        Q_EMIT speed->activated(index);
    };

    std::string shown;
    OnNextDialog([&](QWidget& dialog) {
        auto* speed = FindComponent<QComboBox>(&dialog, "cbSpeedSettings");
        shown = FromQt(speed->currentText());
        choose(dialog, 2);
        ClickButton(dialog, "CancelButton");
    });
    EXPECT_FALSE(ShowPropInspProperties());
    EXPECT_EQ(shown, "Default colors and settings");
    // Cancel leaves the stored options at their defaults although the preset had been chosen in
    // the dialog.
    EXPECT_EQ(options.ObjInspBackgroundColor.GetColor(), clWindow);
    EXPECT_FALSE(options.ObjInspShowGridLines.Value());

    OnNextDialog([&](QWidget& dialog) {
        choose(dialog, 2);
        ClickButton(dialog, "OKButton");
    });
    EXPECT_TRUE(ShowPropInspProperties());
    EXPECT_EQ(options.ObjInspBackgroundColor.GetColor(), clBtnFace);
    EXPECT_TRUE(options.ObjInspShowGridLines.Value());

    // One colour of its own makes the values custom.
    OnNextDialog([&](QWidget& dialog) {
        auto* speed = FindComponent<QComboBox>(&dialog, "cbSpeedSettings");
        // Read before the colour changes: the reopened dialog recognises the values stored by the
        // last OK as the traditional set.
        shown = FromQt(speed->currentText());
        auto* colors = FindComponent<QListWidget>(&dialog, "lbColors");
        auto* picker = FindComponent<QComboBox>(&dialog, "cbColorPicker");
        colors->setCurrentRow(0);
        const int red = picker->findText("Red");
        picker->setCurrentIndex(red);
        Q_EMIT picker->activated(red);
        // The preset box follows a single colour at once, before OK is pressed.
        EXPECT_EQ(FromQt(speed->currentText()), "Custom colors and settings");
        ClickButton(dialog, "OKButton");
    });
    EXPECT_TRUE(ShowPropInspProperties());
    EXPECT_EQ(shown, "Traditional colors and settings");
    EXPECT_EQ(options.ObjInspBackgroundColor.GetColor(), clRed);  // "Background" sorts first
}

}  // namespace
}  // namespace tavrin
