#include "ui/Images.h"

#include <QApplication>
#include <QBitmap>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <map>
#include <mutex>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Resources.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

const std::string& ThemeDirectory() {
    static const std::string directory = [] {
        const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
        return FromQt(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                             dark ? "icons/breeze-dark" : "icons/breeze",
                                             QStandardPaths::LocateDirectory));
    }();
    return directory;
}

/// A few looks at the disk, where QIcon::fromTheme would first read the theme's whole index.
std::string LookUpIconFile(std::string_view name, int size) {
    std::array drawnSizes = {16, 22, 32, 48, 64};
    std::ranges::sort(drawnSizes, {}, [size](int drawn) { return std::abs(drawn - size); });
    if (!ThemeDirectory().empty())
        for (int drawn : drawnSizes)
            for (const char* kind : {"actions", "mimetypes", "places", "status", "emblems", "devices", "categories",
                                     "preferences", "apps"})
                if (auto path = Format("%s/%s/%d/%s.svg", ThemeDirectory(), kind, drawn, name); FileExists(path))
                    return path;
    auto own = ResourcePath(Format("icons/%s.svg", name));
    return FileExists(own) ? own : "";
}

/// The toolbars and menus ask for the same few icons, in a few sizes, again and again.
std::string FindIconFile(std::string_view name, int size) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::string, std::less<>> found;
    const std::scoped_lock lock(mutex);
    auto key = std::pair(std::string(name), size);
    auto known = found.find(key);
    if (known == found.end())
        known = found.emplace(std::move(key), LookUpIconFile(name, size)).first;
    return known->second;
}

class TThemeIconEngine : public QIconEngine {
public:
    explicit TThemeIconEngine(std::string_view name) : FName(name) {}

    QIconEngine* clone() const override { return new TThemeIconEngine(FName); }
    QString iconName() override { return ToQt(FName); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int pixels = std::max(1, std::min(size.width(), size.height()));
        const int logicalSize = qRound(pixels / scale);
        const bool disabled = mode == QIcon::Disabled;
        const QString key = ToQt(Format("icon %s %d %d %d", FName, pixels, logicalSize, int{disabled}));
        QPixmap picture;
        if (!QPixmapCache::find(key, &picture)) {
            // Most commands are disabled at start-up: their faded icon reuses the drawn one, so that each picture
            // is read and drawn once.
            picture =
                disabled ? Faded(scaledPixmap(size, QIcon::Normal, QIcon::Off, scale)) : Render(pixels, logicalSize);
            QPixmapCache::insert(key, picture);
        }
        return picture;
    }

private:
    QPixmap Render(int pixels, int logicalSize) const {
        QPixmap picture(pixels, pixels);
        picture.fill(Qt::transparent);
        if (auto file = FindIconFile(FName, logicalSize); !file.empty()) {
            QPainter painter(&picture);
            QSvgRenderer(ToQt(file)).render(&painter);
        }
        return picture;
    }

    static QPixmap Faded(QPixmap picture) {
        constexpr qreal DisabledOpacity = 0.3;
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(picture.rect(), QColor::fromRgbF(0, 0, 0, DisabledOpacity));
        return picture;
    }

    std::string FName;
};

}  // namespace

QIcon ThemeIcon(std::string_view name) {
    return name.empty() ? QIcon() : QIcon(new TThemeIconEngine(name));
}

bool ThemeIconExists(std::string_view name) {
    return !FindIconFile(name, 16).empty();
}

QPixmap DecodeImage(std::string_view bytes) {
    QPixmap picture;
    if (!picture.loadFromData(QByteArray::fromRawData(bytes.data(), std::ssize(bytes))))
        throw EConvertError("The picture is damaged, or of an unknown kind");
    return picture;
}

TImageList::TImageList(std::initializer_list<std::string_view> themeIcons) {
    for (auto name : themeIcons)
        Add(ThemeIcon(name));
}

int TImageList::Add(QIcon icon) {
    FIcons.push_back(std::move(icon));
    return Count() - 1;
}

int TImageList::Add(std::string_view themeIcon) {
    auto known = std::ranges::find(FIcons, ToQt(themeIcon), &QIcon::name);
    return known == FIcons.end() ? Add(ThemeIcon(themeIcon)) : static_cast<int>(known - FIcons.begin());
}

int TImageList::AddMasked(QPixmap picture, const QColor& mask) {
    picture.setMask(picture.createMaskFromColor(mask));
    return Add(QIcon(picture));
}

void TImageList::Replace(int index, QIcon icon) {
    if (index < 0 || index >= Count())
        throw EListError(Format("Invalid image index (%d)", index));
    FIcons[index] = std::move(icon);
}

QIcon TImageList::Icon(int index) const {
    return index >= 0 && index < Count() ? FIcons[index] : QIcon();
}

}  // namespace tessel
