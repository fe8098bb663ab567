#include "tavrin/services/ui/PageScanner.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "controls/PropertySheets.h"
#include "ui/Components.h"
#include "ui/PageDescription.h"
#include "ui/QtText.h"

namespace tavrin {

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

std::string PagePath(std::string_view area, std::string_view caption) {
    return area.empty() ? std::string(caption) : Concat({area, ".", caption});
}

std::string TScannedPage::Path() const {
    return PagePath(Area, Caption);
}

}  // namespace tavrin
