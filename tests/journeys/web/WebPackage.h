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
    /// The module's designer: the Object Inspector, once it has the focus, leaves no designer active.
    Ref<IDesigner> Designer;

    Ref<IDesignComponent> Make(std::string_view className,
                               std::initializer_list<std::pair<const char*, std::string>> values = {}) {
        const auto component = Designer->CreateComponent(className, nullptr, std::nullopt);
        for (const auto& [name, value] : values)
            Set(component, name, value);
        return component;
    }
    /// Sets a property as the Object Inspector does.
    void Set(const Ref<IDesignComponent>& component, std::string_view name, std::string_view value) {
        component->SetPropValue(name, value);
        Designer->Modified();
    }

    /// A new Pagewell application in place of a new application, its page named so, or as the wizard proposes.
    void NewPagewellApplication(std::string pageName = "") {
        Menu("File|New|Application");
        WaitForDialogs();
        NewOtherItem("Pagewell Application", [&] {
            ExpectDialog("New Pagewell Application", [pageName](QWidget&) {
                if (!pageName.empty())
                    Fill("edPageName", pageName);
                Click("OKButton");
            });
        });
    }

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
