#pragma once

#include <QMimeData>
#include <QPointer>
#include <QWidget>

#include "base/Text.h"

/// What drags carry.
inline namespace tessel {

/// The data of a drag that starts in one of our controls. Further formats may be added to it.
class TControlDataObject : public QMimeData {
public:
    explicit TControlDataObject(QWidget& source);

    /// Null once the control is gone.
    QWidget* GetWinControl() const { return FSourceControl; }

private:
    QPointer<QWidget> FSourceControl;
};

/// Null for a drag that comes from elsewhere.
QWidget* DraggedControl(const QMimeData& data);

/// The local files that it names, whatever else it offers.
TStrings DraggedFiles(const QMimeData& data);
/// Names files for our own windows only: a file manager would move them on the disk.
void SetDraggedFiles(QMimeData& data, const TStrings& files);

}  // namespace tessel
