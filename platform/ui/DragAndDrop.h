#pragma once

#include <QMimeData>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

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

/// Watches the widgets that install it for drops of text, and hands the text, without its outer blanks, to a handler.
/// Drags without text are refused. Its owner ends it.
class TTextDropFilter : public QObject {
public:
    TTextDropFilter(QObject* owner, std::function<void(std::string)> dropped)
        : QObject(owner), FDropped(std::move(dropped)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(std::string)> FDropped;
};

}  // namespace tessel
