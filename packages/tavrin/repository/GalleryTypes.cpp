#include "tavrin/repository/GalleryTypes.h"

#include <QImage>
#include <QPixmap>
#include <map>

#include "base/Scope.h"
#include "plugin-api/Personalities.h"

namespace tavrin {
namespace {

std::map<std::string, QIcon> DisabledIcons;

QImage Greyed(QImage image) {
    constexpr int Lightening = 60;
    image.convertTo(QImage::Format_ARGB32);
    const std::span pixels(reinterpret_cast<QRgb*>(image.bits()), image.sizeInBytes() / sizeof(QRgb));
    for (QRgb& pixel : pixels) {
        const int grey = std::min(255, (30 * qRed(pixel) + 59 * qGreen(pixel) + 11 * qBlue(pixel)) / 100 + Lightening);
        pixel = qRgba(grey, grey, grey, qAlpha(pixel));
    }
    return image;
}

QIcon Greyed(const QIcon& icon) {
    QIcon greyed;
    if (!icon.isNull())
        for (int size : {16, 32, 64})
            greyed.addPixmap(QPixmap::fromImage(Greyed(icon.pixmap(size).toImage())));
    return greyed;
}

}  // namespace

void TGalleryItem::DoSelect(TBrowseOption option) {
    const auto personalities = PersonalityServices();
    TFinally restore([&, previous = personalities->GetCurrentPersonality()] {
        if (personalities->IsRegistered(previous))
            personalities->SetCurrentPersonality(previous);
    });
    if (const std::string personality = GetPersonality(); !personality.empty())
        personalities->SetCurrentPersonality(personality);
    Selected(option);
    restore.Dismiss();
}

QIcon TGalleryItem::GetDisabledIcon() const {
    const std::string id = GetIDString();
    if (id.empty())
        return Greyed(Icon.Image);
    const auto [entry, isNew] = DisabledIcons.try_emplace(id);
    if (isNew)
        entry->second = Greyed(Icon.Image);
    return entry->second;
}

void DoneGalleryTypes() {
    DisabledIcons.clear();
}

}  // namespace tavrin
