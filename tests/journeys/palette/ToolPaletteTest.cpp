#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "base/Format.h"
#include "controls/CategoryButtons.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/designer/palette/PaletteLayout.h"
#include "tavrin/designer/toolpalette/CategoriesPopup.h"
#include "tavrin/designer/toolpalette/DesignerInsight.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/gallery/NewItems.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/Journey.h"
#include "tests/plugins/Trace.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// A component as a plug-in's palette item: running it counts.
struct TComponentItem : TBasePaletteItem {
    using TBasePaletteItem::TBasePaletteItem;
    void Execute() override { ++Executed; }
    int Executed = 0;
};

/// A window that takes palette items, as a form designer does.
struct TTestAcceptor : IOTAPaletteDragAcceptor {
    explicit TTestAcceptor(QWidget* window) : Window(window) {}
    QWidget* GetHandle() override { return Window; }
    QWidget* Window;
};

struct ToolPaletteJourney : Journey {
    /// Takes the gallery's new items off the palette, as the option does: these journeys are about components.
    static void WithoutNewItems() {
        auto& options = EnvironmentOptions();
        options.ToolPaletteShowPaletteWizards.Set(false);
        options.ToolPaletteOptions.SavePropValues();
        options.EvToolPaletteOptionsChanged.Send();
    }

    /// What a plug-in registers at start-up, in its own order.
    static void AddComponents() {
        WithoutNewItems();
        auto services = Service<IOTAPaletteServices>();
        services->BeginUpdate();
        auto add = [&](const char* groupName, std::initializer_list<const char*> names) {
            auto group = services->GetBaseGroup()->AddGroup(groupName, "");
            for (const char* name : names) {
                Ref<IOTABasePaletteItem> item = New<TComponentItem>(name, std::string("Test.") + name);
                group->AddItem(item);
                services->ItemAdded(group, item);
            }
        };
        add("Standard", {"TButton", "TLabel", "TEdit"});
        add("Additional", {"TBitBtn", "TSpeedButton"});
        services->EndUpdate();
    }

    /// A package that loads registers a component in a category of its own, which fills the palette again.
    static void PackageRegisters(const char* name) {
        auto services = Service<IOTAPaletteServices>();
        services->BeginUpdate();
        auto group = services->GetBaseGroup()->AddGroup("Late", "");
        Ref<IOTABasePaletteItem> item = New<TComponentItem>(name, std::string("Test.") + name);
        group->AddItem(item);
        services->ItemAdded(group, item);
        services->EndUpdate();
    }

    /// A package whose component is on the palette loads: the component's item goes when the package is cleared and
    /// is back with its registration, the same item or a new one with its id, all in the one update of the load.
    static void PackageRegistersAgain(const std::string& id, bool anew) {
        auto services = Service<IOTAPaletteServices>();
        const TPaletteUpdate load;
        TKeptTool picked;
        auto group = services->GetBaseGroup()->FindItemGroup(id);
        Ref<IOTABasePaletteItem> item = group->FindItem(id, false);
        group->RemoveItem(id, false);
        services->ItemRemoved(group, item);
        if (anew)
            item = New<TComponentItem>(item->GetName(), id);
        group->AddItem(item);
        services->ItemAdded(group, item);
        picked.Restore();
    }

    static TToolForm& OpenPalette() {
        Menu("ViewToolPaletteItem");
        TToolForm& form = *ToolForm();
        WaitFor([&] { return form.isVisible(); });
        return form;
    }
    /// The test's components registered, and the palette open with their two categories.
    static TToolForm& OpenPaletteWithTheComponents() {
        AddComponents();
        TToolForm& form = OpenPalette();
        WaitFor([&] { return form.Palette().CategoryCount() == 2; });
        return form;
    }

    /// The categories and their buttons as "A(b c) D(e)"; "[b]" or "[A]" is selected, "D+" collapsed.
    static std::string Buttons(const TCategoryButtons& palette) {
        std::string text;
        for (int index = 0; index < palette.CategoryCount(); ++index) {
            const TButtonCategory& category = palette.Category(index);
            const bool selected = &category == palette.SelectedCategory();
            text += (text.empty() ? "" : " ") + (selected ? "[" + category.Caption + "]" : category.Caption);
            if (category.Collapsed) {
                text += "+";
                continue;
            }
            std::string buttons;
            for (const auto& button : category.Items) {
                const bool selected = button.get() == palette.SelectedButton();
                buttons += (buttons.empty() ? "" : " ") + (selected ? "[" + button->Caption + "]" : button->Caption);
            }
            text += "(" + buttons + ")";
        }
        return text;
    }

    static TButtonItem& Button(const TCategoryButtons& palette, std::string_view caption) {
        for (int index = 0; index < palette.CategoryCount(); ++index)
            for (const auto& button : palette.Category(index).Items)
                if (button->Caption == caption)
                    return *button;
        throw Exception("No button " + std::string(caption));
    }

