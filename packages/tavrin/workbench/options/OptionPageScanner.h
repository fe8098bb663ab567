#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/IDEInsight.h"

class QObject;
class QWidget;

inline namespace kiriv {
class TPropertySheet;
}  // namespace kiriv
inline namespace tessel {
struct TPageDescription;
}  // namespace tessel

/// What the IDE's search finds on the pages of the options dialogs. A described page is read from its description,
/// without making it; a page that has none, such as one a plug-in makes, is made, never shown, and its widgets read.
namespace tavrin {

/// A control of a page, by the text that names it.
struct TScannedCaption {
    /// The component name of the control that takes the focus.
    std::string Name;
    /// Trimmed, without a trailing ":", followed by " - " and the caption of each group box around it. Accelerator
    /// marks stay.
    std::string Caption;

    bool operator==(const TScannedCaption&) const = default;
};

/// Reads the area, the caption and the captions of the controls of a page.
///     TClassResourceScanner scanner;
///     std::string area, caption;
///     if (scanner.Scan("TEditorOptions", area, caption)) for (const auto& control : scanner.Captions()) ...
class TClassResourceScanner {
public:
    virtual ~TClassResourceScanner() = default;

    /// Reads the description of the page of that class; one without a description is made to be read, and freed.
    /// False when the class is not registered, the page cannot be made, or it has neither area nor caption.
    bool Scan(std::string_view pageClass, std::string& area, std::string& caption);
    /// Reads a description as the page that it describes would be read.
    bool Scan(const TPageDescription& page, std::string& area, std::string& caption);
    /// Reads a page that exists. A caption of the form "A.B.C" on a page without area gives the area "A.B".
    bool Scan(const TPropertySheet& page, std::string& area, std::string& caption);
    /// Reads the controls of any widget, as a page's.
    void ScanControls(const QWidget& root);

    /// In the order of the page; each control once.
    const std::vector<TScannedCaption>& Captions() const { return FCaptions; }

protected:
    /// Keeps the first caption of each name.
    virtual void FoundCaption(std::string_view name, std::string_view caption);
    /// The caption found under the name, a label's, becomes that of the control it labels.
    virtual void FoundProxy(std::string_view name, std::string_view proxy);
    /// Whether the control's own text names it. A button's text says what it does, so buttons have none.
    virtual bool HasCaption(const QWidget& control) const;

private:
    void StartPage(std::string_view pageArea, std::string_view pageCaption, std::string& area, std::string& caption);
    void ScanChildren(const QObject& parent);
    void ScanControl(const QWidget& control);

    std::vector<TScannedCaption> FCaptions;
    /// The captions of the group boxes around the control being read, outermost first.
    std::vector<std::string> FGroups;
    int FLabelCount = 0;
};

/// A page of an options dialog as it is found: its place, and its controls.
struct TScannedPage {
    std::string PageClass;
    std::string Area;
    std::string Caption;
    std::vector<TScannedCaption> Controls;

    /// Area "." Caption, or the caption alone.
    std::string Path() const;
};

/// The pages of Tools > Options in the dialog's order, those of the add-in modules included. Pages of plug-ins, which
/// their own items cover, are left out, and so are pages that have neither area nor caption.
std::vector<TScannedPage> ScanEnvironmentPages();

/// Opens Tools > Options on the page, with the focus on the control when one is named; saves when it is accepted.
void ShowEnvironmentOptionPage(std::string_view area, std::string_view caption, std::string_view controlName = {});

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
