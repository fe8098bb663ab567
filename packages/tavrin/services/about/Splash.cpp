#include "tavrin/services/about/Splash.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "base/Environment.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/about/ProductArt.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int ImageSize = 24, FirstRowTop = 215, RowHeight = 30;
/// The bottom of the picture, which the entries never cover.
constexpr int BandHeight = 70;
constexpr std::chrono::milliseconds ReleaseDelay(500);
constexpr QRgb TextColor = 0xDCDCDC, SmallPrintColor = 0x999999;

struct TSplashEntry {
    QString Title;
    QPixmap Image;
};

class TSplashForm : public QWidget {
public:
    TSplashForm(const QPixmap& picture, const std::vector<TSplashEntry>& entries)
        : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), FEntries(entries) {
        SetComponentName(this, "SplashScreen");
        // The picture covers the whole window.
        setAttribute(Qt::WA_OpaquePaintEvent);
        SetPicture(picture);
    }

    void SetPicture(const QPixmap& picture) {
        FPicture = picture;
        FitEntries();
    }

    /// Grows the window, around its centre, until the entries fit.
    void FitEntries() {
        QSize size = FPicture.deviceIndependentSize().toSize();
        const int needed = FirstRowTop + static_cast<int>(FEntries.size()) * RowHeight + BandHeight;
        while (!FEntries.empty() && size.height() < needed)
            size.rheight() += RowHeight;
        QRect bounds({}, size);
        bounds.moveCenter(screen()->availableGeometry().center());
        setGeometry(bounds);
        PaintIfDue(rect());
    }

    void SetStatus(std::string_view text) {
        FStatus = ToQt(text);
        setAccessibleDescription(FStatus);
        PaintIfDue(StatusBounds());
    }

    /// The event loop is not running yet: Qt hands over the display's events as it shows a splash window then, which
    /// paints it if the display has exposed it by then. Loading goes on; else it is drawn at the next change.
    void ShowAtOnce() { show(); }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Paint(painter);
    }

private:
    void Paint(QPainter& painter) {
        FLastPaint.start();
        FChanged = {};
        PaintPicture(painter);
        int top = FirstRowTop;
        for (const auto& [title, image] : FEntries) {
            painter.drawPixmap(QRect(25, top, ImageSize, ImageSize), image);
            PaintText(painter, {55, top, width() - 75, ImageSize}, 15, TextColor, title);
            top += RowHeight;
        }
        PaintText(painter, StatusBounds(), 13, TextColor, FStatus);
        PaintText(painter, {20, height() - 26, width() - 40, 16}, 10, SmallPrintColor, CopyrightNotice);
    }

    /// Painting more often than a screen shows a frame would only hold up the loading: what a skipped change leaves
    /// out, the next one brings.
    void PaintIfDue(const QRect& changed) {
        constexpr qint64 FrameMs = 16;
        FChanged += changed;
        update(changed);
        if (!isVisible() || (FLastPaint.isValid() && FLastPaint.elapsed() < FrameMs))
            return;
        if (windowHandle() && windowHandle()->isExposed())
            repaint(FChanged);
        else
            DrawUnexposed();
    }

    /// Qt paints a window's widgets once the event loop has told it that the display exposed the window, and the
    /// loading holds the event loop until the main window shows. Until then the picture is drawn straight into the
    /// window's backing store and handed to the display, which shows it as soon as it has mapped the window.
    void DrawUnexposed() {
        QBackingStore* store = backingStore();
        if (!store)
            return;
        const QRegion whole(rect());
        store->resize(size());
        store->beginPaint(whole);
        {
            QPainter painter(store->paintDevice());
            Paint(painter);
        }
        store->endPaint();
        store->flush(whole);
    }

    QRect StatusBounds() const { return {20, height() - 55, width() - 40, 20}; }

    /// In a window that has grown, the row of pixels above the bottom band fills the gap.
    void PaintPicture(QPainter& painter) const {
        const qreal scale = FPicture.devicePixelRatio();
        const qreal pictureHeight = FPicture.height() / scale, gap = height() - pictureHeight;
        const qreal bandTop = std::max<qreal>(1, pictureHeight - BandHeight);
        const auto paintRows = [&](qreal top, qreal rows, qreal sourceTop, qreal sourceRows) {
            painter.drawPixmap(QRectF(0, top, width(), rows), FPicture,
                               QRectF(0, sourceTop * scale, FPicture.width(), sourceRows * scale));
        };
        paintRows(0, bandTop, 0, bandTop);
        paintRows(bandTop, gap, bandTop - 1, 1);
        paintRows(bandTop + gap, pictureHeight - bandTop, bandTop, pictureHeight - bandTop);
    }

    void PaintText(QPainter& painter, const QRect& bounds, int pixelSize, QRgb color, const QString& text) const {
        QFont textFont = font();
        textFont.setPixelSize(pixelSize);
        painter.setFont(textFont);
        painter.setPen(QColor(color));
        painter.drawText(bounds, Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideMiddle, bounds.width()));
    }

    const std::vector<TSplashEntry>& FEntries;
    QPixmap FPicture;
    QString FStatus;
    QElapsedTimer FLastPaint;
    QRegion FChanged;
};