    static void Click(TCategoryButtons& palette, std::string_view caption) {
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, {},
                          palette.ButtonRect(Button(palette, caption)).center());
    }

    /// The palette's context menu, opened by a right click at the point of the palette's viewport.
    static TMenu& RightClick(TCategoryButtons& palette, QPoint point) {
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, palette.viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(palette.viewport(), &rightClick);
        auto& menu = Get<TMenu>("popPalette");
        WaitFor([&] { return menu.isVisible(); });
        return menu;
    }
    static QPoint At(TCategoryButtons& palette, std::string_view button) {
        return palette.ButtonRect(Button(palette, button)).center();
    }
    static QPoint AtHeader(TCategoryButtons& palette, std::string_view caption) {
        return palette.CategoryRect(*palette.FindCategory(caption)).center();
    }
    /// Types over the caption that is being edited in place, and ends the edit with Enter.
    static void Rename(TCategoryButtons& palette, std::string_view caption) {
        ASSERT_NE(palette.CategoryEditor(), nullptr);
        QLineEdit& editor = *palette.CategoryEditor();
        editor.selectAll();
        QTest::keyClicks(&editor, ToQt(caption));
        QTest::keyClick(&editor, Qt::Key_Return);
        Settle();
    }
    /// Runs the menu's command, which it shows updated, and closes the menu.
    static void Choose(TMenu& menu, std::string_view name) {
        QAction* item = FindMenuItem(&menu, name);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        menu.close();
        item->trigger();
        Settle();
    }

    /// Drops the item of one button on the upper edge of another, as the drag of a button out of the palette does.
    static void DropOn(TCategoryButtons& palette, std::string_view dragged, std::string_view target,
                       Qt::KeyboardModifiers keys = {}) {
        TButtonItem& button = Button(palette, dragged);
        TPaletteControlDataObject data(Supports<IOTABasePaletteItem>(button.Data), palette);
        const QPoint point = palette.ButtonRect(Button(palette, target)).topLeft() + QPoint(4, 2);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(palette.viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(palette.viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
};

TEST_F(ToolPaletteJourney, APluginsComponentsArePickedSearchedAndRearrangedAndTheOrderSurvivesARestart) {
    Run({"-NS"}, [&] {
        // The default desktop shows it on the right, below the Project Manager.
        WaitFor([] { return ToolForm() && ToolForm()->isVisible(); });
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)");
        EXPECT_TRUE(form.actnSelector->isChecked());

        // A click picks the tool for the designers; a second one soon after runs the item.
        auto services = Service<IOTAPaletteServices>();
        Click(palette, "TLabel");
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TLabel");
        EXPECT_FALSE(form.actnSelector->isChecked());
        Click(palette, "TLabel");
        EXPECT_EQ(Supports<TComponentItem>(services->GetBaseGroup()->FindItem("Test.TLabel", true))->Executed, 1);
        QTest::mouseClick(&Get<QToolButton>("tbSelector"), Qt::LeftButton);
        EXPECT_EQ(services->GetSelectedTool(), nullptr);
        EXPECT_TRUE(form.actnSelector->isChecked());

        // Picked with Shift, a tool stays picked after a designer has placed it; picked without, it does not.
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          palette.ButtonRect(Button(palette, "TButton")).center());
        services->SetSelectedTool(nullptr);
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TButton");
        EXPECT_TRUE(form.ToolLocked());
        Click(palette, "TEdit");
        services->SetSelectedTool(nullptr);
        EXPECT_EQ(services->GetSelectedTool(), nullptr);
        EXPECT_EQ(palette.SelectedButton(), nullptr);
        EXPECT_TRUE(form.actnSelector->isChecked());

        // Typing into the palette searches: matches in the middle of a name, in any case.
        palette.setFocus();
        Type("BU");
        WaitFor([&] { return form.CurrentFilter() == "bu"; });
        EXPECT_EQ(Buttons(palette), "Standard([TButton]) Additional(TSpeedButton)");
        // The first letter went to the search box, which has the focus now.
        EXPECT_EQ(FromQt(form.FilterEdit().text()), "bU");
        Screenshot("tool-palette-search");
        Press("Down");
        Press("Down");
        Press("Return");
        EXPECT_EQ(Supports<TComponentItem>(services->GetBaseGroup()->FindItem("Test.TSpeedButton", true))->Executed, 1);
        // Running an item ends the search.
        EXPECT_EQ(form.CurrentFilter(), "");
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)");

        // A collapsed category is collapsed again once a search has opened it.
        palette.SetCollapsed(palette.Category(1), true);
        form.FilterEdit().setFocus();
        Type("t");
        WaitFor([&] { return form.CurrentFilter() == "t"; });
        EXPECT_FALSE(palette.Category(1).Collapsed);
        Press("Escape");
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional+");
        // Auto-collapse is on from the first start: opening a category closes the others, also after a reload.
        palette.SetCollapsed(palette.Category(1), false);
        EXPECT_EQ(Buttons(palette), "Standard+ Additional(TBitBtn TSpeedButton)");
        form.PaletteOptionsChanged();
        EXPECT_EQ(Buttons(palette), "Standard+ Additional(TBitBtn TSpeedButton)");
        // Switched off in the context menu, the categories show as the user left them.
        form.findChild<QAction*>("actnAutoCollapse")->trigger();
        EXPECT_FALSE(EnvironmentOptions().ToolPaletteAutoCollapse.Value());
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)");

        // Without captions, a search shows them for as long as it runs; a persistent one outlasts running an item.
        EnvironmentOptions().ToolPaletteFullWidthButtons.Set(false);
        EnvironmentOptions().ToolPalettePersistentFilter.Set(true);
        form.PaletteOptionsChanged();
        EXPECT_FALSE(palette.FullWidth());
        form.FilterEdit().setFocus();
        Type("edi");
        WaitFor([&] { return form.CurrentFilter() == "edi"; });
        EXPECT_TRUE(palette.FullWidth());
        Press("Return");
        EXPECT_EQ(Supports<TComponentItem>(services->GetBaseGroup()->FindItem("Test.TEdit", true))->Executed, 1);
        EXPECT_EQ(form.CurrentFilter(), "edi");
        EXPECT_EQ(form.FilterEdit().selectedText(), "edi");
        Press("Escape");
        EXPECT_FALSE(palette.FullWidth());
        EnvironmentOptions().ToolPaletteFullWidthButtons.Set(true);
        EnvironmentOptions().ToolPalettePersistentFilter.Set(false);
        form.PaletteOptionsChanged();

        // Dragging a button out of the palette and back onto another moves it there.
        const QPoint start = palette.ButtonRect(Button(palette, "TEdit")).center();
        QTest::mousePress(palette.viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(palette.viewport(), start + QPoint(0, 20));
        QTest::mouseRelease(palette.viewport(), Qt::LeftButton, {}, start + QPoint(0, 20));
        EXPECT_EQ(palette.DragButton(), nullptr);
        DropOn(palette, "TEdit", "TButton");
        DropOn(palette, "TSpeedButton", "TLabel");
        EXPECT_EQ(Buttons(palette), "Standard(TEdit TButton [TSpeedButton] TLabel) Additional(TBitBtn)");

        // A plug-in takes an item away: its button goes.
        auto standard = services->GetBaseGroup()->FindItemGroup("Test.TLabel");
        auto label = services->GetBaseGroup()->FindItem("Test.TLabel", true);
        standard->RemoveItem("Test.TLabel", false);
        services->ItemRemoved(standard, label);
        EXPECT_EQ(Buttons(palette), "Standard(TEdit TButton [TSpeedButton]) Additional(TBitBtn)");
        // And adds one, outside any update: it gets its button at once, in a category of its own.
        auto dialogs = services->GetBaseGroup()->AddGroup("Dialogs", "");
        Ref<IOTABasePaletteItem> open = New<TComponentItem>("TOpenDialog", "Test.TOpenDialog");
        dialogs->AddItem(open);
        services->ItemAdded(dialogs, open);
        EXPECT_EQ(Buttons(palette), "Standard(TEdit TButton [TSpeedButton]) Additional(TBitBtn) Dialogs(TOpenDialog)");
        Screenshot("tool-palette");
    });
    Run({"-NS"}, [&] {
        // Registered in their own order again, the components show in the user's, the removed one at its place.
        TCategoryButtons& palette = OpenPaletteWithTheComponents().Palette();
        EXPECT_EQ(Buttons(palette), "Standard(TEdit TButton TSpeedButton TLabel) Additional(TBitBtn)");
    });
}

TEST_F(ToolPaletteJourney, APluginChangesItemsWhileTheUserPicksAndSearches) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        auto services = Service<IOTAPaletteServices>();
        auto standard = services->GetBaseGroup()->FindItemGroup("Test.TLabel");
        auto add = [&](const char* name) {
            Ref<IOTABasePaletteItem> item = New<TComponentItem>(name, std::string("Test.") + name);
            standard->AddItem(item);
            services->ItemAdded(standard, item);
            return Supports<TComponentItem>(item);
        };
        auto remove = [&](const char* id) {
            auto item = services->GetBaseGroup()->FindItem(id, true);
            standard->RemoveItem(id, false);
            services->ItemRemoved(standard, item);
        };

        // The picked tool goes with its item, and a click on the button that follows is a first click.
        Click(palette, "TLabel");
        ASSERT_EQ(services->GetSelectedTool()->GetName(), "TLabel");
        remove("Test.TLabel");
        EXPECT_EQ(services->GetSelectedTool(), nullptr);
        EXPECT_TRUE(form.actnSelector->isChecked());
        auto checkBox = add("TCheckBox");
        Click(palette, "TCheckBox");
        EXPECT_EQ(checkBox->Executed, 0);
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TCheckBox");
        // Also when the package takes it away inside an update, as it does when it is unloaded.
        {
            const TPaletteUpdate update;
            remove("Test.TCheckBox");
        }
        EXPECT_EQ(services->GetSelectedTool(), nullptr);
        EXPECT_EQ(Buttons(palette), "Standard(TButton TEdit) Additional(TBitBtn TSpeedButton)");

        // While a search shows, what arrives gets a button when it matches, and what goes loses it.
        auto* clear = form.FilterEdit().findChild<QAction*>("FilterEditClear");
        ASSERT_NE(clear, nullptr);
        QToolButton* clearButton = nullptr;
        for (auto* button : form.FilterEdit().findChildren<QToolButton*>())
            if (button->defaultAction() == clear)
                clearButton = button;
        ASSERT_NE(clearButton, nullptr);
        EXPECT_FALSE(clearButton->isVisible());
        palette.setFocus();
        Type("bu");
        WaitFor([&] { return form.CurrentFilter() == "bu"; });
        add("TRadioButton");
        add("TMemo");
        EXPECT_EQ(Buttons(palette), "Standard([TButton] TRadioButton) Additional(TSpeedButton)");
        remove("Test.TRadioButton");
        EXPECT_EQ(form.CurrentFilter(), "bu");
        EXPECT_EQ(Buttons(palette), "Standard([TButton]) Additional(TSpeedButton)");

        // The search box's clear button ends the search, picks nothing and hands the keys back to the palette.
        EXPECT_TRUE(clearButton->isVisible());
        QTest::mouseClick(clearButton, Qt::LeftButton);
        EXPECT_EQ(form.CurrentFilter(), "");
        EXPECT_EQ(form.FilterEdit().text(), "");
        EXPECT_FALSE(clearButton->isVisible());
        EXPECT_EQ(services->GetSelectedTool(), nullptr);
        EXPECT_TRUE(palette.hasFocus());
        EXPECT_EQ(Buttons(palette), "Standard(TButton TEdit TMemo) Additional(TBitBtn TSpeedButton)");

        // Taking the search text back to nothing picks nothing either.
        Type("me");
        WaitFor([&] { return form.CurrentFilter() == "me"; });
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TMemo");
        Press("Backspace");
        Press("Backspace");
        EXPECT_EQ(form.CurrentFilter(), "");
        EXPECT_EQ(services->GetSelectedTool(), nullptr);
        EXPECT_TRUE(form.actnSelector->isChecked());
    });
}

