#include "form-designer/surface/DesignSurface.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "form-designer/surface/SurfaceQt.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Options.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/SelectionClick.h"
#include "plugin-api/ServiceRegistry.h"
#include "plugin-api/Services.h"

namespace design {
namespace {

/// Room beyond the form's right and bottom edges, for the handles of controls that touch them.
constexpr int Margin = 8;

TServiceRegistrySlot SurfaceOptionsSlot;

/// Hears what changes in one designer's components.
class TSurfaceNotification : public IDesignNotification {
public:
    explicit TSurfaceNotification(TDesignSurface& surface) : FSurface(&surface) {}

    void ItemDeleted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) override { Changed(designer); }
    void ItemInserted(const Ref<IDesigner>& designer, const Ref<IDesignComponent>&) override { Changed(designer); }
    void ItemsModified(const Ref<IDesigner>& designer) override { Changed(designer); }
    void SelectionChanged(const Ref<IDesigner>& designer, const TDesignSelection&) override {
        if (Ours(designer))
            FSurface->Overlay()->update();
    }
    /// The root's components go with it: its layout is read again when it is next used, not now.
    void DesignerClosed(const Ref<IDesigner>& designer, bool) override {
        if (Ours(designer))
            FSurface->InvalidateLater();
    }

private:
    bool Ours(const Ref<IDesigner>& designer) const { return FSurface && FSurface->Designer() == designer; }
    void Changed(const Ref<IDesigner>& designer) {
        if (Ours(designer))
            FSurface->Invalidate();
    }

    TWeak<TDesignSurface> FSurface;
};

/// Lets the palette's items that know how to drop themselves do so on the surface.
class TSurfaceDragAcceptor : public IOTAPaletteDragAcceptor, public IDesignDropTarget {
public:
    explicit TSurfaceDragAcceptor(TSurfaceOverlay* handle) : FHandle(handle) {}
    QWidget* GetHandle() override;
    Ref<IDesigner> GetDesigner() override;
    void DropPaletteItem(const Ref<IInternalPaletteItem>& item, int x, int y) override;

private:
    QPointer<TSurfaceOverlay> FHandle;
};

}  // namespace

void TSurfaceOptions::SetGrid(const TGrid& grid) {
    FGrid = grid;
    FGrid.X = std::max(grid.X, 1);
    FGrid.Y = std::max(grid.Y, 1);
    Changed.Send();
}

void TSurfaceOptions::SetShowsCaptions(bool show) {
    if (std::exchange(FShowsCaptions, show) != show)
        Changed.Send();
}

void TSurfaceOptions::Read() {
    const auto services = Service<IOTAServices>();
    const auto options = services ? services->GetEnvironmentOptions() : nullptr;
    if (!options)
        return;
    TGrid grid = FGrid;
    const auto read = [&](std::string_view name, auto& field) {
        const TVariant value = options->GetOptionValue(name);
        if (value.IsEmpty())
            return;
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, bool>)
            field = value.AsBoolean();
        else
            field = value.AsInteger();
    };
    read("DisplayGrid", grid.Show);
    read("SnapToGrid", grid.Snap);
    read("GridSizeX", grid.X);
    read("GridSizeY", grid.Y);
    read("UseDesignerGuidelines", grid.Guidelines);
    if (grid.X != FGrid.X || grid.Y != FGrid.Y || grid.Snap != FGrid.Snap || grid.Show != FGrid.Show ||
        grid.Guidelines != FGrid.Guidelines)
        SetGrid(grid);
    read("ShowDesignerHints", FHints.Show);
    read("ShowExtendedControlHints", FHints.Extended);
    if (const TVariant captions = options->GetOptionValue("ShowComponentCaptions"); !captions.IsEmpty())
        SetShowsCaptions(captions.AsBoolean());
}

void OfferSurfaceOptions() {
    if (!SurfaceOptionsSlot.Added())
        SurfaceOptionsSlot.Add(New<TSurfaceOptions>());
}

void WithdrawSurfaceOptions() { SurfaceOptionsSlot.Remove(); }

TGrid SurfaceGrid() {
    const auto options = Service<TSurfaceOptions>();
    return options ? options->Grid() : TGrid{};
}

