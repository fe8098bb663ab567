/*
 * Marks drags with their source control or file list, reads both back from the mime data, and
 * filters drag events so that a handler receives dropped text.
 */
#include "ui/DragAndDrop.h"

#include <QDropEvent>
#include <QUrl>

#include "ui/QtText.h"

inline namespace tessel {
namespace {

constexpr char ControlFormat[] = "QuorvelWinControlFormat";
constexpr char OwnFilesProperty[] = "Files";

}  // namespace

TControlDataObject::TControlDataObject(QWidget& source) : FSourceControl(&source) {
    setData(ControlFormat, {});
}

QWidget* DraggedControl(const QMimeData& data) {
    // Only a drag started in this process can still have this type; others yield null.
    const auto* own = dynamic_cast<const TControlDataObject*>(&data);
    return own ? own->GetWinControl() : nullptr;
}

TStrings DraggedFiles(const QMimeData& data) {
    // Without the property this list starts empty, and only local URLs add to it.
    TStrings files = FromQt(data.property(OwnFilesProperty).toStringList());
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            files.push_back(FromQt(url.toLocalFile()));
    return files;
}

void SetDraggedFiles(QMimeData& data, const TStrings& files) {
    data.setProperty(OwnFilesProperty, ToQt(files));
}

bool TTextDropFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        drag->setAccepted(drag->mimeData()->hasText());
        // True stops the event here, so the widget's own handling cannot change the answer.
        return true;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    drop->acceptProposedAction();
    FDropped(Trim(FromQt(drop->mimeData()->text())));
    return true;
}

}  // namespace tessel