TEST_F(ToolPaletteJourney, AToolThatTheUserPickedIsStillPickedAfterAPackagesLoadHasFilledThePaletteAgain) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        auto services = Service<IOTAPaletteServices>();
        auto picked = [&] { return services->GetSelectedTool() ? services->GetSelectedTool()->GetName() : ""; };

        // Picked, the tool is still the designers' after the load, for one drop.
        Click(palette, "TLabel");
        PackageRegisters("TLate");
        EXPECT_EQ(Buttons(palette), "Standard(TButton [TLabel] TEdit) Additional(TBitBtn TSpeedButton) Late(TLate)");
        EXPECT_EQ(picked(), "TLabel");
        EXPECT_FALSE(form.actnSelector->isChecked());
        services->SetSelectedTool(nullptr);
        EXPECT_EQ(picked(), "");
        EXPECT_TRUE(form.actnSelector->isChecked());

        // Picked with Shift, it stays picked for every drop after the load too.
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(palette, "TEdit"));
        PackageRegisters("TLater");
        EXPECT_TRUE(form.ToolLocked());
        services->SetSelectedTool(nullptr);
        services->SetSelectedTool(nullptr);
        EXPECT_EQ(picked(), "TEdit");
        EXPECT_EQ(Buttons(palette),
                  "Standard(TButton TLabel [TEdit]) Additional(TBitBtn TSpeedButton) Late(TLate TLater)");

        // Among a search's matches, the one that the user picked, not the first, is picked after the load.
        QTest::mouseClick(&Get<QToolButton>("tbSelector"), Qt::LeftButton);
        palette.setFocus();
        Type("bu");
        WaitFor([&] { return form.CurrentFilter() == "bu"; });
        Click(palette, "TSpeedButton");
        PackageRegisters("TLatest");
        EXPECT_EQ(form.CurrentFilter(), "bu");
        EXPECT_EQ(Buttons(palette), "Standard(TButton) Additional([TSpeedButton])");
        EXPECT_EQ(picked(), "TSpeedButton");

        // A tool whose item the load takes away is gone: the arrow is picked.
        form.FilterEdit().setFocus();
        Press("Escape");
        ASSERT_EQ(form.CurrentFilter(), "");
        Click(palette, "TLate");
        {
            const TPaletteUpdate update;
            auto late = services->GetBaseGroup()->FindItemGroup("Test.TLate");
            auto item = late->FindItem("Test.TLate", false);
            late->RemoveItem("Test.TLate", false);
            services->ItemRemoved(late, item);
            PackageRegisters("TLast");
        }
        EXPECT_EQ(picked(), "");
        EXPECT_TRUE(form.actnSelector->isChecked());
        EXPECT_EQ(palette.SelectedButton(), nullptr);
    });
}

/// A walk over the palette's headers and buttons by the arrow keys, and what the palette shows after each key.
const struct {
    const char* Key;
    const char* Shown;
} KeyWalk[] = {
    {"Down", "[Standard](TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)"},
    {"Return", "[Standard](TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)"},  // a header runs nothing
    {"Down", "Standard([TButton] TLabel TEdit) Additional(TBitBtn TSpeedButton)"},
    {"Right", "Standard(TButton [TLabel] TEdit) Additional(TBitBtn TSpeedButton)"},
    {"Down", "Standard(TButton TLabel [TEdit]) Additional(TBitBtn TSpeedButton)"},
    {"Down", "Standard(TButton TLabel TEdit) [Additional](TBitBtn TSpeedButton)"},
    {"Left", "Standard(TButton TLabel TEdit) [Additional]+"},
    {"Down", "Standard(TButton TLabel TEdit) [Additional]+"},
    {"Right", "Standard(TButton TLabel TEdit) [Additional](TBitBtn TSpeedButton)"},
    {"Right", "Standard(TButton TLabel TEdit) Additional([TBitBtn] TSpeedButton)"},
    {"Up", "Standard(TButton TLabel TEdit) [Additional](TBitBtn TSpeedButton)"},
    {"Up", "Standard(TButton TLabel [TEdit]) Additional(TBitBtn TSpeedButton)"},
};

TEST_F(ToolPaletteJourney, AToolWhoseItemAPackagesLoadPutsBackOrReplacesStaysPicked) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        auto services = Service<IOTAPaletteServices>();
        const auto item = [&](const char* id) { return services->GetBaseGroup()->FindItem(id, true); };
        const auto selected = [&] { return palette.SelectedButton() ? palette.SelectedButton()->Caption : ""; };

        // Picked once: the item that has its id after the load is the designers', the same or a new one.
        Click(palette, "TLabel");
        for (const bool anew : {false, true}) {
            const auto before = item("Test.TLabel");
            PackageRegistersAgain("Test.TLabel", anew);
            EXPECT_NE(item("Test.TLabel") == before, anew);
            EXPECT_EQ(services->GetSelectedTool(), item("Test.TLabel")) << "anew " << anew;
            EXPECT_EQ(selected(), "TLabel") << "anew " << anew;
            EXPECT_FALSE(form.ToolLocked());
        }

        // Picked with Shift: the new item stays picked for every drop.
        QTest::mouseClick(palette.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(palette, "TEdit"));
        PackageRegistersAgain("Test.TEdit", true);
        EXPECT_TRUE(form.ToolLocked());
        EXPECT_EQ(selected(), "TEdit");
        services->SetSelectedTool(nullptr);
        EXPECT_EQ(services->GetSelectedTool(), item("Test.TEdit"));
        EXPECT_TRUE(form.ToolLocked());
    });
}