bool SurfaceShowsCaptions() {
    const auto options = Service<TSurfaceOptions>();
    return !options || options->ShowsCaptions();
}

TSurfaceHints SurfaceHints() {
    const auto options = Service<TSurfaceOptions>();
    return options ? options->Hints() : TSurfaceHints{};
}

void ReadSurfaceGrid() {
    if (const auto options = Service<TSurfaceOptions>())
        options->Read();
}

void ActivateDesigner(const Ref<IDesigner>& designer) {
    if (const auto designers = Designers(); designers && designers->GetActiveDesigner() != designer)
        designers->SetActiveDesigner(designer);
    const auto root = designer ? designer->GetRoot() : nullptr;
    // The form's unit becomes the one the user works on, as the focus in its code makes it.
    if (const auto module = root ? root->GetModule() : nullptr)
        module->Activate(true);
    // The palette offers components, not the gallery's wizards, while a form is designed.
    const auto palette = Service<IOTAPaletteServices>();
    if (palette && root) {
        const std::string extension = LowerCase(ExtractFileExt(root->GetFileName()));
        const std::string state = extension.starts_with('.') ? extension.substr(1) : extension;
        palette->AddPaletteDesignerState(state.empty() ? "Designer" : state);
    }
}

void DesignerLeftFront() {
    if (const auto palette = Service<IOTAPaletteServices>())
        palette->RemovePaletteState(DesignerActiveState);
}

Ref<IInternalPaletteItem> SelectedPaletteTool() {
    const auto palette = Service<IOTAPaletteServices>();
    return palette ? Supports<IInternalPaletteItem>(palette->GetSelectedTool()) : nullptr;
}

/// What the form lies on: the form's area in the colour of a window under what the form paints, and its edge.
class TFormCanvas : public QWidget {
public:
    explicit TFormCanvas(TDesignSurface& surface) : FSurface(surface) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Guarded([&] {
            const TSurfaceLayout& layout = FSurface.Layout();
            if (layout.Empty())
                return;
            const QRect form = ToQt(layout.Root().Bounds);
            painter.fillRect(form, palette().color(QPalette::Window));
            // The window's edge, right and below where the form ends.
            painter.setPen(palette().color(QPalette::Shadow));
            painter.drawLine(form.right() + 1, form.top(), form.right() + 1, form.bottom() + 1);
            painter.drawLine(form.left(), form.bottom() + 1, form.right() + 1, form.bottom() + 1);
        });
    }

private:
    TDesignSurface& FSurface;
};

/// The bar above the form with its caption, as the window's frame shows it when the program runs. A click on it
/// takes the form, a double click edits the form as one on the form does.
class TCaptionBar : public QLabel {
public:
    explicit TCaptionBar(TDesignSurface& surface) : FSurface(surface) {
        setObjectName("FormCaptionBar");
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Highlight);
        setForegroundRole(QPalette::HighlightedText);
        setIndent(6);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            Guarded([&] { FSurface.Select({0}); });
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            Guarded([&] { FSurface.Edit(0); });
    }

private:
    TDesignSurface& FSurface;
};

