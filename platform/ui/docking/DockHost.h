#pragma once

#include "ui/docking/DockSite.h"

inline namespace tessel {

/// A floating window around tool windows. It shows while one of them is open, and deletes itself when the last has
/// left. It has no frame of the desktop's, since a drag of that could not dock it.
class TDockHost : public TForm {
public:
    static TDockHost& Create(const QRect& bounds);

    TDockSite& Site() const { return *FSite; }

protected:
    bool CloseQuery() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TDockHost();

    void SiteChanged();
    Qt::Edges EdgesAt(QPoint position) const;

    TDockSite* FSite;
};

/// The sections "DockHosts" and "DockSite0" onwards: the hosts with more than one form. A form that floats alone is
/// stored in its own section. Loading empties the hosts that exist, and skips what it cannot use.
void SaveDockHosts(TCustomIniFile& desktop);
void LoadDockHosts(const TCustomIniFile& desktop);

/// "Left", "Top", "Width" and "Height", as percentages of the screen if "PercentageSizes" is on. What is read lies on
/// a screen; nothing is when there is no size.
void WriteWindowBounds(TCustomIniFile& ini, std::string_view section, const QRect& bounds);
std::optional<QRect> ReadWindowBounds(const TCustomIniFile& ini, std::string_view section);

}  // namespace tessel