TEST_F(ToolPaletteJourney, TheKeyboardReachesEveryCategoryAndButton) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        // Here a category that opens leaves the others as they are.
        EnvironmentOptions().ToolPaletteAutoCollapse.Set(false);
        auto services = Service<IOTAPaletteServices>();
        form.FilterEdit().setFocus();
        Press("Tab");
        ASSERT_TRUE(palette.hasFocus());

        for (const auto& [key, shown] : KeyWalk) {
            Press(key);
            EXPECT_EQ(Buttons(palette), shown) << "after " << key;
        }
        // What the keys select is the picked tool; Enter runs a button's item, Escape picks nothing.
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TEdit");
        Press("Return");
        EXPECT_EQ(Supports<TComponentItem>(services->GetBaseGroup()->FindItem("Test.TEdit", true))->Executed, 1);
        Press("Up");
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TSpeedButton");
        Press("Escape");
        EXPECT_EQ(services->GetSelectedTool(), nullptr);
        EXPECT_EQ(palette.SelectedButton(), nullptr);

        // What an input method composes in the palette searches as typing does.
        QInputMethodEvent composed;
        composed.setCommitString(u"Sp"_qs);
        QCoreApplication::sendEvent(&palette, &composed);
        EXPECT_EQ(form.CurrentFilter(), "sp");
        EXPECT_TRUE(form.FilterEdit().hasFocus());
        EXPECT_EQ(Buttons(palette), "Additional([TSpeedButton])");
        Press("Escape");
        palette.setFocus();

        // A category closed from the keyboard stays closed the next time.
        Press("Up");
        Press("Up");
        Press("Up");
        Press("Left");
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) [Additional]+");
        Screenshot("tool-palette-keyboard");
    });
    Run({"-NS"}, [&] {
        TCategoryButtons& palette = OpenPaletteWithTheComponents().Palette();
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional+");
    });
}

TEST_F(ToolPaletteJourney, APackageThatLoadsBetweenTwoKeysLeavesTheKeysWhereTheyWere) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        EnvironmentOptions().ToolPaletteAutoCollapse.Set(false);
        auto services = Service<IOTAPaletteServices>();
        auto executed = [&](const char* name) {
            return Supports<TComponentItem>(services->GetBaseGroup()->FindItem(std::string("Test.") + name, true))
                ->Executed;
        };
        form.FilterEdit().setFocus();
        Press("Tab");
        ASSERT_TRUE(palette.hasFocus());
        // After each key the palette is filled again, as a package's load does, and the next key goes on from the
        // header or the button that the keys reached, in its category, open or closed. An unpick in the update, as the
        // load of the picked tool's own package makes, leaves a header that the keys reached selected.
        for (const auto& [key, shown] : KeyWalk) {
            Press(key);
            form.Modified();
            if (!palette.SelectedButton()) {
                const TPaletteUpdate load;
                services->SetSelectedTool(nullptr);
            }
            EXPECT_EQ(Buttons(palette), shown) << "reloaded after " << key;
            EXPECT_TRUE(palette.hasFocus()) << "reloaded after " << key;
        }
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TEdit");
        Press("Return");
        EXPECT_EQ(executed("TEdit"), 1);
        EXPECT_EQ(executed("TBitBtn"), 0);

        // So does a search: what it found, where the keys went in it, and what Enter runs.
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)");
        const struct {
            const char* Key;
            const char* Shown;
        } search[] = {
            {"B", "Standard([TButton] TLabel) Additional(TBitBtn TSpeedButton)"},
            {"U", "Standard([TButton]) Additional(TSpeedButton)"},
            {"Down", "Standard(TButton) [Additional](TSpeedButton)"},
            {"Down", "Standard(TButton) Additional([TSpeedButton])"},
            {"Up", "Standard(TButton) [Additional](TSpeedButton)"},
            {"Return", "Standard(TButton) [Additional](TSpeedButton)"},  // a header runs nothing
            {"Left", "Standard(TButton) [Additional]+"},
            {"Right", "Standard(TButton) [Additional](TSpeedButton)"},
            {"Up", "Standard([TButton]) Additional(TSpeedButton)"},
            {"Down", "Standard(TButton) [Additional](TSpeedButton)"},
            {"Down", "Standard(TButton) Additional([TSpeedButton])"},
        };
        for (const auto& [key, shown] : search) {
            Press(key);
            form.Modified();
            EXPECT_EQ(Buttons(palette), shown) << "reloaded after " << key;
            EXPECT_EQ(form.CurrentFilter(), form.FilterEdit().text().toLower().toStdString()) << "after " << key;
        }
        EXPECT_EQ(form.CurrentFilter(), "bu");
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TSpeedButton");
        Press("Return");
        EXPECT_EQ(executed("TSpeedButton"), 1);
        EXPECT_EQ(executed("TButton"), 0);
        EXPECT_EQ(form.CurrentFilter(), "");

        // A search left with the arrow keys in its box goes on from what the keys reached in the list.
        form.FilterEdit().setFocus();
        Type("bu");
        form.Modified();
        EXPECT_EQ(Buttons(palette), "Standard([TButton]) Additional(TSpeedButton)");
        Press("Down");
        form.Modified();
        EXPECT_EQ(Buttons(palette), "Standard(TButton) [Additional](TSpeedButton)");
        Press("Down");
        form.Modified();
        Press("Return");
        EXPECT_EQ(executed("TSpeedButton"), 2);
    });
}

TEST_F(ToolPaletteJourney, AnInstalledPackagesComponentsAreThereFromTheStart) {
    WithSettings([](TRegistryIniFile& settings) {
        settings.WriteString("Known IDE Packages", TestPackage("Components"), "Components");
    });
    Run({"-NS"}, [&] {
        WithoutNewItems();
        TCategoryButtons& palette = ToolForm()->Palette();
        WaitFor([&] { return palette.CategoryCount() == 2; });
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit TMemo) System(TTimer)");
        TakeTrace();
        Click(palette, "TMemo");
        Click(palette, "TMemo");
        EXPECT_EQ(TakeTrace(), "Execute TMemo");
    });
}

TEST_F(ToolPaletteJourney, AnItemThatKnowsHowToDropReachesTheAcceptorsOnlyWhileItIsDragged) {
    Run({"-NS"}, [&] {
        struct TDroppingItem : TBasePaletteItem, IOTAPaletteDragDropOp {
            using TBasePaletteItem::TBasePaletteItem;
            void DragOver(const Ref<IOTAPaletteDragAcceptor>&, int, int, TPaletteDragState state,
                          bool& accept) override {
                Calls.push_back(state == TPaletteDragState::Enter ? "enter" : "over");
                accept = Accept;
            }
            void DragDrop(const Ref<IOTAPaletteDragAcceptor>&, int x, int y) override {
                if (x < 0)
                    throw Exception("Cannot drop there");
                Calls.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
            }
            std::vector<std::string> Calls;
            bool Accept = true;
        };
        auto services = Service<IOTAPaletteServices>();
        auto item = New<TDroppingItem>("TPanel", "Test.TPanel");
        QWidget source, designer;
        const int withWindow = services->RegisterDragAcceptor(New<TTestAcceptor>(&designer));
        const int without = services->RegisterDragAcceptor(New<TTestAcceptor>(nullptr));
        TPaletteControlDataObject data(item, source);
        auto enter = [&](QWidget& window) {
            QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&window, &event);
            return event.isAccepted();
        };
        auto move = [&](QWidget& window) {
            QDragMoveEvent event(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&window, &event);
            return event.isAccepted();
        };
        auto drop = [&](QWidget& window, QPoint point) {
            QDropEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&window, &event);
            return event.isAccepted();
        };
        {
            const TPaletteDragTargets targets(item, source);
            EXPECT_TRUE(source.acceptDrops() && designer.acceptDrops());
            EXPECT_TRUE(enter(designer));
            // Refused on entry, the drag goes on reaching the window (Qt sends no moves after a refused entry),
            // and the moves tell where a drop may happen.
            item->Accept = false;
            EXPECT_TRUE(enter(designer));
            EXPECT_FALSE(move(designer));
            item->Accept = true;
            EXPECT_TRUE(move(designer));
            EXPECT_TRUE(drop(designer, QPoint(7, 9)));
            EXPECT_FALSE(drop(designer, QPoint(-1, 9)));  // what the item throws counts as a refusal
        }
        EXPECT_THAT(item->Calls, testing::ElementsAre("enter", "enter", "over", "over", "drop 7,9"));
        EXPECT_FALSE(source.acceptDrops() || designer.acceptDrops());
        drop(designer, QPoint(1, 1));
        EXPECT_EQ(item->Calls.size(), 5u);

        // An item that cannot be dropped leaves the acceptors out.
        {
            const TPaletteDragTargets targets(New<TBasePaletteItem>("TLabel", "Test.TLabel"), source);
            EXPECT_TRUE(source.acceptDrops());
            EXPECT_FALSE(designer.acceptDrops());
        }
        services->UnRegisterDragAcceptor(withWindow);
        services->UnRegisterDragAcceptor(without);

        // An item with data of its own puts it into the drag beside the palette's format, for any window to take.
        struct TTextItem : TBasePaletteItem, IOTAPaletteOleDragDropOp {
            using TBasePaletteItem::TBasePaletteItem;
            std::string GetFormat() override { return "text/x-component"; }
            bool QueryGetData(const std::string& format) override { return format == GetFormat(); }
            bool GetData(const std::string& format, std::string& data) override {
                if (format != GetFormat())
                    return false;
                data = "TMemo";
                return true;
            }
        };
        Ref<IOTABasePaletteItem> memo = New<TTextItem>("TMemo", "Test.TMemo");
        const TPaletteControlDataObject memoData(memo, source);
        EXPECT_TRUE(memoData.formats().contains("text/x-component"));
        EXPECT_TRUE(memoData.hasFormat("text/x-component"));
        EXPECT_FALSE(memoData.hasFormat("text/plain"));
        EXPECT_EQ(memoData.data("text/x-component").toStdString(), "TMemo");
        EXPECT_EQ(DraggedPaletteItem(memoData), memo);
        EXPECT_EQ(DraggedControl(memoData), &source);
        EXPECT_EQ(DraggedPaletteItem(QMimeData()), nullptr);
    });
}