/// Lies over the form and hands everything it receives to the surface.
class TSurfaceOverlay : public QWidget {
public:
    TSurfaceOverlay(TDesignSurface& surface, QWidget* parent) : QWidget(parent), FSurface(surface) {
        setObjectName("DesignerOverlay");
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAcceptDrops(true);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && TakesKey(*static_cast<QKeyEvent*>(event))) {
            // The window's own shortcuts for these keys (Escape closing a pane, say) wait while the form has them.
            event->accept();
            return true;
        }
        // Tab walks the components here instead of moving the focus out of the designer.
        if (event->type() == QEvent::KeyPress) {
            auto& key = *static_cast<QKeyEvent*>(event);
            if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) {
                Guarded([&] { FSurface.Key(key); });
                event->accept();
                return true;
            }
        }
        return QWidget::event(event);
    }
    /// The keys that the surface acts on; the others, Ctrl+Z among them, go on to the menus.
    static bool TakesKey(const QKeyEvent& key) {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        switch (key.key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down: return !(modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier));
            case Qt::Key_Tab:
            case Qt::Key_Backtab: return !(modifiers & ~Qt::ShiftModifier);
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Delete:
            case Qt::Key_F1:
            case Qt::Key_Menu: return modifiers == Qt::NoModifier;
            default: return false;
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Guarded([&] { FSurface.Paint(painter); });
    }
    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        Guarded([&] { FSurface.MousePress(*event); });
    }
    void mouseMoveEvent(QMouseEvent* event) override { Guarded([&] { FSurface.MouseMove(*event); }); }
    void mouseReleaseEvent(QMouseEvent* event) override { Guarded([&] { FSurface.MouseRelease(*event); }); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Guarded([&] { FSurface.DoubleClick(*event); }); }
    void keyPressEvent(QKeyEvent* event) override {
        bool handled = false;
        Guarded([&] { handled = FSurface.Key(*event); });
        if (!handled)
            QWidget::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        Guarded([&] { FSurface.ContextMenu(event->pos(), event->reason() == QContextMenuEvent::Keyboard); });
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        Guarded(ReadSurfaceGrid);
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        Guarded([&] {
            // The options may have changed while the focus was elsewhere.
            ReadSurfaceGrid();
            const Ref<IDesigner> designer = FSurface.Designer();
            const auto designers = Designers();
            const bool wasActive = designers && designer && designers->GetActiveDesigner() == designer;
            ActivateDesigner(designer);
            // Back from another window, such as the Project Manager that showed a file in the Object Inspector,
            // the form's selection is what the inspector and the structure show again.
            if (wasActive)
                designer->SetSelection(designer->GetSelection());
        });
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        const auto item = Supports<IInternalPaletteItem>(DraggedPaletteItem(*event->mimeData()));
        // A package's own drag is judged over each component it passes.
        const bool accepted = item != nullptr || AnyDragObjects();
        event->setAccepted(accepted);
        if (accepted)
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        bool accepted = false;
        Guarded([&] {
            const QPoint at = event->position().toPoint();
            if (Supports<IInternalPaletteItem>(DraggedPaletteItem(*event->mimeData())))
                accepted = FSurface.Layout().ContainerAt(FromQt(at)) >= 0;
            else
                accepted = PackageDrag(*event->mimeData(), at, false);
        });
        event->setAccepted(accepted);
    }
    void dropEvent(QDropEvent* event) override {
        Guarded([&] {
            const QPoint at = event->position().toPoint();
            const auto item = Supports<IInternalPaletteItem>(DraggedPaletteItem(*event->mimeData()));
            if (item && FSurface.Layout().ContainerAt(FromQt(at)) >= 0) {
                event->acceptProposedAction();
                Drop(item, at);
            } else if (!item && PackageDrag(*event->mimeData(), at, true)) {
                event->acceptProposedAction();
            }
        });
    }
    bool PackageDrag(const QMimeData& data, QPoint at, bool drop) {
        return FSurface.PackageDrag(data, FromQt(at), drop);
    }

public:
    TDesignSurface& Surface() const { return FSurface; }
    /// Places the item on the container under the point, at the snapped point, with the class's own size.
    void Drop(const Ref<IInternalPaletteItem>& item, QPoint at) {
        const TPoint point = FromQt(at);
        const int parent = FSurface.Layout().ContainerAt(point);
        if (!item || parent < 0)
            return;
        const TPoint origin = FSurface.Layout().ClientOrigin(parent);
        const TPoint local = FSurface.Snapped(parent, {point.X - origin.X, point.Y - origin.Y});
        FSurface.Place(item, parent, {local.X, local.Y, 0, 0}, true);
        // The drag began on the palette, which kept the focus: the keys and the Edit menu now serve the form, as
        // they do after a click on it, in the form's own window too.
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }

private:
    TDesignSurface& FSurface;
};

QWidget* TSurfaceDragAcceptor::GetHandle() { return FHandle; }

Ref<IDesigner> TSurfaceDragAcceptor::GetDesigner() { return FHandle ? FHandle->Surface().Designer() : nullptr; }

void TSurfaceDragAcceptor::DropPaletteItem(const Ref<IInternalPaletteItem>& item, int x, int y) {
    if (FHandle)
        FHandle->Drop(item, QPoint(x, y));
}

