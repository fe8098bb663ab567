#pragma once

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <vector>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "form-designer/surface/SurfaceLayout.h"

class QMimeData;

/// The design surface: the widget in which a root is designed. It shows the root's form as the design runtime draws
/// it, with the grid, the selection's handles and the rubber band drawn over it, and turns the mouse and the keys into
/// the designer's commands. It talks to the designer alone; what changes comes back through the design
/// notifications. Main thread only.
namespace design {

/// Whether a hint over a component tells its name and class, and while dragging where it goes; with the extended
/// hints also a control's place and size.
struct TSurfaceHints {
    bool Show = false;
    bool Extended = false;
    bool operator==(const TSurfaceHints&) const = default;
};

/// What every surface shows as the environment options say: the grid, the names under non-visual components and the
/// hints over components. The form designer offers it as `Service<TSurfaceOptions>()` from its install to its
/// uninstall; a surface made while nobody offers it shows the defaults.
class TSurfaceOptions : public virtual IInterface {
public:
    const TGrid& Grid() const { return FGrid; }
    /// A step is at least 1 either way.
    void SetGrid(const TGrid& grid);
    bool ShowsCaptions() const { return FShowsCaptions; }
    void SetShowsCaptions(bool show);
    const TSurfaceHints& Hints() const { return FHints; }
    void SetHints(const TSurfaceHints& hints) { FHints = hints; }
    /// Takes the grid, the guidelines, the captions and the hints from the environment options, where the IDE has
    /// them.
    void Read();

    /// After the grid or the captions changed: every surface draws its grid again.
    TEvent<> Changed;

private:
    TGrid FGrid;
    bool FShowsCaptions = true;
    TSurfaceHints FHints;
};

/// Offers the surface options from the form designer's install to its uninstall.
void OfferSurfaceOptions();
void WithdrawSurfaceOptions();
/// What the surface options say, or the defaults while nobody offers them.
TGrid SurfaceGrid();
bool SurfaceShowsCaptions();
TSurfaceHints SurfaceHints();
/// Has the surface options read the environment options again.
void ReadSurfaceGrid();

class TSurfaceOverlay;
class TCaptionBar;

class TDesignSurface : public QScrollArea, public virtual TObject {
public:
    explicit TDesignSurface(Ref<IDesigner> designer, QWidget* parent = nullptr);
    ~TDesignSurface() override;

    Ref<IDesigner> Designer() const { return FDesigner; }
    /// What the root's form is shown in: the host that the design runtime embeds the root in. The form lies at its top
    /// left corner.
    QWidget* FormHost() const { return FCanvas; }
    /// Takes a form that the design runtime showed elsewhere.
    void AdoptForm(QWidget* form);
    /// What takes the mouse, the keys and drops from the palette: it lies over the form.
    virtual QWidget* Overlay() const;

    /// The components as the surface sees them now.
    const TSurfaceLayout& Layout();
    /// The designer's components changed: the layout is read again before it is next used.
    void Invalidate();
    /// The same, without laying the surface out now: for a root whose components are going.
    void InvalidateLater();

private:
    friend TSurfaceOverlay;
    friend TCaptionBar;
    /// PartPending and PartDragging: a press that a selection editor took, on a part of the selected component, and
    /// the drag of that part to another place.
    enum class TMode { None, Pending, Moving, Sizing, Banding, Placing, PartPending, PartDragging };
    /// A component that a drag moves or sizes, as it was when the drag began.
    struct TDragged {
        int Index;
        TRect Local;
        QPointer<QWidget> Widget;
        QRect WidgetGeometry;
    };

    void Fit();
    /// The design runtime sizes its form as it pleases, also after the surface first showed it: the surface follows.
    bool eventFilter(QObject* watched, QEvent* event) override;
    TPoint Snapped(int parent, TPoint local) const;
    std::vector<int> SelectedIndexes();
    /// The selected components that move with the selection: not the root, nor one whose parent moves too.
    std::vector<int> Movable();
    bool Locked();
    void Select(const std::vector<int>& indexes);

