#include "tavrin/editor/window/EditorStatusBar.h"

#include <QHBoxLayout>
#include <QPointer>

#include "base/Format.h"
#include "ui/AfterPaint.h"

namespace tavrin {
namespace {

/// Pages give their widths for a font of this height.
constexpr int NominalFontHeight = 14;
constexpr int TextMargin = 6;

QHBoxLayout* BareRow(QWidget* widget) {
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins({});
    row->setSpacing(0);
    return row;
}

QWidget* Divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedSize(1, line->fontMetrics().height());
    return line;
}

/// A panel grows to hold a text that is wider than it, as the caret's place at line 123456, and never shrinks back,
/// so that the panels beside it do not move with each line.
void ShowWhole(QLabel& label, const QString& text) {
    label.setText(text);
    if (const int needed = label.fontMetrics().horizontalAdvance(text) + 2 * TextMargin; needed > label.width())
        label.setFixedWidth(needed);
}

}  // namespace

TEditorStatusBar::TEditorStatusBar()
    : ViewBar(new TTabSet("ViewBar", TTabSet::TEdge::Bottom)),
      ViewBarPanel(Panel(Row{ViewBar})),
      FPanelRow(new QWidget),
      FSimplePanel(Label("SimplePanel")) {
    SetComponentName(this, "StatusBar");
    BareRow(FPanelRow);
    ViewBar->setDrawBase(false);
    FSimplePanel->setIndent(TextMargin);
    FSimplePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    SetBody(Tight(Row{FPanelRow, Stretch(FSimplePanel, 1000), ViewBarPanel, Stretch()}));
    FSimplePanel->hide();
    ViewBar->hide();
    // The text above would jump if the height depended on what shows.
    setFixedHeight(fontMetrics().height() + 10);
}

TEditorStatusBar::TPanel TEditorStatusBar::MakePanel(const TViewStatusPanel& wanted) {
    TPanel panel{wanted, new QWidget};
    QHBoxLayout* row = BareRow(panel.Cell);
    const int width = std::max(wanted.Width, wanted.Width * fontMetrics().height() / NominalFontHeight);
    panel.Control = wanted.Control.empty() ? nullptr : FindComponent<QWidget>(this, wanted.Control);
    if (panel.Control) {
        panel.Cell->setMinimumWidth(width);
        row->addWidget(panel.Control);
        panel.Control->show();
    } else {
        panel.Label = Label(Format("StatusPanel%d", FPanels.size()));
        panel.Label->setFixedSize(width, height());
        panel.Label->setAlignment(wanted.Centered ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        panel.Label->setIndent(TextMargin);
        row->addWidget(panel.Label);
    }
    row->addWidget(Divider());
    return panel;
}

bool TEditorStatusBar::Configure(const std::vector<TViewStatusPanel>& panels) {
    if (std::ranges::equal(FPanels, panels, {}, &TPanel::Wanted))
        return false;
    for (const TPanel& old : std::exchange(FPanels, {})) {
        if (old.Control) {
            old.Control->setParent(this);
            old.Control->hide();
        }
        delete old.Cell;
    }
    for (const TViewStatusPanel& wanted : panels) {
        FPanels.push_back(MakePanel(wanted));
        FPanelRow->layout()->addWidget(FPanels.back().Cell);
    }
    return true;
}

std::string TEditorStatusBar::PanelText(int index) const {
    return index >= 0 && index < PanelCount() && FPanels[index].Label ? Text(FPanels[index].Label) : "";
}

void TEditorStatusBar::SetPanelText(int index, std::string_view text) {
    // Once the window's waiting paint is on the screen, so that a typed character does not wait for the label to be
    // laid out and painted: a call posted at once would come before that paint, and be painted with it.
    if (QLabel* label = index >= 0 && index < PanelCount() ? FPanels[index].Label : nullptr)
        PostAfterPaint(*this, [label = QPointer(label), caption = ToQt(text)] {
            if (label)
                ShowWhole(*label, caption);
        });
}

void TEditorStatusBar::ShowControl(std::string_view name, bool visible) {
    for (const TPanel& panel : FPanels)
        if (panel.Control && SameText(panel.Wanted.Control, name))
            panel.Control->setVisible(visible);
}

void TEditorStatusBar::SetSimpleText(std::string_view text) {
    FSimplePanel->setText(ToQt(text));
    FSimplePanel->setHidden(text.empty());
    FPanelRow->setHidden(!text.empty());
}

bool TEditorStatusBar::Fits(std::string_view text) const {
    return fontMetrics().horizontalAdvance(ToQt(text)) + 2 * TextMargin <= width();
}

}  // namespace tavrin