TDesignSurface::TDesignSurface(Ref<IDesigner> designer, QWidget* parent)
    : QScrollArea(parent), FDesigner(std::move(designer)), FFrame(new QWidget), FCaptionBar(new TCaptionBar(*this)),
      FCanvas(new TFormCanvas(*this)) {
    setObjectName("DesignSurface");
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Dark);
    FFrame->setObjectName("FormFrame");
    FCaptionBar->setParent(FFrame);
    FCanvas->setParent(FFrame);
    FCanvas->setObjectName("FormHost");
    FOverlay = new TSurfaceOverlay(*this, FCanvas);
    setWidget(FFrame);
    setWidgetResizable(false);
    setFocusProxy(FOverlay);
    FNotification = RegisterDesignNotification(New<TSurfaceNotification>(*this));
    if (const auto palette = Service<IOTAPaletteServices>())
        FDragAcceptor = palette->RegisterDragAcceptor(New<TSurfaceDragAcceptor>(FOverlay));
    if (const auto options = Service<TSurfaceOptions>())
        options->Changed.Add(this, [this] {
            FGridStale = true;
            FOverlay->update();
        });
    Fit();
}

TDesignSurface::~TDesignSurface() {
    Expire();
    UnregisterDesignNotification(FNotification);
    if (const auto palette = Service<IOTAPaletteServices>(); palette && FDragAcceptor >= 0)
        palette->UnRegisterDragAcceptor(FDragAcceptor);
}

QWidget* TDesignSurface::Overlay() const { return FOverlay; }

QWidget* NewDesignSurface(const Ref<IDesigner>& designer, QWidget* rootWidget) {
    auto* surface = new TDesignSurface(designer);
    surface->AdoptForm(rootWidget);
    return surface;
}

void TDesignSurface::AdoptForm(QWidget* form) {
    if (FForm && FForm != form)
        FForm->removeEventFilter(this);
    FForm = form;
    if (form)
        form->installEventFilter(this);
    if (form && form->parentWidget() != FCanvas) {
        form->setParent(FCanvas);
        form->move(0, 0);
        form->show();
    }
    Invalidate();
}

