#pragma once

#include "base/Environment.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "tests/journeys/designer/DesignerUser.h"
#include "ui/QtText.h"

/// The web design package among the user's installed design packages, as Component > Install Packages leaves it.
inline void InstallWebDesignPackage(TRegistryIniFile& settings) {
    settings.WriteString("Known Packages", JoinPath(InstallDirectory(), "bin/Quenmar.qpl"),
                         "Lintera Pagewell web design package");
}

/// A user of the web design package's editors.
struct WebUser : DesignerUser {
    /// Clicks the palette's button twice: the component goes onto the module, which shows no surface of its own.
    static Ref<IDesignComponent> AddFromPalette(std::string_view caption) {
        if (!tavrin::ToolForm() || !tavrin::ToolForm()->isVisible())
            Menu("ViewToolPaletteItem");
        WaitFor([] { return tavrin::ToolForm() && tavrin::ToolForm()->isVisible(); });
        TCategoryButtons& palette = tavrin::ToolForm()->Palette();
        TButtonItem* found = nullptr;
        WaitFor([&] {
            for (int index = 0; index < palette.CategoryCount() && !found; ++index)
                for (const auto& button : palette.Category(index).Items)
                    if (button->Caption == caption)
                        found = button.get();
            return found != nullptr;
        });
        palette.ScrollIntoView(*found);
        const auto before = ActiveDesigner()->GetComponents().size();
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(palette.viewport(), Qt::LeftButton, {}, palette.ButtonRect(*found).center());
        Settle();
        WaitFor([&] { return ActiveDesigner()->GetComponents().size() > before; });
        return ActiveDesigner()->GetComponents().back();
    }


    /// Adds everything the adapter offers through its Fields editor (verb 0) or its Actions editor (verb 1), whose
    /// "Add All" button the user clicks, and closes the editor.
    static void AddAllItems(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& adapter, int verb) {
        designer->SelectComponent(adapter);
        designer->GetComponentEditor(adapter)->ExecuteVerb(verb);
        const std::string title = "Editing " + adapter->GetName() + (verb == 0 ? ".Data" : ".Actions");
        WaitFor([&] { return FrontWindow().objectName() == "WebComponentsEditor" && FrontWindow().windowTitle() == ToQt(title); });
        Click("VerbButton1");
        Settle();
        Get("WebComponentsEditor").close();
        Settle();
    }
};
