#pragma once

#include <string>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

inline namespace kiriv {
class TPropertySheet;
}  // namespace kiriv

inline namespace tessel {
struct TPageDescription;
}  // namespace tessel

/// What a page of an options dialog is found by: its place and the captions of its controls. A described page is
/// read from its description, without making it; a page that has none, such as one a plug-in makes, is made, never
/// shown, and its widgets read.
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

/// The path that selects a page in its dialog: area "." caption, or the caption alone.
std::string PagePath(std::string_view area, std::string_view caption);

}  // namespace tavrin