const TSurfaceLayout& TDesignSurface::Layout() {
    if (FStale && FMode != TMode::Moving && FMode != TMode::Sizing) {
        FStale = false;
        FGridStale = true;
        if (SurfaceShowsCaptions())
            FLayout.SetCaptionMeasure([metrics = FOverlay->fontMetrics()](std::string_view name) {
                return metrics.horizontalAdvance(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
            });
        else
            FLayout.SetCaptionMeasure(nullptr);
        FLayout.Build(*FDesigner);
        // Controls brought to front or sent to back lie as their widgets do. The form's widgets are found by their
        // names in one pass, and each parent's children are counted once, so that a large form costs what its
        // controls do.
        QHash<QString, QWidget*> named;
        QWidget* form = FLayout.Empty() ? nullptr : FLayout.Root().Component->GetWidget();
        if (!form)
            form = FForm;
        if (form)
            for (QWidget* widget : form->findChildren<QWidget*>())
                if (const QString name = widget->objectName(); !name.isEmpty() && !named.contains(name))
                    named.insert(name, widget);
        QHash<const QObject*, QHash<const QObject*, int>> places;
        for (int index = 1; index < static_cast<int>(FLayout.Items().size()); ++index) {
            const TSurfaceItem& item = FLayout.Items()[index];
            if (!item.Control)
                continue;
            QWidget* widget = named.value(QString::fromStdString(item.Component->GetName()));
            if (!widget)
                widget = item.Component->GetWidget();
            QWidget* parent = widget ? widget->parentWidget() : nullptr;
            if (!parent)
                continue;
            auto found = places.find(parent);
            if (found == places.end()) {
                QHash<const QObject*, int> place;
                const QObjectList& children = parent->children();
                for (int at = 0; at < children.size(); ++at)
                    place.insert(children[at], at);
                found = places.insert(parent, std::move(place));
            }
            FLayout.SetStacking(index, found->value(widget, -1));
        }
    }
    return FLayout;
}

void TDesignSurface::Invalidate() {
    FStale = true;
    Fit();
    FCanvas->update();
    FOverlay->update();
}

void TDesignSurface::InvalidateLater() {
    FStale = true;
    FCanvas->update();
    FOverlay->update();
}

void TDesignSurface::UpdateCaptionBar() {
    // A form has its caption; a data module or a frame has none, and no bar.
    const TSurfaceLayout& layout = Layout();
    std::optional<std::string> caption;
    if (!layout.Empty() && layout.Root().Component->IsRoot())
        try {
            caption = layout.Root().Component->GetPropValue("Caption");
        } catch (const std::exception&) {
            caption.reset();
        }
    FCaptionBar->setVisible(caption.has_value());
    if (caption)
        FCaptionBar->setText(QString::fromStdString(*caption));
}

void TDesignSurface::Fit() {
    // The form the runtime embedded lies at the top left corner; a widget of the runtime's may have come since.
    if (!FForm)
        for (QObject* child : FCanvas->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget != FOverlay) {
                FForm = widget;
                widget->installEventFilter(this);
            }
    const TSurfaceLayout& layout = Layout();
    QSize size = layout.Empty() ? QSize() : QSize(layout.Root().Bounds.Width, layout.Root().Bounds.Height);
    // The form keeps its own size: it is the design runtime's to set.
    if (FForm)
        size = size.expandedTo(FForm->size());
    UpdateCaptionBar();
    const int bar = FCaptionBar->isVisibleTo(FFrame) ? FCaptionBar->height() : 0;
    FCaptionBar->setGeometry(0, 0, size.width(), bar);
    FCanvas->setGeometry(0, bar, size.width() + Margin, size.height() + Margin);
    FFrame->resize(FCanvas->width(), bar + FCanvas->height());
    FOverlay->setGeometry(FCanvas->rect());
    FOverlay->raise();
}

bool TDesignSurface::eventFilter(QObject* watched, QEvent* event) {
    // The form's component learns its new size from this same event, after us, as a menu bar that grows with its
    // first item grows the form: the layout, which reads the form's menu bar from that size, is read once it has.
    if (watched == FForm && event->type() == QEvent::Resize && FMode != TMode::Moving && FMode != TMode::Sizing) {
        InvalidateLater();
        Post(this, [this] {
            if (FMode != TMode::Moving && FMode != TMode::Sizing)
                Invalidate();
        });
    }
    return QScrollArea::eventFilter(watched, event);
}

TPoint TDesignSurface::Snapped(int, TPoint local) const {
    return {SurfaceGrid().SnapX(local.X), SurfaceGrid().SnapY(local.Y)};
}

std::vector<int> TDesignSurface::SelectedIndexes() {
    std::vector<int> result;
    for (const auto& component : FDesigner->GetSelection())
        if (const int index = Layout().IndexOf(component); index >= 0)
            result.push_back(index);
    return result;
}

std::vector<int> TDesignSurface::Movable() {
    const std::vector<int> selected = SelectedIndexes();
    std::vector<int> result;
    for (int index : selected) {
        if (index == 0 || !Layout().Items()[index].Movable)
            continue;
        const bool parentMoves = std::ranges::any_of(selected, [&](int other) {
            return other != index && other != 0 && Layout().IsWithin(index, other);
        });
        if (!parentMoves)
            result.push_back(index);
    }
    return result;
}

bool TDesignSurface::Locked() { return FDesigner->GetLocked(); }

void TDesignSurface::Select(const std::vector<int>& indexes) {
    TDesignSelection selection;
    for (int index : indexes)
        selection.push_back(Layout().Items()[index].Component);
    FDesigner->SetSelection(selection);
}

// The mouse

void TDesignSurface::MousePress(QMouseEvent& event) {
    HideHint();
    if (event.button() != Qt::LeftButton || FMode != TMode::None)
        return;
    const TSurfaceLayout& layout = Layout();
    FPress = FCurrent = FromQt(event.position().toPoint());
    FShiftPressed = event.modifiers().testFlag(Qt::ShiftModifier);
    FPressed = layout.HitTest(FPress);
    FHandle = TSizeHandle::None;
    if (FPressed < 0)
        return;

    if ((FTool = SelectedPaletteTool())) {
        FPressed = layout.ContainerAt(FPress);
        FMode = TMode::Placing;
        return;
    }
    // An item of the form's menu bar is selected as a component is, where the press would else start a rubber band
    // on the form.
    if (FPressed == 0 && !FShiftPressed && !event.modifiers().testFlag(Qt::ControlModifier))
        if (const auto item = MenuBarItemAt(event.globalPosition().toPoint()))
            return FDesigner->SelectComponent(item);
    const std::vector<int> selected = SelectedIndexes();
    if (selected.size() == 1 && selected.front() > 0 && !Locked()) {
        const TSurfaceItem& item = layout.Items()[selected.front()];
        if (item.Control && (FHandle = HandleAt(item.Bounds, FPress)) != TSizeHandle::None) {
            FMode = TMode::Sizing;
            BeginDrag(selected);
            return;
        }
    }
    // A part of the one selected component that lies outside it, such as the open menu of a menu bar, is its
    // selection editors' to take before anything under it is selected.
    if (!FShiftPressed && selected.size() == 1 && selected.front() != FPressed) {
        const TSurfaceItem& item = layout.Items()[selected.front()];
        if (SelectionClick(FDesigner, FPress.X - item.Bounds.Left, FPress.Y - item.Bounds.Top))
            return PressPart({item.Bounds.Left, item.Bounds.Top});
    }
    // On the root, or inside a container with Ctrl, the press starts a rubber band.
    if (event.modifiers().testFlag(Qt::ControlModifier)) {
        FPressed = layout.ContainerAt(FPress);
        FMode = TMode::Banding;
        return;
    }
    if (FPressed == 0) {
        FMode = TMode::Banding;
        return;
    }
    const bool isSelected = std::ranges::find(selected, FPressed) != selected.end();
    if (FShiftPressed) {
        std::vector<int> changed = selected;
        if (isSelected)
            std::erase(changed, FPressed);
        else
            changed.push_back(FPressed);
        std::erase(changed, 0);
        Select(changed.empty() ? std::vector{0} : changed);
        if (isSelected)
            return;
    } else {
        const Ref<IDesignComponent> component = layout.Items()[FPressed].Component;
        if (!isSelected)
            Select({FPressed});
        // A part of the component that its selection editor selects, such as a bar's item, is not dragged.
        const TSurfaceItem* pressed = Layout().Find(component);
        if (pressed && SelectionClick(FDesigner, FPress.X - pressed->Bounds.Left, FPress.Y - pressed->Bounds.Top))
            return PressPart({pressed->Bounds.Left, pressed->Bounds.Top});
    }
    FMode = TMode::Pending;
}

void TDesignSurface::MouseMove(QMouseEvent& event) {
    const TPoint point = FromQt(event.position().toPoint());
    switch (FMode) {
        case TMode::None:
            UpdateCursor(point);
            return UpdateHint(point);
        case TMode::Pending:
            if (std::abs(point.X - FPress.X) + std::abs(point.Y - FPress.Y) < DragThreshold || Locked())
                return;
            FMode = TMode::Moving;
            BeginDrag(Movable());
            [[fallthrough]];
        case TMode::Moving:
        case TMode::Sizing: return DragTo(point);
        case TMode::Banding:
        case TMode::Placing:
            FCurrent = point;
            FOverlay->update();
            return;
        case TMode::PartPending:
        case TMode::PartDragging: return DragPartTo(point);
    }
}

void TDesignSurface::MouseRelease(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton)
        return;
    FCurrent = FromQt(event.position().toPoint());
    const TMode mode = std::exchange(FMode, TMode::None);
    switch (mode) {
        case TMode::Moving:
        case TMode::Sizing:
            FMode = mode;
            EndDrag();
            break;
        case TMode::Banding: EndBand(event.modifiers().testFlag(Qt::ShiftModifier)); break;
        case TMode::Placing: {
            const auto tool = std::exchange(FTool, nullptr);
            if (FPressed < 0 || !tool)
                break;
            const TPoint origin = Layout().ClientOrigin(FPressed);
            const TRect band = RectBetween(FPress, FCurrent);
            TRect local{band.Left - origin.X, band.Top - origin.Y, 0, 0};
            const TPoint topLeft = Snapped(FPressed, {local.Left, local.Top});
            if (band.Width >= DragThreshold * 2 || band.Height >= DragThreshold * 2) {
                const TPoint bottomRight = Snapped(FPressed, {local.Left + band.Width, local.Top + band.Height});
                local = {topLeft.X, topLeft.Y, bottomRight.X - topLeft.X, bottomRight.Y - topLeft.Y};
            } else {
                local = {topLeft.X, topLeft.Y, 0, 0};
            }
            Place(tool, FPressed, local, FShiftPressed);
            break;
        }
        case TMode::PartDragging: DropPart(); break;
        case TMode::PartPending: break;
        case TMode::Pending:
            // A click without a drag on one of several selected takes that one alone.
            if (!FShiftPressed && FPressed > 0 && SelectedIndexes().size() > 1)
                Select({FPressed});
            break;
        case TMode::None: break;
    }
    FOverlay->update();
}

