/*
 * Turns what a node's interfaces tell into a font, a text colour and an icon; an interface that
 * the node lacks leaves its part of the look as it was.
 */
#include "tavrin/project-manager/window/ProjectItem.h"

#include <QPainter>

#include "controls/VirtualTree.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {

void StyleProjectItem(const Ref<IInterface>& item, TCellStyle& style) {
    if (auto status = Supports<IProjectItemStatus>(item); status && status->IsActive())
        style.Font.setBold(true);
    if (auto colored = Supports<IProjectItemStatusEx>(item))
        style.Color = ToQColor(colored->GetTextColor());
}

QIcon ProjectItemIcon(const Ref<IInterface>& item, const TImageList& images) {
    auto indexed = Supports<IIndexObject>(item);
    if (!indexed)
        return {};
    QImage picture = images.Icon(indexed->GetImageIndex()).pixmap(16).toImage();
    if (picture.isNull())
        return {};

    // The fading below works on the alpha channel, which the image need not have had before.
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    if (auto marked = Supports<IOverlayIndexNode>(item))
        images.Icon(marked->GetOverlayIndex()).paint(&painter, 0, 0, 16, 16);
    if (auto status = Supports<IProjectItemStatus>(item); status && !status->IsOpen()) {
        // DestinationIn scales what is already painted by the alpha of the fill: 128 of 255 leaves
        // about half. It comes after the overlay, so that both fade together.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 128));
    }
    painter.end();
    return QPixmap::fromImage(picture);
}

}  // namespace tavrin
