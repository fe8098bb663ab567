#include "tavrin/workbench/options/OptionPageScanner.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "controls/PropertySheets.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/workbench/options/EnvironmentFile.h"
#include "tavrin/workbench/search/IDEInsightItems.h"
#include "ui/Components.h"
#include "ui/Images.h"
#include "ui/PageDescription.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// The image of an option page among the IDE's images.
constexpr int EnvPageImageIndex = 36;

std::map<std::string, TOptionPageSource, std::less<>>& OptionPageSources() {
    static std::map<std::string, TOptionPageSource, std::less<>> sources;
    return sources;
}

std::string JoinPath(std::string_view area, std::string_view caption) {
    return area.empty() ? std::string(caption) : Concat({area, ".", caption});
}

}  // namespace

bool TClassResourceScanner::Scan(std::string_view pageClass, std::string& area, std::string& caption) {
    if (const TPageDescription* description = FindPageDescription(pageClass))
        return Scan(*description, area, caption);
    FCaptions.clear();
    area.clear();
    caption.clear();
    // A page that has no description, such as one a plug-in adds, is read from its widgets.
    TPropertySheetControl pages;
    const TPropertySheet* page = nullptr;
    try {
        page = pages.Add(pageClass);
    } catch (const std::exception&) {
        return false;  // A page that cannot be made here has nothing to be found by; opening it tells why.
    }
    return page && Scan(*page, area, caption);
}

void TClassResourceScanner::StartPage(std::string_view pageArea, std::string_view pageCaption, std::string& area,
                                      std::string& caption) {
    FCaptions.clear();
    FGroups.clear();
    area = pageArea;
    caption = pageCaption;
    if (area.empty())
        if (const size_t dot = caption.rfind('.'); dot != std::string::npos) {
            area = caption.substr(0, dot);
            caption.erase(0, dot + 1);
        }
}

bool TClassResourceScanner::Scan(const TPropertySheet& page, std::string& area, std::string& caption) {
    StartPage(page.Area, page.Caption, area, caption);
    ScanControls(page);
    return !area.empty() || !caption.empty();
}

bool TClassResourceScanner::Scan(const TPageDescription& page, std::string& area, std::string& caption) {
    StartPage(page.Area, page.Caption, area, caption);
    // The captions of the group boxes around a control, outermost first. A description that nests a group in itself
    // stops where it does.
    const auto groupsAround = [&page](const TDescribedControl& control) {
        std::vector<std::string> groups;
        for (std::string_view group = control.Group; !group.empty() && groups.size() < page.Controls.size();) {
            const auto found = std::ranges::find(page.Controls, group, &TDescribedControl::Name);
            if (found == page.Controls.end())
                break;
            if (!found->Caption.empty())
                groups.insert(groups.begin(), Trim(found->Caption));
            group = found->Group;
        }
        return groups;
    };
    for (const TDescribedControl& control : page.Controls) {
        FGroups = groupsAround(control);
        switch (control.Kind) {
            case TControlKind::Label:
                if (!control.FocusControl.empty() && !control.Caption.empty()) {
                    const std::string key = control.Name.empty() ? Concat({"#label", std::to_string(++FLabelCount)})
                                                                 : std::string(control.Name);
                    FoundCaption(key, control.Caption);
                    FoundProxy(key, control.FocusControl);
                }
                break;
            case TControlKind::Group:
                if (!control.Name.empty() && control.Caption.find('&') != std::string_view::npos)
                    FoundCaption(control.Name, control.Caption);
                break;
            case TControlKind::Button: break;
            case TControlKind::CheckBox:
            case TControlKind::RadioButton:
                if (!control.Name.empty() && !control.Caption.empty())
                    FoundCaption(control.Name, control.Caption);
                break;
        }
    }
    FGroups.clear();
    return !area.empty() || !caption.empty();
}

void TClassResourceScanner::ScanControls(const QWidget& root) {
    FGroups.clear();
    ScanChildren(root);
}

void TClassResourceScanner::ScanChildren(const QObject& parent) {
    for (const QObject* child : parent.children())
        if (child->isWidgetType())
            ScanControl(static_cast<const QWidget&>(*child));
}

void TClassResourceScanner::ScanControl(const QWidget& control) {
    const std::string name = ComponentName(&control);
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        // A label names the control it leads to, and nothing when it leads nowhere.
        const QWidget* buddy = label->buddy();
        // A heading over labelled fields, such as "Grid size" above "X" and "Y", leads where the first of them does.
        for (int depth = 0; depth < 8; ++depth)
            if (const auto* next = qobject_cast<const QLabel*>(buddy); next && next->buddy())
                buddy = next->buddy();
        // A row of marks, such as "Low" and "High" under a slider, leads only to the next mark: nothing to focus.
        if (!buddy || qobject_cast<const QLabel*>(buddy) || label->text().isEmpty())
            return;
        const std::string key = name.empty() ? Concat({"#label", std::to_string(++FLabelCount)}) : name;
        FoundCaption(key, FromQt(label->text()));
        FoundProxy(key, ComponentName(buddy));
        return;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&control); group && !group->title().isEmpty()) {
        const std::string title = FromQt(group->title());
        if (!name.empty() && title.find('&') != std::string::npos)
            FoundCaption(name, title);
        FGroups.push_back(Trim(title));
        ScanChildren(control);
        FGroups.pop_back();
        return;
    }
    if (HasCaption(control) && !name.empty())
        if (const auto* button = qobject_cast<const QAbstractButton*>(&control); button && !button->text().isEmpty())
            FoundCaption(name, FromQt(button->text()));
    ScanChildren(control);
}