void TDesignSurface::DoubleClick(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || SelectedPaletteTool())
        return;
    CancelDrag();
    const int index = Layout().HitTest(FromQt(event.position().toPoint()));
    if (index < 0)
        return;
    // An item of the form's menu bar opens its menu's editor, as the menu's own box does.
    if (index == 0)
        if (const auto item = MenuBarItemAt(event.globalPosition().toPoint()))
            return EditHolder(item);
    Edit(index);
}

Ref<IDesignComponent> TDesignSurface::MenuBarItemAt(QPoint globalPosition) const {
    if (!FForm)
        return nullptr;
    auto* bar = FForm->findChild<QMenuBar*>();
    if (!bar || !bar->isVisible())
        return nullptr;
    // The design runtime names each item's entry of the bar after the item.
    const QAction* action = bar->actionAt(bar->mapFromGlobal(globalPosition));
    if (!action || action->objectName().isEmpty())
        return nullptr;
    return FDesigner->FindComponent(action->objectName().toStdString());
}

void TDesignSurface::UpdateCursor(TPoint point) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (SelectedPaletteTool()) {
        shape = Qt::CrossCursor;
    } else if (const std::vector<int> selected = SelectedIndexes();
               selected.size() == 1 && selected.front() > 0 && !Locked()) {
        switch (HandleAt(Layout().Items()[selected.front()].Bounds, point)) {
            case TSizeHandle::TopLeft:
            case TSizeHandle::BottomRight: shape = Qt::SizeFDiagCursor; break;
            case TSizeHandle::TopRight:
            case TSizeHandle::BottomLeft: shape = Qt::SizeBDiagCursor; break;
            case TSizeHandle::Top:
            case TSizeHandle::Bottom: shape = Qt::SizeVerCursor; break;
            case TSizeHandle::Left:
            case TSizeHandle::Right: shape = Qt::SizeHorCursor; break;
            case TSizeHandle::None: break;
        }
    }
    if (FOverlay->cursor().shape() != shape)
        FOverlay->setCursor(shape);
}

void TDesignSurface::EndBand(bool extend) {
    const TSurfaceLayout& layout = Layout();
    if (FPressed < 0)
        return;
    const TRect band = RectBetween(FPress, FCurrent);
    std::vector<int> hits;
    if (band.Width >= DragThreshold || band.Height >= DragThreshold)
        hits = layout.InBand(band, FPressed);
    if (extend)
        for (int index : SelectedIndexes())
            if (index > 0 && std::ranges::find(hits, index) == hits.end())
                hits.push_back(index);
    Select(hits.empty() ? std::vector{FPressed} : hits);
}

void TDesignSurface::Place(const Ref<IInternalPaletteItem>& tool, int parent, const TRect& local, bool keepTool) {
    const Ref<IDesignComponent> container = Layout().Items()[parent].Component;
    TFinally clearTool([keepTool] {
        if (const auto palette = Service<IOTAPaletteServices>(); palette && !keepTool)
            palette->SetSelectedTool(nullptr);
    });
    tool->CreateComponent(FDesigner, container, local);
    Invalidate();
}

}  // namespace design
