/*
 * Feeds the IDE's search with the option pages and the controls on them. ScanEnvironmentPages
 * reads area, caption and control captions from each page, and AddPageItems turns these into one
 * search item for the page and one for each control. Executing an item opens the options at its
 * page, or calls an opener when the page belongs to another dialog. Such dialogs register a named
 * source, which AddOptionPages calls after it has added the environment pages.
 */
#include "tavrin/workbench/options/OptionPageScanner.h"

#include <map>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/workbench/options/EnvironmentFile.h"
#include "ui/Components.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

/// The image of an option page among the IDE's images.
constexpr int EnvPageImageIndex = 36;

// Created on first use, so a source can be registered without regard to the order in which static
// objects are set up. The transparent comparison lets a string_view be looked up without making a
// string.
std::map<std::string, TOptionPageSource, std::less<>>& OptionPageSources() {
    static std::map<std::string, TOptionPageSource, std::less<>> sources;
    return sources;
}

}  // namespace

std::vector<TScannedPage> ScanEnvironmentPages() {
    std::vector<TScannedPage> scanned;
    // Shared by both passes below. The scan fills area and caption and leaves the captions in the
    // scanner; when it returns false, the page is dropped.
    const auto read = [&scanned](std::string_view className, const auto& scan) {
        TClassResourceScanner scanner;
        TScannedPage page{std::string(className), {}, {}, {}};
        if (scan(scanner, page)) {
            page.Controls = scanner.Captions();
            scanned.push_back(std::move(page));
        }
    };
    // A described page is read without being made; another is made and read. One that cannot be made is left out
    // here, and says why when the user opens Tools > Options.
    for (const std::string& className : EnvironmentOptions().PageClasses())
        read(className, [&](TClassResourceScanner& scanner, TScannedPage& page) {
            return scanner.Scan(className, page.Area, page.Caption);
        });
    // Pages that a module makes without a class, as for plug-ins, are there only once made: in a dialog never shown.
    TDefaultEnvironmentDialog dialog;
    // The dialog is local and owns what is added to it for the length of this function, so only
    // the texts read from the sheets go into the result.
    EnvironmentOptions().AddUnnamedPages(dialog);
    for (const TPropertySheet* sheet : dialog.Pages().Sheets()) {
        if (sheet->SheetClassName().empty())
            continue;
        read(sheet->SheetClassName(), [&](TClassResourceScanner& scanner, TScannedPage& page) {
            return scanner.Scan(*sheet, page.Area, page.Caption);
        });
    }
    return scanned;
}

void ShowEnvironmentOptionPage(std::string_view area, std::string_view caption, std::string_view controlName) {
    ShowEnvironmentOptionsAt(PagePath(area, caption), std::string(controlName));
}

void ShowEnvironmentOptionsAt(std::string path, std::string controlName) {
    // Only the address matters: being static, it is the same on every call and identifies this
    // waiter.
    static const bool waiter = false;
    CancelBackgroundCompileThen(
        [path = std::move(path), controlName = std::move(controlName)] {
            // The action may run after this function has returned, which is why it owns both
            // strings. The options file is written only when Edit reports true.
            if (EnvironmentOptions().Edit(path, controlName))
                SaveEnvOptions();
        },
        &waiter, true);
}

std::string StripAmpersand(std::string_view caption) {
    // Captions can be padded for display: " Explorer options " becomes "Explorer options".
    return Trim(StripHotkey(caption));
}

void TIDEInsightEnvPage::Execute() {
    ShowEnvironmentOptionPage(Area, Caption);
}

std::string TIDEInsightEnvPage::GetDescription() {
    return ReplaceStr(Area, ".", " | ");
}

bool TIDEInsightEnvPage::GetGlyph(QIcon& glyph) {
    TImageList* images = QuorvelIDE ? QuorvelIDE->GetImageList() : nullptr;
    // Also covers an image list that is too short; glyph is then left as it was.
    if (!images || EnvPageImageIndex >= images->Count())
        return false;
    glyph = images->Icon(EnvPageImageIndex);
    return true;
}