TEST_F(ToolPaletteJourney, TheColourSchemeHiddenButtonsAndCopiesOutlastARestart) {
    auto colours = [](const TCategoryButtons& palette) {
        std::string seen;
        for (int index = 0; index < palette.CategoryCount(); ++index)
            seen += std::to_string(palette.Category(index).Color.rgb()) + " ";
        return seen;
    };
    // Each run is a process of its own: what the first saw goes to the second in a file.
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        // A new user starts with the first scheme: one colour for every category, bold captions and plus and minus.
        auto services = Service<IOTAPaletteServices>();
        const auto modern = services->GetColorSchemes().front();
        EXPECT_EQ(modern->GetName(), "Modern Color Scheme");
        EXPECT_FALSE(EnvironmentOptions().ToolPaletteFirstLoad.Value());
        EXPECT_EQ(palette.ButtonSize(), 22);
        EXPECT_TRUE(palette.BoldCaptions && palette.UsePlusMinus && palette.CaptionOnlyBorder);
        EXPECT_EQ(palette.Category(0).Color.rgb(), ToQColor(modern->GetColor(0).StartColor).rgb());
        EXPECT_EQ(palette.Category(1).Color, palette.Category(0).Color);

        // The user hides a button and copies another into a second category.
        TMappedComponentGroup& layout = form.Layout();
        layout.AddHiddenItem(services->GetBaseGroup()->FindItem("Test.TLabel", true));
        layout.CopyItem(services->GetBaseGroup()->FindItem("Test.TButton", true),
                        Supports<IOTAPaletteGroup>(layout.FindItem("Additional", false)));
        form.UpdateLayout();
        form.Modified();
        EXPECT_EQ(Buttons(palette), "Standard(TButton TEdit) Additional(TBitBtn TSpeedButton TButton)");

        // Then picks the rainbow on the colour page: each category takes a colour of its own at once.
        ExpectDialog("Options", [&](QWidget& dialog) {
            dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea("Environment Options.Tool Palette.Colors");
            Settle();
            auto& schemes = Get<QComboBox>("cmbxColorSchemes");
            EXPECT_EQ(FromQt(schemes.currentText()), "Modern Color Scheme");
            schemes.setFocus();
            Press("Down Down");
            EXPECT_EQ(FromQt(schemes.currentText()), "Rainbow Color Scheme");
            WaitFor([&] { return palette.Category(0).Color != palette.Category(1).Color; });
            Screenshot("tool-palette-colors");
            Journey::Click("OKButton");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
        EXPECT_FALSE(palette.UsePlusMinus);
        // The categories take the scheme's colours in turn.
        const auto scheme = services->GetColorSchemes()[2];
        int first = 0;
        while (first < scheme->GetCount() &&
               ToQColor(scheme->GetColor(first).StartColor).rgb() != palette.Category(0).Color.rgb())
            ++first;
        ASSERT_LT(first, scheme->GetCount());
        EXPECT_EQ(palette.Category(1).Color.rgb(),
                  ToQColor(scheme->GetColor((first + 1) % scheme->GetCount()).StartColor).rgb());
        Write("colours", colours(palette));
    });
    Run({"-NS"}, [&] {
        TCategoryButtons& palette = OpenPaletteWithTheComponents().Palette();
        EXPECT_EQ(Buttons(palette), "Standard(TButton TEdit) Additional(TBitBtn TSpeedButton TButton)");
        // Every category keeps the colour it had.
        EXPECT_EQ(colours(palette), Read("colours"));
        EXPECT_FALSE(palette.UsePlusMinus);
    });
    WithSettings([](TRegistryIniFile& settings) {
        EXPECT_EQ(settings.ReadString("ToolForm", "Last Color Scheme"), "DefaultColorScheme");
    });
}

TEST_F(ToolPaletteJourney, ButtonsWithoutCaptionsFlowDownBesideUprightCategoryCaptions) {
    Run({"-NS"}, [&] {
        WaitFor([] { return ToolForm() && ToolForm()->isVisible(); });
        AddComponents();
        // More buttons than fit in a row of the palette.
        auto services = Service<IOTAPaletteServices>();
        auto many = services->GetBaseGroup()->AddGroup("Many", "");
        for (int index = 1; index <= 30; ++index) {
            Ref<IOTABasePaletteItem> item = New<TComponentItem>(Format("C%.2d", index), Format("Test.C%.2d", index));
            many->AddItem(item);
            services->ItemAdded(many, item);
        }
        TCategoryButtons& palette = OpenPalette().Palette();
        WaitFor([&] { return palette.CategoryCount() == 3; });
        const auto setOptions = [&](const TStrings& boxes) {
            ExpectDialog("Options", [&](QWidget& dialog) {
                dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea("Environment Options.Tool Palette");
                Settle();
                for (const std::string& box : boxes)
                    Journey::Click(box);
                Journey::Click("OKButton");
            });
            Menu("ToolsOptionsItem");
            WaitForDialogs();
        };
        setOptions({"cbShowButtonCaptions", "cbVerticalCategoryCaptions"});
        WaitFor([&] { return palette.VerticalCaptions() && !palette.FullWidth(); });
        EXPECT_TRUE(palette.VerticalFlow()) << "the first start's choice";

        const QRect header = palette.CategoryRect(*palette.FindCategory("Many"));
        const QRect first = palette.ButtonRect(Button(palette, "C01")),
                    second = palette.ButtonRect(Button(palette, "C02"));
        EXPECT_LT(header.width(), header.height()) << "the header stands upright";
        EXPECT_GT(first.left(), header.left());
        EXPECT_EQ(first.top(), header.top());
        EXPECT_EQ(second.topLeft(), first.bottomLeft() + QPoint(0, 1)) << "the second button goes below the first";
        Screenshot("tool-palette-vertical");

        setOptions({"cbVerticalFlowLayout"});
        WaitFor([&] { return !palette.VerticalFlow(); });
        EXPECT_EQ(palette.ButtonRect(Button(palette, "C02")).topLeft(),
                  palette.ButtonRect(Button(palette, "C01")).topRight() + QPoint(1, 0))
            << "row by row, the second button goes beside the first";
    });
}

