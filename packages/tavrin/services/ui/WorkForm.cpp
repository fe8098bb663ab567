#include "tavrin/services/ui/WorkForm.h"

#include <QPainter>

#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/Images.h"
#include "ui/docking/DockDesktop.h"
#include "ui/docking/DockModel.h"

namespace tavrin {

TWeak<TMainWorkForm> MainWorkForm;

namespace {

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
        constexpr int MarkSize = 96, TitleHeight = 48;
        QPainter painter(this);
        painter.fillRect(rect(), palette().window().color().darker(106));
        if (height() < MarkSize + TitleHeight)
            return;
        painter.setOpacity(0.35);
        QRect mark(0, 0, MarkSize, MarkSize);
        mark.moveCenter(rect().center() - QPoint(0, TitleHeight / 2));
        ThemeIcon("lintera").paint(&painter, mark);

        QFont title = font();
        title.setPixelSize(TitleHeight / 2);
        painter.setFont(title);
        painter.drawText(QRect(0, mark.bottom(), width(), TitleHeight), Qt::AlignCenter, ToQt(Application().Title()));
    }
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
    auto update = Updating(DockManager());
    LoadBounds(desktop);
    LoadState(desktop, PanelsSection);
    WorkArea().LoadState(desktop, MainWindowSection, WorkAreaKeys);
}

bool TMainWorkForm::HasWindowState(const TCustomIniFile& desktop) {
    return desktop.ValueExists(MainWindowSection, WorkAreaKeys.Clients) &&
           TDockSite::IsReadable(desktop, MainWindowSection, WorkAreaKeys) &&
           TDockArea::IsReadable(desktop, PanelsSection);
}

void TMainWorkForm::SaveBounds(TCustomIniFile& ini) const {
    const QWidget& main = *window();
    WriteWindowBounds(ini, MainWindowSection, main.isMaximized() ? main.normalGeometry() : main.geometry());
    ini.WriteInteger(MainWindowSection, "State", main.isMaximized() ? MaximizedState : NormalState);
}

void TMainWorkForm::LoadBounds(const TCustomIniFile& ini) {
    const auto bounds = ReadWindowBounds(ini, MainWindowSection);
    QWidget& main = *window();
    const bool maximized = ini.ReadInteger(MainWindowSection, "State") == MaximizedState;
    if (!bounds || (maximized && main.isMaximized()))
        return;
    main.setWindowState(main.windowState() & ~Qt::WindowMaximized);
    if (main.geometry() != *bounds)
        main.setGeometry(*bounds);
    if (maximized)
        main.setWindowState(main.windowState() | Qt::WindowMaximized);
}

bool TWorkForm::IsInWorkArea() const {
    return MainWorkForm && Site() == &MainWorkForm->WorkArea();
}

void TWorkForm::FillWorkArea() {
    if (MainWorkForm && !IsInWorkArea())
        Dock(MainWorkForm->WorkArea());
}

}  // namespace tavrin
