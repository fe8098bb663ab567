/*
 * Keeps a status bar's panels as child labels, each carrying its index as a dynamic property, so
 * no separate list has to be kept in step with the bar. Each entry point rebuilds the ordered list
 * from the bar's children, and a failure thrown inside its body comes back as an error code
 * through Entry.
 */
#include <QLabel>
#include <QStatusBar>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"

using namespace tesselqt;

namespace {

/// A panel is a label of the bar's, in order; the bar's simple text shows over them only while there are none.
constexpr const char* PanelProperty = "tesselPanel";

QStatusBar* GetStatusBar(tq_handle bar) {
    return Get<QStatusBar>(bar);
}

// The test is for the property's presence, not its value, since the first panel holds 0. Sorting
// makes a position in the result equal the panel's index, whatever order the children are in.
std::vector<QLabel*> PanelsOf(QStatusBar* bar) {
    std::vector<QLabel*> panels;
    for (auto* child : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (child->property(PanelProperty).isValid())
            panels.push_back(child);
    std::ranges::sort(panels, {}, [](QLabel* label) { return label->property(PanelProperty).toInt(); });
    return panels;
}

}  // namespace

extern "C" {

TQ_API int32_t tq_statusbar_set_panel_count(tq_handle bar, int32_t count) {
    return Entry([&] {
        if (count < 0)
            Fail(TQ_BAD_ARGUMENT, "A status bar cannot have fewer than no panels");
        auto* target = GetStatusBar(bar);
        auto panels = PanelsOf(target);
        // Shrinking from the end keeps the remaining indexes contiguous from 0: going from 3
        // panels to 1 deletes 2, then 1.
        for (auto index = panels.size(); index > size_t(count); --index) {
            target->removeWidget(panels[index - 1]);
            // removeWidget only hides the label and takes it out of the layout; the bar would
            // still own it.
            delete panels[index - 1];
        }
        for (auto index = panels.size(); index < size_t(count); ++index) {
            auto* panel = new QLabel;
            panel->setProperty(PanelProperty, int(index));
            // Otherwise QLabel would guess the format and could render text that looks like
            // markup.
            panel->setTextFormat(Qt::PlainText);
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            target->addWidget(panel);
        }
        // A temporary message hides widgets added with addWidget, so it would cover the panels.
        if (count > 0)
            target->clearMessage();
    });
}

TQ_API int32_t tq_statusbar_set_panel(tq_handle bar, int32_t index, const char* text, int32_t length, int32_t width) {
    return Entry([&] {
        const auto panels = PanelsOf(GetStatusBar(bar));
        if (index < 0 || size_t(index) >= panels.size())
            Fail(TQ_BAD_ARGUMENT, "Panel index out of bounds (" + std::to_string(index) + ")");
        QLabel* panel = panels[size_t(index)];
        panel->setText(QtText(text, length));
        // The last panel takes what the others leave, as a status bar's last panel does.
        if (size_t(index) + 1 < panels.size() && width > 0)
            panel->setFixedWidth(width);
        else
            panel->setMinimumWidth(std::max(width, 0)), panel->setMaximumWidth(QWIDGETSIZE_MAX);
    });
}

TQ_API int32_t tq_statusbar_get_panel(tq_handle bar, int32_t index, tq_text_fn put, void* context) {
    return Entry([&] {
        const auto panels = PanelsOf(GetStatusBar(bar));
        if (index < 0 || size_t(index) >= panels.size())
            Fail(TQ_BAD_ARGUMENT, "Panel index out of bounds (" + std::to_string(index) + ")");
        Put(put, context, panels[size_t(index)]->text());
    });
}

}
