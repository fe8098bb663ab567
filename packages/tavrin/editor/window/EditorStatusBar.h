#pragma once

#include <QPointer>

#include "controls/TabSet.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "ui/Forms.h"

namespace tavrin {

/// The foot of an edit window: the panels that the selected page asks for, then the view tabs. Panels have a fixed
/// size, so a new text lays nothing out.
class TEditorStatusBar : public TFrame {
public:
    TEditorStatusBar();

    /// A panel's control is looked for among the bar's children, which show only there. Answers whether anything
    /// changed; the texts are then empty.
    bool Configure(const std::vector<TViewStatusPanel>& panels);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    /// Both ignore a panel that it lacks, or that holds a control.
    std::string PanelText(int index) const;
    void SetPanelText(int index, std::string_view text);
    void ShowControl(std::string_view name, bool visible);

    /// Takes the place of the panels, unless it is empty.
    void SetSimpleText(std::string_view text);
    std::string SimpleText() const { return Text(FSimplePanel); }
    bool Fits(std::string_view text) const;

    TTabSet* const ViewBar;
    /// Holds the view bar, to hide it for a moment whatever its tabs.
    QWidget* const ViewBarPanel;

private:
    struct TPanel {
        TViewStatusPanel Wanted;
        QWidget* Cell;
        QLabel* Label = nullptr;
        QPointer<QWidget> Control;
    };

    TPanel MakePanel(const TViewStatusPanel& wanted);

    QWidget* FPanelRow;
    QLabel* FSimplePanel;
    std::vector<TPanel> FPanels;
};

}  // namespace tavrin