std::string TIDEInsightEnvPage::GetTitle() {
    return Format("%s page", Caption);
}

void TIDEInsightEnvPageOption::Execute() {
    ShowEnvironmentOptionPage(Area, Caption, ControlName);
}

std::string TIDEInsightEnvPageOption::GetDescription() {
    // Area "Tools.Editor" with caption "Colors" gives "Tools | Editor | Colors"; without an area
    // the caption stands alone, with no leading bar.
    return Area.empty() ? Caption : TIDEInsightEnvPage::GetDescription() + " | " + Caption;
}

namespace {

/// An item whose page belongs to another dialog, which opens it its own way, and may be there only at times.
template <class TBase>
class TOpenedBy : public TBase {
public:
    // The first three arguments stay in the wrapper, and the rest go to the constructor of TBase.
    // The control name is kept here because the wrapper also serves the item of a whole page,
    // which passes an empty one.
    template <class... TArgs>
    explicit TOpenedBy(TOptionPageOpener opener, std::function<bool()> available, std::string controlName,
                       TArgs&&... args)
        : TBase(std::forward<TArgs>(args)...),
          FOpener(std::move(opener)),
          FAvailable(std::move(available)),
          FControlName(std::move(controlName)) {}
    void Execute() override { FOpener(this->Area, this->Caption, FControlName); }
    // Asked on each call, so an item can come and go without being registered again. Without a
    // function the item is always visible.
    bool GetVisible() override { return !FAvailable || FAvailable(); }

private:
    TOptionPageOpener FOpener;
    std::function<bool()> FAvailable;
    std::string FControlName;
};

}  // namespace

void AddPageItems(IOTAIDEInsightService& service, const TScannedPage& page, TOptionPageOpener opener,
                  std::function<bool()> available) {
    // No opener means a page of the environment options, whose items open themselves; available
    // plays no part then.
    if (!opener) {
        service.AddItem(New<TIDEInsightEnvPage>(page.Area, page.Caption), sPreferencesCategory);
        for (const auto& control : page.Controls)
            service.AddItem(
                New<TIDEInsightEnvPageOption>(page.Area, page.Caption, StripAmpersand(control.Caption), control.Name),
                sPreferencesCategory);
        return;
    }
    // Opener and available are copied into each item, not moved, as a page with three controls
    // makes four items.
    service.AddItem(New<TOpenedBy<TIDEInsightEnvPage>>(opener, available, "", page.Area, page.Caption),
                    sPreferencesCategory);
    for (const auto& control : page.Controls)
        service.AddItem(
            New<TOpenedBy<TIDEInsightEnvPageOption>>(opener, available, control.Name, page.Area, page.Caption,
                                                     StripAmpersand(control.Caption), control.Name),
            sPreferencesCategory);
}

void RegisterOptionPageSource(std::string_view name, TOptionPageSource source) {
    // Registering a name again replaces its source, so a dialog does not appear twice.
    OptionPageSources().insert_or_assign(std::string(name), std::move(source));
}

void UnregisterOptionPageSource(std::string_view name) {
    if (const auto found = OptionPageSources().find(name); found != OptionPageSources().end())
        OptionPageSources().erase(found);
}

void AddOptionPages(IOTAIDEInsightService& service) {
    // The scan finishes before the first item is added, so if it throws, no environment page is
    // added, but the sources below still get their turn. They run in order of name, and a source
    // must not unregister itself while it runs, since the loop still stands on its entry.
    Guarded([&] {
        for (const TScannedPage& page : ScanEnvironmentPages())
            AddPageItems(service, page, {});
    });
    // One dialog whose pages fail must not take the others out of the search.
    for (const auto& [name, source] : OptionPageSources())
        Guarded([&] { source(service); });
}

}  // namespace tavrin
