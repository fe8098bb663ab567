#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/IDEInsight.h"
#include "tavrin/services/ui/PageScanner.h"

/// What the IDE's search finds on the pages of the options dialogs, read as `services/ui/PageScanner.h` reads a page.
namespace tavrin {

/// The pages of Tools > Options in the dialog's order, those of the add-in modules included. Pages of plug-ins, which
/// their own items cover, are left out, and so are pages that have neither area nor caption.
std::vector<TScannedPage> ScanEnvironmentPages();

/// Opens Tools > Options on the page, with the focus on the control when one is named; saves when it is accepted.
void ShowEnvironmentOptionPage(std::string_view area, std::string_view caption, std::string_view controlName = {});
/// The same for a page's path (area and caption joined by "."). A build that runs is stopped first, asking the user
/// about one in the background, and the dialog opens once its thread has ended: the window goes on meanwhile, and a
/// page asked for again meanwhile takes the place of the first.
void ShowEnvironmentOptionsAt(std::string path, std::string controlName);

/// An item of the search that opens a page of Tools > Options: titled "<caption> page", described by its area.
class TIDEInsightEnvPage : public INTAIDEInsightItem {
public:
    TIDEInsightEnvPage(std::string area, std::string caption) : Area(std::move(area)), Caption(std::move(caption)) {}

    void Execute() override;
    std::string GetDescription() override;
    bool GetDescriptionSearchable() override { return true; }
    bool GetGlyph(QIcon& glyph) override;
    bool GetSticky() override { return true; }
    std::string GetTitle() override;
    bool GetVisible() override { return true; }
    void Update() override {}

    const std::string Area, Caption;
};

/// A control of such a page, titled by its text: opens the page with the focus on it.
class TIDEInsightEnvPageOption : public TIDEInsightEnvPage {
public:
    TIDEInsightEnvPageOption(std::string area, std::string caption, std::string text, std::string controlName)
        : TIDEInsightEnvPage(std::move(area), std::move(caption)),
          Text(std::move(text)),
          ControlName(std::move(controlName)) {}

    void Execute() override;
    std::string GetDescription() override;
    std::string GetTitle() override { return Text; }

    const std::string Text, ControlName;
};

/// The caption without its accelerator marks: "&&" stays as one "&", a single "&" goes, and so do outer blanks.
std::string StripAmpersand(std::string_view caption);

inline constexpr char sPreferencesCategory[] = "Preferences";

/// Adds the item of a page and one per control, under "Preferences". The opener runs for each of them with the page's
/// area and caption and the control's name (empty for the page).
using TOptionPageOpener =
    std::function<void(const std::string& area, const std::string& caption, const std::string& controlName)>;
/// Such items are listed only while `available` holds, when it is given: those of the project options while a project
/// is open.
void AddPageItems(IOTAIDEInsightService& service, const TScannedPage& page, TOptionPageOpener opener,
                  std::function<bool()> available = {});

/// Other options dialogs, such as the project options, add their pages to the search through a source.
using TOptionPageSource = std::function<void(IOTAIDEInsightService&)>;
void RegisterOptionPageSource(std::string_view name, TOptionPageSource source);
void UnregisterOptionPageSource(std::string_view name);

/// What the option-page source of the search runs once: the items of every page of Tools > Options, then those of the
/// registered sources. The items are sticky.
void AddOptionPages(IOTAIDEInsightService& service);

}  // namespace tavrin