TEST_F(ToolPaletteJourney, TheCategoriesListOpensACategoryAndScrollsToIt) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        palette.SetCollapsed(palette.Category(1), true);
        ASSERT_TRUE(EnvironmentOptions().ToolPaletteFirstPopup.Value());

        QTest::mouseClick(&Get<QToolButton>("tbCategories"), Qt::LeftButton);
        TCategoriesPopup* popup = form.CategoriesPopup();
        ASSERT_TRUE(popup);
        WaitFor([&] { return popup->isVisible(); });
        QListWidget& list = popup->List();
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(FromQt(list.item(1)->text()), "Additional");
        // Sized once to a row for each category; that size is kept from then on.
        EXPECT_FALSE(EnvironmentOptions().ToolPaletteFirstPopup.Value());
        EXPECT_EQ(EnvironmentOptions().ToolPaletteCategoriesPopupHeight.Value(), popup->height());
        EXPECT_EQ(popup->height(), popup->HeightOfRows(2));
        Screenshot("tool-palette-categories");
        // Its grip sizes it by whole rows and columns of entries, never below two rows.
        const int row = popup->RowHeight();
        const int width = popup->width();
        for (const auto& [dragged, rows] : {std::pair{3 * row + row / 3, 3}, {5 * row - row / 3, 5}, {row, 2}}) {
            popup->resize(width + popup->ButtonWidth() / 3, popup->HeightOfRows(0) + dragged);
            EXPECT_EQ(popup->height(), popup->HeightOfRows(rows)) << dragged;
            EXPECT_EQ(popup->width(), width) << dragged;
        }
        popup->resize(width + popup->ButtonWidth(), popup->HeightOfRows(2));
        EXPECT_EQ(popup->width(), width + popup->ButtonWidth());
        popup->resize(width, popup->height());

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
        EXPECT_FALSE(popup->isVisible());
        EXPECT_FALSE(palette.Category(1).Collapsed);
        EXPECT_EQ(palette.SelectedCategory(), &palette.Category(1));

        // The button toggles the list.
        QTest::mouseClick(&Get<QToolButton>("tbCategories"), Qt::LeftButton);
        WaitFor([&] { return popup->isVisible(); });
        Press("Escape");
        WaitFor([&] { return !popup->isVisible(); });
    });
}

TEST_F(ToolPaletteJourney, TheUserHidesCopiesAndRenamesOnThePaletteItselfAndResetsIt) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();

        // Over a button of the services the menu hides it; only a copy can be deleted.
        TMenu* menu = &RightClick(palette, At(palette, "TLabel"));
        EXPECT_EQ(FromQt(FindMenuItem(menu, "HideButton1")->text()), "&Hide \"TLabel\" Button");
        EXPECT_FALSE(FindMenuItem(menu, "DeleteButton1")->isEnabled());
        EXPECT_EQ(FromQt(FindMenuItem(menu, "mnuRenameCategory")->text()), "Re&name \"Standard\" Category");
        EXPECT_FALSE(FindMenuItem(menu, "mnuShowButton")->isEnabled());
        Choose(*menu, "HideButton1");
        EXPECT_EQ(Buttons(palette), "Standard(TButton TEdit) Additional(TBitBtn TSpeedButton)");

        // Dropped with Ctrl, a button is copied; the copy can be deleted, not hidden.
        DropOn(palette, "TBitBtn", "TButton", Qt::ControlModifier);
        EXPECT_EQ(Buttons(palette), "Standard(TBitBtn TButton TEdit) Additional(TBitBtn TSpeedButton)");
        menu = &RightClick(palette, At(palette, "TButton") - QPoint(0, palette.ButtonSize()));
        EXPECT_TRUE(FindMenuItem(menu, "DeleteButton1")->isEnabled());
        EXPECT_FALSE(FindMenuItem(menu, "HideButton1")->isEnabled());
        menu->close();

        // A category's caption is edited in place; another category's name is refused.
        menu = &RightClick(palette, AtHeader(palette, "Additional"));
        Choose(*menu, "mnuRenameCategory");
        ExpectMessage("A category named \"standard\" already exists");
        Rename(palette, "standard");
        WaitForDialogs();
        EXPECT_EQ(Buttons(palette), "Standard(TBitBtn TButton TEdit) Additional(TBitBtn TSpeedButton)");
        RightClick(palette, AtHeader(palette, "Additional"));
        Choose(Get<TMenu>("popPalette"), "mnuRenameCategory");
        Rename(palette, "  Extra ");
        EXPECT_EQ(Buttons(palette), "Standard(TBitBtn TButton TEdit) Extra(TBitBtn TSpeedButton)");

        // With auto-collapse, a category that opens closes the others; Expand All waits until it is off.
        palette.SetCollapsed(*palette.FindCategory("Standard"), true);
        palette.SetCollapsed(*palette.FindCategory("Standard"), false);
        EXPECT_EQ(Buttons(palette), "Standard(TBitBtn TButton TEdit) Extra+");
        menu = &RightClick(palette, At(palette, "TEdit"));
        EXPECT_FALSE(FindMenuItem(menu, "UncollapseAll1")->isEnabled());
        Choose(*menu, "AutoCollapse1");
        EXPECT_FALSE(EnvironmentOptions().ToolPaletteAutoCollapse.Value());
        Choose(RightClick(palette, At(palette, "TEdit")), "UncollapseAll1");
        EXPECT_EQ(Buttons(palette), "Standard(TBitBtn TButton TEdit) Extra(TBitBtn TSpeedButton)");

        // Plug-ins' entries stand between the two separators, the last registered first.
        auto extensions = Service<INTAPaletteContextMenu>();
        QAction first("First plug-in entry");
        QAction second("Second plug-in entry");
        extensions->AddMenuItem(&first);
        extensions->AddMenuItem(&second);
        menu = &RightClick(palette, At(palette, "TEdit"));
        const auto items = menu->actions();
        const auto top = items.indexOf(FindMenuItem(menu, "mnuSeperatorTop"));
        ASSERT_GE(top, 0);
        EXPECT_EQ(items[top + 1], &second);
        EXPECT_EQ(items[top + 2], &first);
        EXPECT_EQ(items[top + 3], FindMenuItem(menu, "mnuSeperatorBottom"));
        menu->close();
        extensions->RemoveMenuItem(&first);
        extensions->RemoveMenuItem(&second);
        menu = &RightClick(palette, At(palette, "TEdit"));
        EXPECT_FALSE(menu->actions().contains(&first));
        menu->close();

        // The hidden button waits in the menu, under its category.
        menu = &RightClick(palette, At(palette, "TEdit"));
        EXPECT_TRUE(FindMenuItem(menu, "mnuShowButton")->isEnabled());
        QMenu* hidden = FindMenuItem(menu, "mnuShowButton")->menu();
        ASSERT_EQ(hidden->actions().size(), 3);  // Standard, a separator and Show All Buttons
        EXPECT_EQ(FromQt(hidden->actions()[0]->text()), "Standard");
        menu->close();

        // A header dropped on another category takes its place.
        TControlDataObject header(palette);
        header.setData(TCategoryButtons::CategoryMimeType, "Extra");
        const QPoint standard = AtHeader(palette, "Standard");
        QDragEnterEvent enter(standard, Qt::MoveAction, &header, Qt::LeftButton, {});
        QCoreApplication::sendEvent(palette.viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(standard, Qt::MoveAction, &header, Qt::LeftButton, {});
        QCoreApplication::sendEvent(palette.viewport(), &drop);
        EXPECT_EQ(Buttons(palette), "Extra(TBitBtn TSpeedButton) Standard(TBitBtn TButton TEdit)");
        Screenshot("tool-palette-edited");
    });
    Run({"-NS"}, [&] {
        // All of it is kept.
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        EXPECT_EQ(Buttons(palette), "Extra(TBitBtn TSpeedButton) Standard(TBitBtn TButton TEdit)");

        // A new category; an empty one goes again without a question.
        ExpectDialog("InputDialog", [](QWidget&) {
            Fill("InputEdit", "Mine");
            Journey::Click("OKButton");
        });
        Choose(RightClick(palette, At(palette, "TEdit")), "NewCategory1");
        WaitForDialogs();
        EXPECT_EQ(Buttons(palette), "Extra(TBitBtn TSpeedButton) Standard(TBitBtn TButton TEdit) [Mine]()");
        Choose(RightClick(palette, AtHeader(palette, "Mine")), "actnRemoveCategory1");
        EXPECT_EQ(Buttons(palette), "Extra(TBitBtn TSpeedButton) Standard(TBitBtn TButton TEdit)");

        // Reset brings back the services' order and the hidden button.
        ExpectMessage("reset the palette to its original configuration", "YesButton");
        Choose(RightClick(palette, At(palette, "TEdit")), "ResetPalette1");
        WaitForDialogs();
        EXPECT_THAT(Buttons(palette), testing::HasSubstr("Additional(TBitBtn TSpeedButton)"));
        EXPECT_THAT(Buttons(palette), testing::HasSubstr("TButton TLabel TEdit"));
    });
}