bool TClassResourceScanner::HasCaption(const QWidget& control) const {
    return !qobject_cast<const QPushButton*>(&control) && !qobject_cast<const QToolButton*>(&control);
}

void TClassResourceScanner::FoundCaption(std::string_view name, std::string_view caption) {
    std::string text = Trim(caption);
    if (text.ends_with(':'))
        text.pop_back();
    for (const std::string& group : FGroups)
        text += " - " + group;
    if (std::ranges::find(FCaptions, name, &TScannedCaption::Name) == FCaptions.end())
        FCaptions.push_back({std::string(name), std::move(text)});
}

void TClassResourceScanner::FoundProxy(std::string_view name, std::string_view proxy) {
    const auto found = std::ranges::find(FCaptions, name, &TScannedCaption::Name);
    if (found == FCaptions.end())
        return;
    // A control that nobody can find by name cannot take the focus; one that has a caption already keeps it.
    if (proxy.empty() || std::ranges::find(FCaptions, proxy, &TScannedCaption::Name) != FCaptions.end())
        FCaptions.erase(found);
    else
        found->Name = proxy;
}

std::string TScannedPage::Path() const {
    return JoinPath(Area, Caption);
}

std::vector<TScannedPage> ScanEnvironmentPages() {
    std::vector<TScannedPage> scanned;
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
    if (EnvironmentOptions().Edit(JoinPath(area, caption), controlName))
        SaveEnvOptions();
}

void TIDEInsightEnvPage::Execute() {
    ShowEnvironmentOptionPage(Area, Caption);
}

std::string TIDEInsightEnvPage::GetDescription() {
    return ReplaceStr(Area, ".", " | ");
}

bool TIDEInsightEnvPage::GetGlyph(QIcon& glyph) {
    TImageList* images = QuorvelIDE ? QuorvelIDE->GetImageList() : nullptr;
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
    return Area.empty() ? Caption : TIDEInsightEnvPage::GetDescription() + " | " + Caption;
}

namespace {

/// An item whose page belongs to another dialog, which opens it its own way, and may be there only at times.
template <class TBase>
class TOpenedBy : public TBase {
public:
    template <class... TArgs>
    explicit TOpenedBy(TOptionPageOpener opener, std::function<bool()> available, std::string controlName,
                       TArgs&&... args)
        : TBase(std::forward<TArgs>(args)...),
          FOpener(std::move(opener)),
          FAvailable(std::move(available)),
          FControlName(std::move(controlName)) {}
    void Execute() override { FOpener(this->Area, this->Caption, FControlName); }
    bool GetVisible() override { return !FAvailable || FAvailable(); }

private:
    TOptionPageOpener FOpener;
    std::function<bool()> FAvailable;
    std::string FControlName;
};

}  // namespace

void AddPageItems(IOTAIDEInsightService& service, const TScannedPage& page, TOptionPageOpener opener,
                  std::function<bool()> available) {
    if (!opener) {
        service.AddItem(New<TIDEInsightEnvPage>(page.Area, page.Caption), sPreferencesCategory);
        for (const auto& control : page.Controls)
            service.AddItem(
                New<TIDEInsightEnvPageOption>(page.Area, page.Caption, StripAmpersand(control.Caption), control.Name),
                sPreferencesCategory);
        return;
    }
    service.AddItem(New<TOpenedBy<TIDEInsightEnvPage>>(opener, available, "", page.Area, page.Caption),
                    sPreferencesCategory);
    for (const auto& control : page.Controls)
        service.AddItem(
            New<TOpenedBy<TIDEInsightEnvPageOption>>(opener, available, control.Name, page.Area, page.Caption,
                                                     StripAmpersand(control.Caption), control.Name),
            sPreferencesCategory);
}

void RegisterOptionPageSource(std::string_view name, TOptionPageSource source) {
    OptionPageSources().insert_or_assign(std::string(name), std::move(source));
}

void UnregisterOptionPageSource(std::string_view name) {
    if (const auto found = OptionPageSources().find(name); found != OptionPageSources().end())
        OptionPageSources().erase(found);
}

void AddOptionPages(IOTAIDEInsightService& service) {
    Guarded([&] {
        for (const TScannedPage& page : ScanEnvironmentPages())
            AddPageItems(service, page, {});
    });
    // One dialog whose pages fail must not take the others out of the search.
    for (const auto& [name, source] : OptionPageSources())
        Guarded([&] { source(service); });
}

}  // namespace tavrin