class TSplashScreen : public ISplashScreen {
public:
    ~TSplashScreen() override { delete FClosing; }

    void AddPluginBitmap(std::string_view caption, const QPixmap& bitmap) override {
        FEntries.push_back({ToQt(caption), bitmap});
        if (FForm)
            FForm->FitEntries();
    }
    void AddProductBitmap(std::string_view caption, const QPixmap& bitmap) override {
        if (MultiplePersonalities)
            AddPluginBitmap(caption, bitmap);
    }

    /// The picture of a sole personality takes the place of our own.
    void ShowProductSplash(const QPixmap& bitmap) override {
        if (bitmap.isNull() || (FForm && (MultiplePersonalities || FProductPicture)))
            return;
        FProductPicture = bitmap;
        if (FForm)
            FForm->SetPicture(bitmap);
        Open();
    }

    void StatusMessage(std::string_view text) override {
        if (FForm)
            FForm->SetStatus(text);
    }

    void SetProductIcon(const QIcon& icon) override {
        if (!MultiplePersonalities && !icon.isNull() && !std::exchange(FIconSet, true))
            QApplication::setWindowIcon(icon);
    }

    /// Hiding is quick, but freeing a window that has been painted waits on the display: that can wait until the
    /// main window is up.
    void Kill() override {
        if (!FForm)
            return;
        FForm->hide();
        FForm->setObjectName({});
        delete FClosing;
        FClosing = FForm.release();
        if (HasApplication())
            QTimer::singleShot(ReleaseDelay, FClosing.get(), &QObject::deleteLater);
    }
    void Show() override {
        if (FForm)
            FForm->ShowAtOnce();
    }
    void Hide() {
        if (FForm)
            FForm->hide();
    }

    void Open() {
        if (FForm || !HasApplication() || FindCmdLineSwitch("NS"))
            return;
        FForm = std::make_unique<TSplashForm>(
            FProductPicture ? *FProductPicture : KeptSplashPicture(fnLocalAppDataDir() + "SplashPicture.cache"),
            FEntries);
        Show();
    }

private:
    std::vector<TSplashEntry> FEntries;
    std::optional<QPixmap> FProductPicture;
    std::unique_ptr<TSplashForm> FForm;
    QPointer<TSplashForm> FClosing;
    bool FIconSet = false;
};

TWeak<TSplashScreen> Splash;

}  // namespace

void InitSplashServices() {
    auto splash = New<TSplashScreen>();
    Splash = splash;
    SplashScreen = splash;
    SplashScreenServices = splash;
    if (HasApplication())
        QApplication::setWindowIcon(ThemeIcon(ProductIconName));
}

void DoneSplashServices() {
    KillSplashScreen();
    SplashScreen = nullptr;
    SplashScreenServices = nullptr;
}

void ShowSplashScreen() {
    Splash->Open();
}

void HideSplashScreen(bool hide) {
    if (Splash)
        hide ? Splash->Hide() : Splash->Show();
}

void KillSplashScreen() {
    if (Splash)
        Splash->Kill();
}

}  // namespace tavrin