TEST_F(ToolPaletteJourney, WhatTheUserChangesWhileAPackageRegistersIsKeptWhenTheIDEEndsFirst) {
    auto addLate = [] {
        auto services = Service<IOTAPaletteServices>();
        auto group = services->GetBaseGroup()->AddGroup("Late", "");
        Ref<IOTABasePaletteItem> item = New<TComponentItem>("TLate", "Test.TLate");
        group->AddItem(item);
        services->ItemAdded(group, item);
    };
    Run({"-NS"}, [&] {
        TCategoryButtons& palette = OpenPaletteWithTheComponents().Palette();

        // A package that loads now holds the palette as it is while it registers its items, after the palette has
        // read the stored layout; the user goes on meanwhile, and the IDE ends before the package is done.
        auto services = Service<IOTAPaletteServices>();
        services->BeginUpdate();
        addLate();
        Choose(RightClick(palette, At(palette, "TLabel")), "HideButton1");
        RightClick(palette, AtHeader(palette, "Additional"));
        Choose(Get<TMenu>("popPalette"), "mnuRenameCategory");
        Rename(palette, "Extra");
        EXPECT_EQ(Buttons(palette), "Standard(TButton TEdit) Extra(TBitBtn TSpeedButton)");
    });
    Run({"-NS"}, [&] {
        AddComponents();
        addLate();
        TCategoryButtons& palette = OpenPalette().Palette();
        WaitFor([&] { return palette.CategoryCount() == 3; });
        EXPECT_EQ(Buttons(palette), "Standard(TButton TEdit) Extra(TBitBtn TSpeedButton) Late(TLate)");
    });
}

TEST_F(ToolPaletteJourney, ACategoryTheUserAddsStaysWhileEmptyAsPackagesLoadAndAfterARestart) {
    Run({"-NS"}, [&] {
        TCategoryButtons& palette = OpenPaletteWithTheComponents().Palette();
        for (const char* name : {"Mine", "Gone"}) {
            ExpectDialog("InputDialog", [name](QWidget&) {
                Fill("InputEdit", name);
                Journey::Click("OKButton");
            });
            Choose(RightClick(palette, At(palette, "TEdit")), "NewCategory1");
            WaitForDialogs();
        }
        PackageRegisters("TLate");
        EXPECT_EQ(Buttons(palette),
                  "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Mine() [Gone]() Late(TLate)");

        // The menu acts on the category that it was opened over, though a package's load fills the palette anew
        // meanwhile.
        TMenu& menu = RightClick(palette, AtHeader(palette, "Gone"));
        PackageRegisters("TLater");
        Choose(menu, "actnRemoveCategory1");
        EXPECT_EQ(Buttons(palette),
                  "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Mine() Late(TLate TLater)");

        // A caption being edited keeps what the user types though a package loads meanwhile, whose component shows
        // once the edit has ended.
        Choose(RightClick(palette, AtHeader(palette, "Mine")), "mnuRenameCategory");
        PackageRegisters("TLatest");
        Rename(palette, "Ours");
        EXPECT_EQ(Buttons(palette),
                  "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Ours() Late(TLate TLater TLatest)");
    });
    Run({"-NS"}, [&] {
        // Kept, empty, under its new name; what was removed or renamed away stays gone.
        AddComponents();
        TCategoryButtons& palette = OpenPalette().Palette();
        WaitFor([&] { return palette.CategoryCount() == 3; });
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton) Ours()");
    });
}

TEST_F(ToolPaletteJourney, WithNoFormOpenThePaletteOffersTheGallerysNewItems) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPalette();
        TCategoryButtons& palette = form.Palette();
        WaitFor([&] { return palette.FindCategory("Other Files") != nullptr; });
        EXPECT_THAT(Buttons(palette), testing::HasSubstr("Other Files(Text File Project Group)"));
        Screenshot("tool-palette-new-items");
        EXPECT_FALSE(MainProjectGroup().HasProjectGroup());
        Click(palette, "Project Group");
        Click(palette, "Project Group");
        WaitFor([] { return MainProjectGroup().HasProjectGroup(); });

        // An item without a category is left out, and those after it still come.
        RegisterNewHandler(New<TGalleryCategory>("", "", QIcon()), "Loose", "", "Test.Loose", ItemClass<TNewTemplate>);
        RegisterNewHandler(GalleryCategoryManager->FindCategory("Quorvel.Perrin.Other"), "Note", "", "Test.Note",
                           ItemClass<TNewTemplate>);
        EnvironmentOptions().EvToolPaletteOptionsChanged.Send();
        WaitFor([&] { return ContainsStr(Buttons(palette), "Other Files(Note Text File Project Group)"); });
        EXPECT_FALSE(ContainsStr(Buttons(palette), "Loose"));

        // While a designer is active they give way to its components.
        auto services = Service<IOTAPaletteServices>();
        services->AddPaletteDesignerState("sfm");
        WaitFor([&] { return palette.FindCategory("Other Files") == nullptr; });
        services->RemovePaletteState(DesignerActiveState);
        WaitFor([&] { return palette.FindCategory("Other Files") != nullptr; });

        // The option takes them away and brings them back.
        WithoutNewItems();
        WaitFor([&] { return palette.FindCategory("Other Files") == nullptr; });
        EnvironmentOptions().ToolPaletteShowPaletteWizards.Set(true);
        EnvironmentOptions().EvToolPaletteOptionsChanged.Send();
        WaitFor([&] { return palette.FindCategory("Other Files") != nullptr; });
    });
}