    void MousePress(QMouseEvent& event);
    void MouseMove(QMouseEvent& event);
    void MouseRelease(QMouseEvent& event);
    void DoubleClick(QMouseEvent& event);
    /// The item of the form's menu bar under a point of the screen; null where the bar shows none.
    Ref<IDesignComponent> MenuBarItemAt(QPoint globalPosition) const;
    bool Key(QKeyEvent& event);
    void ContextMenu(QPoint position, bool fromKeyboard);
    /// Where a component shows now: where a drag has taken it, else where the layout has it.
    TRect Shown(int index) const;
    void Paint(QPainter& painter);
    void PaintGrid(QPainter& painter);
    void PaintNonVisual(QPainter& painter, const TSurfaceItem& item);
    void PaintSelection(QPainter& painter);

    void BeginDrag(std::vector<int> indexes);
    void DragTo(TPoint point);
    void EndDrag();
    /// Controls of one parent let go over another container go onto it, where they were let go, as one change.
    /// Answers whether they went.
    bool MoveOntoOtherParent(const std::vector<TDragged>& dragged);
    void CancelDrag();
    void EndBand(bool extend);
    /// Whether the component under the point takes a design package's drag, and with drop, gives it to it.
    bool PackageDrag(const QMimeData& data, TPoint point, bool drop);
    /// A press taken by the selection editors at the point of the selected component whose top left lies at origin:
    /// a drag from there may move the part they took.
    void PressPart(TPoint origin);
    void DragPartTo(TPoint point);
    void DropPart();
    void Place(const Ref<IInternalPaletteItem>& tool, int parent, const TRect& local, bool keepTool);
    void Nudge(int dx, int dy, bool size);
    void Walk(int step);
    void SelectParent();
    void Edit(int index);
    /// Opens the editor of the component on the form that holds a part of it, such as a menu's item.
    void EditHolder(Ref<IDesignComponent> part);
    void UpdateCursor(TPoint point);
    /// Shows the hint of what lies under the point, or of the drag, where hints are on.
    void UpdateHint(TPoint point);
    void HideHint();
    void UpdateCaptionBar();

    Ref<IDesigner> FDesigner;
    /// The form's caption bar above the canvas, and what both lie on.
    QWidget* FFrame;
    TCaptionBar* FCaptionBar;
    QWidget* FCanvas;
    TSurfaceOverlay* FOverlay;
    QPointer<QWidget> FForm;
    TSurfaceLayout FLayout;
    bool FStale = true;
    /// The grid's dots for the layout, made when first painted.
    std::vector<QPoint> FGridDots;
    bool FGridStale = true;
    int FNotification = -1;
    int FDragAcceptor = -1;

    TMode FMode = TMode::None;
    TPoint FPress, FCurrent;
    /// The component under the press, and the container that a band or a new component lies on.
    int FPressed = -1;
    TSizeHandle FHandle = TSizeHandle::None;
    bool FShiftPressed = false;
    Ref<IInternalPaletteItem> FTool;
    std::vector<TDragged> FDragged;
    TPoint FDelta;
    TRect FSized;
    /// Where the selected component lay when a selection editor took the press, and what a drag of its part carries.
    TPoint FPartOrigin;
    std::unique_ptr<QMimeData> FPartDrag;
    /// The lines of the edges that a moved control shares with those beside it.
    std::vector<TGuideline> FGuides;
    /// The component whose hint shows; -1 for none.
    int FHinted = -1;
};

/// The surface of a designer around the widget its root is shown in: what the designers make their surfaces with.
QWidget* NewDesignSurface(const Ref<IDesigner>& designer, QWidget* rootWidget);

/// Brings the designer to the front: the designers know it, and the palette shows what it places.
void ActivateDesigner(const Ref<IDesigner>& designer);
/// No designer is in front any more: the palette shows what it shows with no form in front.
void DesignerLeftFront();

/// The tool picked in the palette, when it makes components.
Ref<IInternalPaletteItem> SelectedPaletteTool();

/// What a character typed on a surface does while a component is selected there, as the IDE sets it (the Object
/// Inspector starts editing the component's caption with it). Answers whether it took the character; without one
/// the surface lets the character go.
using TTypedOnSelection = std::function<bool(const Ref<IDesignComponent>& component, char32_t character)>;
void SetTypedOnSelection(TTypedOnSelection handler);

/// What the IDE shows over a surface and types into, such as a type-to-find palette of components: it sees each key
/// of a surface before the surface does, and answers whether it took the key.
using TSurfaceKeyHook = std::function<bool(TDesignSurface& surface, const QKeyEvent& event)>;
void SetSurfaceKeyHook(TSurfaceKeyHook hook);

}  // namespace design
