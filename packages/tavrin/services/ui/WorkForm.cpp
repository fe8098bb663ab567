/*
 * Provides the main window's dock area, with a central work area that paints a faint mark while
 * nothing occupies it, and saves and restores its layout. Bounds, maximized state and the work
 * area's contents go into one ini section, the surrounding panels into another. The constructor
 * publishes the form in MainWorkForm, through which each TWorkForm finds the work area to dock in.
 */
#include "tavrin/services/ui/WorkForm.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/Images.h"
#include "ui/docking/DockDesktop.h"
#include "ui/docking/DockModel.h"

namespace tavrin {

TWeak<TMainWorkForm> MainWorkForm;

namespace {

// These values are written to the ini file, so changing them would make saved layouts read
// differently.
constexpr int NormalState = 0, MaximizedState = 2;
constexpr char MainWindowSection[] = "Main Window";
constexpr char PanelsSection[] = "Main Window Panels";
const TDockKeys WorkAreaKeys{"BottomPanelClients", "BottomPanelData"};

/// Shows the product's mark while no form covers it.
class TWorkArea : public TDockSite {
public:
    TWorkArea() : TDockSite("WorkArea") {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (IsOccupied())
            return;
        QPainter painter(this);
        painter.fillRect(rect(), palette().window().color().darker(106));
        // Below 96 + 48 = 144 units of height the mark would not fit, so only the background is
        // painted.
        if (height() < MarkSize + TitleHeight)
            return;
        const QPixmap& mark = Mark();
        const QSize size = mark.deviceIndependentSize().toSize();
        // Centres the mark and title as one block: at a height of 400 the top is 200 - 24 - 48 =
        // 128, and the block ends at 272. In an area narrower than the picture, x turns negative
        // and both sides are cut alike.
        const QRect at(QPoint((width() - size.width()) / 2, height() / 2 - TitleHeight / 2 - MarkSize / 2), size);
        painter.setClipRect(at);
        painter.setOpacity(0.35);
        painter.drawPixmap(at.topLeft(), mark);
    }

private:
    static constexpr int MarkSize = 96, TitleHeight = 48;

    /// The mark over the product's title, drawn whole on a picture made once and laid on faint: drawn faint where it
    /// shows, the mark and each of the title's glyphs were filled on the threads of Qt's pool, a band of rows each,
    /// while the paint waited for them.
    const QPixmap& Mark() {
        QFont title = font();
        title.setPixelSize(TitleHeight / 2);
        const QString text = ToQt(Application().Title());
        const QColor ink = palette().color(QPalette::WindowText);
        const qreal ratio = devicePixelRatioF();
        // Everything the picture depends on is compared, so a new title, font, colour or screen
        // scale redraws it. Anything else that comes to affect the drawing must be added here, or
        // a stale picture stays.
        if (FMark.isNull() || FMarkTitle != text || FMarkFont != title || FMarkInk != ink ||
            FMark.devicePixelRatio() != ratio) {
            const int width = std::max(MarkSize, QFontMetrics(title).horizontalAdvance(text) + TitleHeight);
            // The pixmap is sized in device pixels: at a ratio of 2 it is 288 high, yet after
            // setDevicePixelRatio the drawing below still works in 144 units.
            FMark = QPixmap(QSize(width, MarkSize + TitleHeight) * ratio);
            FMark.setDevicePixelRatio(ratio);
            // A new pixmap's contents are undefined until it is filled.
            FMark.fill(Qt::transparent);
            QPainter painter(&FMark);
            ThemeIcon("lintera").paint(&painter, QRect((width - MarkSize) / 2, 0, MarkSize, MarkSize));
            painter.setFont(title);
            painter.setPen(ink);
            painter.drawText(QRect(0, MarkSize - 1, width, TitleHeight), Qt::AlignCenter, text);
            FMarkTitle = text;
            FMarkFont = title;
            FMarkInk = ink;
        }
        return FMark;
    }

    QPixmap FMark;
    QString FMarkTitle;
    QFont FMarkFont;
    QColor FMarkInk;
};

}  // namespace

TMainWorkForm::TMainWorkForm() : TDockArea(new TWorkArea) {
    SetComponentName(this, "MainDockArea");
    WorkArea().Insert({"EditWindow0"}, TDockSide::Tab);
    MainWorkForm = this;
}

void TMainWorkForm::SaveWindowState(TCustomIniFile& desktop) const {
    SaveBounds(desktop);
    WorkArea().SaveState(desktop, MainWindowSection, WorkAreaKeys);
    SaveState(desktop, PanelsSection);
}

void TMainWorkForm::LoadWindowState(const TCustomIniFile& desktop) {
    // Held until the function returns, so its scope covers all three loads.
    auto update = Updating(DockManager());
    // The bounds come first, so the panels and the work area are loaded into a window that has
    // already been given its saved size, if there is one.
    LoadBounds(desktop);
    LoadState(desktop, PanelsSection);
    WorkArea().LoadState(desktop, MainWindowSection, WorkAreaKeys);
}

// Requires both the work area and the panels to be readable. The bounds are not checked, since
// LoadBounds copes without them.
bool TMainWorkForm::HasWindowState(const TCustomIniFile& desktop) {
    return desktop.ValueExists(MainWindowSection, WorkAreaKeys.Clients) &&
           TDockSite::IsReadable(desktop, MainWindowSection, WorkAreaKeys) &&
           TDockArea::IsReadable(desktop, PanelsSection);
}

void TMainWorkForm::SaveBounds(TCustomIniFile& ini) const {
    const QWidget& main = *window();
    // For a maximized window the normal geometry is stored, so that restoring it down later brings
    // back its former size, not the full screen.
    WriteWindowBounds(ini, MainWindowSection, main.isMaximized() ? main.normalGeometry() : main.geometry());
    ini.WriteInteger(MainWindowSection, "State", main.isMaximized() ? MaximizedState : NormalState);
}

void TMainWorkForm::LoadBounds(const TCustomIniFile& ini) {
    const auto bounds = ReadWindowBounds(ini, MainWindowSection);
    QWidget& main = *window();
    const bool maximized = ini.ReadInteger(MainWindowSection, "State") == MaximizedState;
    // Without saved bounds the maximized state is not applied either. A window that is already
    // maximized, and should be, is left alone, which avoids restoring and maximizing it again.
    if (!bounds || (maximized && main.isMaximized()))
        return;
    // Maximized is cleared before the bounds are set, so that they become the window's normal
    // geometry, and put back afterwards if it was saved.
    main.setWindowState(main.windowState() & ~Qt::WindowMaximized);
    if (main.geometry() != *bounds)
        main.setGeometry(*bounds);
    if (maximized)
        main.setWindowState(main.windowState() | Qt::WindowMaximized);
}

bool TWorkForm::IsInWorkArea() const {
    // False while there is no main form, so callers need not test for one.
    return MainWorkForm && Site() == &MainWorkForm->WorkArea();
}

void TWorkForm::FillWorkArea() {
    // A form already in the work area is not docked again.
    if (MainWorkForm && !IsInWorkArea())
        Dock(MainWorkForm->WorkArea());
}

}  // namespace tavrin
