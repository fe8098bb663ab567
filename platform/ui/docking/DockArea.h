#pragma once

#include <array>

#include "ui/docking/DockModel.h"

inline namespace tessel {

class TDockFlyout;

/// A widget with five dock panels around it, and strips for auto-hidden forms at its left, right and bottom. The main
/// window and each editor window have one. An empty panel or strip takes no room.
class TDockArea : public TFrame, public IDockArea {
public:
    explicit TDockArea(QWidget* center, QWidget* parent = nullptr);
    ~TDockArea() override;

    QWidget& Widget() override { return *this; }
    QWidget* Center() const { return FCenter; }
    TDockSite& Panel(TDockEdge edge) const { return *PanelAt(edge).Site; }
    /// The width or height that the panel has while there is room for it.
    int PanelSize(TDockEdge edge) const { return PanelAt(edge).Size; }
    void SetPanelSize(TDockEdge edge, int size);

    /// Adds the forms, as one group, to a panel: below the others at the sides, as more tabs at the top and bottom.
    void Dock(const TStrings& names, TDockEdge edge) override;
    std::optional<TDockEdge> EdgeAt(QPoint position) const override;
    QRect PreviewBounds(TDockEdge edge) const override;

    /// Shows an auto-hidden form over the rest, until it has neither the focus nor the mouse.
    void SlideOut(TDockClient& client) override;
    TDockClient* SlidOut() const override;

    /// "LeftPanelSize", "LeftPanelClients", "LeftPanelData", "TabDockLeftClients" and the like.
    void SaveState(TCustomIniFile& ini, std::string_view section) const;
    void LoadState(const TCustomIniFile& ini, std::string_view section);
    /// Whether every panel stored there can be read (see TDockSite::IsReadable).
    static bool IsReadable(const TCustomIniFile& ini, std::string_view section);

    QSize sizeHint() const override { return {800, 600}; }

protected:
    void resizeEvent(QResizeEvent*) override { Arrange(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPanel {
        TDockSite* Site;
        TDockSplitter* Splitter;
        int Size;
    };
    struct TStrip {
        TDockSide Side;
        TDockTabs* Tabs;
    };

    const TPanel& PanelAt(TDockEdge edge) const { return FPanels[static_cast<size_t>(edge)]; }
    TStrings AutoHiddenNames(TDockSide side, bool openOnly) const;
    void DragSplitter(TDockEdge edge, int position);
    void Arrange();
    void ArrangePanel(TDockEdge edge, QRect& room);
    void ArrangeFlyout();

    QWidget* FCenter;
    std::array<TPanel, 5> FPanels;
    std::vector<TStrip> FStrips;
    TDockFlyout* FFlyout = nullptr;
    /// What the strips leave.
    QRect FInside;
};

}  // namespace tessel