TEST_F(ToolPaletteJourney, DesignerInsightNarrowsToTheNamesThatBeginWithWhatIsTyped) {
    Run({"-NS"}, [&] {
        AddComponents();
        // The designer's keys go to the popup while it shows.
        THookControlList designerKeys;
        auto typed = [&](Qt::Key key, const QString& text = {}) {
            const QKeyEvent event(QEvent::KeyPress, key, {}, text);
            return designerKeys.Perform([&](IEditorHook& hook) { return hook.KeyDown(event); });
        };
        EnvironmentOptions().DesignerInsightWidth.Set(40);
        TDesignerInsightPopup popup(&designerKeys);
        EXPECT_EQ(popup.width(), 100);  // never smaller than that
        popup.resize(300, 200);
        popup.Popup({10, 10});
        TCategoryButtons& buttons = popup.Buttons();
        EXPECT_EQ(Buttons(buttons), "Standard([TButton] TLabel TEdit) Additional(TBitBtn TSpeedButton)");

        const struct {
            Qt::Key Key;
            const char* Text;
            const char* Filter;
            const char* Shown;
        } steps[] = {
            {Qt::Key_T, "t", "t", "Standard([TButton] TLabel TEdit) Additional(TBitBtn TSpeedButton)"},
            {Qt::Key_B, "b", "tb", "Standard([TButton]) Additional(TBitBtn)"},
            {Qt::Key_X, "x", "tb", "Standard([TButton]) Additional(TBitBtn)"},  // matches nothing: taken back
            {Qt::Key_I, "i", "tbi", "Additional([TBitBtn])"},
            {Qt::Key_Backspace, "", "tb", "Standard([TButton]) Additional(TBitBtn)"},
            {Qt::Key_Shift, "", "tb", "Standard([TButton]) Additional(TBitBtn)"},
        };
        for (const auto& [key, text, filter, shown] : steps) {
            EXPECT_EQ(typed(key, text), THookResult::Swallow);
            EXPECT_EQ(popup.Filter(), filter) << text;
            EXPECT_EQ(Buttons(buttons), shown) << text;
        }
        // Enter on a header passes on to it and leaves the popup open; on a button it runs the button's item and
        // closes the popup, which keeps its size.
        typed(Qt::Key_Down);
        EXPECT_EQ(buttons.FocusedButton(), nullptr);
        typed(Qt::Key_Return);
        EXPECT_TRUE(popup.isVisible());
        typed(Qt::Key_Return);
        typed(Qt::Key_Down);
        typed(Qt::Key_Return);
        auto services = Service<IOTAPaletteServices>();
        EXPECT_EQ(Supports<TComponentItem>(services->GetBaseGroup()->FindItem("Test.TBitBtn", true))->Executed, 1);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(designerKeys.Count(), 0);
        EXPECT_EQ(EnvironmentOptions().DesignerInsightWidth.Value(), 300);

        // Opened again, it lists everything; Escape closes it.
        popup.Popup({10, 10});
        EXPECT_EQ(popup.Filter(), "");
        EXPECT_EQ(buttons.CategoryCount(), 2);
        typed(Qt::Key_Escape);
        EXPECT_FALSE(popup.isVisible());
    });
}

TEST_F(ToolPaletteJourney, UndoWhileTheSearchBoxHasTheFocusTakesBackTheSearchAndLeavesTheEditorAlone) {
    Run({"-NS", Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n")}, [&] {
        const auto modified = [] { return FindTopEditWindow()->StatusBar().PanelText(spModified); };
        Type("x");
        ASSERT_EQ(modified(), "Modified");
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        form.FilterEdit().setFocus();
        EXPECT_FALSE(FindItem("EditUndoItem")->isEnabled());
        Type("lab");
        WaitFor([&] { return form.CurrentFilter() == "lab"; });
        // The user sees the palette narrow, and the commands follow at the next idle moment.
        Settle();
        EXPECT_EQ(Buttons(palette), "Standard([TLabel])");
        // The toolbar's Undo, which the typing turned on, takes the typing back and the palette shows all again.
        EXPECT_TRUE(FindItem("EditUndoItem")->isEnabled());
        Menu("EditUndoItem");
        WaitFor([&] { return form.CurrentFilter().empty(); });
        Settle();
        EXPECT_EQ(FromQt(form.FilterEdit().text()), "");
        EXPECT_EQ(Buttons(palette), "Standard(TButton TLabel TEdit) Additional(TBitBtn TSpeedButton)");
        EXPECT_TRUE(form.FilterEdit().hasFocus());
        EXPECT_FALSE(FindItem("EditUndoItem")->isEnabled());
        EXPECT_EQ(modified(), "Modified");  // the unit's typing stays
        Menu("EditRedoItem");
        WaitFor([&] { return form.CurrentFilter() == "lab"; });
        Menu("FileSaveAllItem");
    });
}

TEST_F(ToolPaletteJourney, ASearchTypedWhileAPackageLoadsShowsItsMatchesAtEachKey) {
    Run({"-NS"}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        TCategoryButtons& palette = form.Palette();
        auto services = Service<IOTAPaletteServices>();
        form.FilterEdit().setFocus();
        // A package's load, held open over the keys: one component goes with its package, a new one arrives.
        auto load = std::make_unique<TPaletteUpdate>();
        auto standard = services->GetBaseGroup()->FindItemGroup("Test.TBitBtn");
        Ref<IOTABasePaletteItem> gone = standard->FindItem("Test.TBitBtn", false);
        standard->RemoveItem("Test.TBitBtn", false);
        services->ItemRemoved(standard, gone);
        auto late = services->GetBaseGroup()->AddGroup("Late", "");
        Ref<IOTABasePaletteItem> arrived = New<TComponentItem>("TBucket", "Test.TBucket");
        late->AddItem(arrived);
        services->ItemAdded(late, arrived);
        Settle();
        const struct {
            const char* Key;
            const char* Shown;
        } keys[] = {
            {"B", "Standard([TButton] TLabel) Additional(TSpeedButton)"},
            {"U", "Standard([TButton]) Additional(TSpeedButton)"},
            {"Backspace", "Standard([TButton] TLabel) Additional(TSpeedButton)"},
            {"Backspace", "Standard([TButton] TLabel TEdit) Additional(TSpeedButton)"},  // the pick stays
            {"U", "Standard([TButton]) Additional(TSpeedButton)"},
        };
        for (const auto& [key, shown] : keys) {
            Press(key);
            Settle();
            EXPECT_EQ(Buttons(palette), shown) << "in the load, after " << key;
        }
        EXPECT_TRUE(form.FilterEdit().hasFocus());
        load.reset();
        Settle();
        EXPECT_EQ(form.CurrentFilter(), "u");
        EXPECT_EQ(Buttons(palette), "Standard([TButton]) Additional(TSpeedButton) Late(TBucket)");
        EXPECT_EQ(services->GetSelectedTool()->GetName(), "TButton");
        EXPECT_TRUE(form.FilterEdit().hasFocus());
    });
}

TEST_F(ToolPaletteJourney, APackageLoadedWhileTheSearchIsTypedLeavesItsUndoStep) {
    Run({"-NS", Write("Unit1.pas", "unit Unit1;\n\ninterface\n\nimplementation\n\nend.\n")}, [&] {
        TToolForm& form = OpenPaletteWithTheComponents();
        form.FilterEdit().setFocus();
        Type("lab");
        WaitFor([&] { return form.CurrentFilter() == "lab"; });
        // The palette is filled again under the search, as a package that loads meanwhile has it.
        form.Modified();
        Settle();
        EXPECT_EQ(FromQt(form.FilterEdit().text()), "lab");
        EXPECT_EQ(Buttons(form.Palette()), "Standard([TLabel])");
        EXPECT_TRUE(form.FilterEdit().hasFocus());
        EXPECT_TRUE(form.FilterEdit().isUndoAvailable());
        EXPECT_TRUE(FindItem("EditUndoItem")->isEnabled());
        Menu("EditUndoItem");
        WaitFor([&] { return form.CurrentFilter().empty(); });
        EXPECT_EQ(FromQt(form.FilterEdit().text()), "");
    });
}

}  // namespace
}  // namespace tavrin
