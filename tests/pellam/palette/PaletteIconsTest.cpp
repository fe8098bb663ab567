#include <gmock/gmock.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <atomic>

#include "base/Files.h"
#include "base/Format.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/SfmDesigner.h"
#include "pellam/packages/palette/CompPalItems.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Gui.h"
#include "tests/support/SlowDrawings.h"
#include "tests/support/StandardPackage.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

/// Palette bitmaps in a folder of their own, looked up before the IDE's.
struct PaletteBitmaps : ::testing::Test {
    PaletteBitmaps() {
        NeedApplication();
        Saved = PaletteIconFolders();
        PaletteIconFolders().insert(PaletteIconFolders().begin(), FromQt(Folder.path()));
    }
    ~PaletteBitmaps() override { PaletteIconFolders() = Saved; }

    void Write(const char* name, const QImage& image) const {
        ASSERT_TRUE(image.save(QDir(Folder.path()).filePath(QString(name) + ".png")));
    }

    QTemporaryDir Folder;
    std::vector<std::string> Saved;
};

/// A palette button on a window, and the slots its item's icon had at each painting.
struct TPaintedButton : QWidget {
    explicit TPaintedButton(TComponentPalettePageItem& item) : Item(item) { resize(24, 24); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Item.Paint(painter, 0, 0, pisMedium);
        Slots.push_back(Item.FIconIndecies[pisMedium]);
    }
    TComponentPalettePageItem& Item;
    std::vector<int> Slots;
};

TEST(PaletteIcons, SizeFollowsTheButtonHeight) {
    const struct {
        int height;
        TPaintIconSize size;
    } cases[] = {{22, pisSmall}, {30, pisMedium}, {38, pisLarge}, {24, pisLarge}, {0, pisLarge}};
    for (const auto& [height, size] : cases)
        EXPECT_EQ(IconSize(height), size) << height;
}

TEST(PaletteIcons, TheStoreFillsChunksOf64AndReusesReleasedSlots) {
    NeedApplication();
    TPaletteIcons icons;
    ASSERT_EQ(icons.DefaultIndex(pisMedium), 0);  // the IDE's default icon
    const QImage red = Filled(24, 24, Qt::red);
    int last = 0;
    for (int count = 1; count < 65; ++count)
        last = icons.Allocate(&red, pisMedium);
    EXPECT_EQ(last, 64);
    EXPECT_EQ(icons.Count(), 65);
    icons.Release(17, pisMedium);
    EXPECT_EQ(icons.Allocate(&red, pisMedium), 17);
    EXPECT_EQ(icons.Allocate(nullptr, pisMedium), 0);
    EXPECT_EQ(icons.Count(), 65);

    // A bitmap of another size is brought to the store's; one without transparency loses its corner colour.
    QImage framed(32, 32, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter(&framed).fillRect(8, 8, 16, 16, Qt::blue);
    const int slot = icons.Allocate(&framed, pisMedium);
    const QImage* stored = icons.Image(slot, pisMedium);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), QSize(24, 24));
    EXPECT_EQ(qAlpha(stored->pixel(0, 0)), 0);
    EXPECT_EQ(stored->pixelColor(12, 12), QColor(Qt::blue));

    // Drawn at a size the slot has no image of, it is made from the medium one.
    QImage canvas = Filled(40, 40, Qt::transparent);
    QPainter painter(&canvas);
    icons.Draw(slot, painter, 0, 0, pisLarge);
    painter.end();
    ASSERT_TRUE(icons.IsUsed(slot, pisLarge));
    EXPECT_EQ(icons.Image(slot, pisLarge)->size(), QSize(32, 32));
    EXPECT_EQ(canvas.pixelColor(16, 16), QColor(Qt::blue));
}

TEST(PaletteIcons, ScalingAveragesDownAndBlendsUp) {
    QImage source = Filled(2, 2, Qt::black);
    source.setPixelColor(0, 0, QColor(200, 100, 0));
    source.setPixelColor(1, 1, QColor(200, 100, 0));
    QImage down = EmptySquare(1);
    ScaleBitmapDown(source, down);
    EXPECT_EQ(down.pixelColor(0, 0), QColor(100, 50, 0));

    QImage up = EmptySquare(4);
    ScaleBitmapUp(Filled(2, 2, QColor(10, 20, 30)), up);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(up.pixelColor(x, y), QColor(10, 20, 30)) << x << "," << y;
}

TEST_F(PaletteBitmaps, AreFoundBySizeSuffixAndBroughtToSize) {
    Write("TFoo", Filled(24, 24, Qt::red));
    const auto small = LoadPaletteBitmap("TFoo", pisSmall, false);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(16, 16));
    EXPECT_EQ(small->pixelColor(8, 8), QColor(Qt::red));
    EXPECT_FALSE(LoadPaletteBitmap("TFoo", pisSmall, true));

    Write("TFoo16", Filled(16, 16, Qt::green));
    EXPECT_EQ(LoadPaletteBitmap("TFoo", pisSmall, false)->pixelColor(8, 8), QColor(Qt::green));
    EXPECT_EQ(LoadPaletteBitmap("TFoo", pisLarge, false)->size(), QSize(32, 32));
    EXPECT_FALSE(LoadPaletteBitmap("TMissing", pisMedium, false));

    // A bitmap is read once, but a file that changes is read anew, for its image and its bytes alike.
    QImage speckled = Filled(16, 16, Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            speckled.setPixelColor(x, y, QColor(x * 16, y * 16, (x * y) % 256));
    Write("TFoo16", speckled);
    EXPECT_EQ(LoadPaletteBitmap("TFoo", pisSmall, false)->pixelColor(3, 5), speckled.pixelColor(3, 5));
    const auto bytes = PaletteBitmapPng("TFoo", pisSmall);
    ASSERT_TRUE(bytes);
    QImage read;
    ASSERT_TRUE(read.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size())));
    EXPECT_EQ(read.pixelColor(3, 5), speckled.pixelColor(3, 5));
    EXPECT_FALSE(PaletteBitmapPng("TMissing", pisMedium));

    // The IDE's own drawings are drawn at every size.
    for (const TPaintIconSize size : PaintIconSizes) {
        const auto button = LoadPaletteBitmap("TButton", size, true);
        ASSERT_TRUE(button) << size;
        EXPECT_EQ(button->width(), cActualIconSize[size]);
    }
}

// Buttons whose own drawings fail to decode aside show their shared ancestor's icon, decoded aside in turn; the
// default icon, decoded aside too, keeps the first slot, which is never given back.
TEST_F(PaletteBitmaps, ButtonsWhoseDrawingsFailToDecodeShowTheirAncestorsIconOnceItIsDecoded) {
    TComponentPaletteManager manager(nullptr);
    Write("TSharedBase", Filled(24, 24, Qt::green));
    std::vector<Ref<TComponentPalettePageItem>> items;
    std::vector<std::unique_ptr<TPaintedButton>> buttons;
    for (const char* name : {"TBrokenOne", "TBrokenTwo"}) {
        QFile drawing(QDir(Folder.path()).filePath(QString(name) + ".svg"));
        ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
        drawing.write("<svg this is no drawing");
        drawing.close();
        auto item = New<TComponentPalettePageItem>(name, name, name, "", "", "", tavrin::pcCompat, manager.Self());
        TClassDescription description;
        description.Name = name;
        description.Ancestors = {"TSharedBase", "TComponent", "TPersistent"};
        Supports<IInternalComponentItem>(item)->SetComponentClass(MakeComponentClass(description));
        buttons.push_back(std::make_unique<TPaintedButton>(*item));
        buttons.back()->show();
        items.push_back(std::move(item));
    }
    for (auto& button : buttons) {
        ASSERT_TRUE(WaitUntil([&] { return !button->Slots.empty() && button->Slots.back() > 0; }))
            << ::testing::PrintToString(button->Slots);
        EXPECT_EQ(dynamic_cast<TPaletteIcons&>(manager.PaletteIcons()).DefaultIndex(pisMedium), 0);
        EXPECT_EQ(button->grab().toImage().pixelColor(12, 12), QColor(Qt::green));
    }
}

TEST_F(PaletteBitmaps, AComponentShowsTheIconOfItsNearestAncestorThatHasOne) {
    Write("TFoo", Filled(24, 24, Qt::red));
    Write("TFoo32", Filled(24, 24, Qt::red));
    TComponentPaletteManager manager(nullptr);
    auto item = [&](std::string name, TStrings ancestors) {
        auto item = New<TComponentPalettePageItem>(name, "id", name, "", "", "", tavrin::pcCompat, manager.Self());
        TClassDescription description;
        description.Name = name;
        description.Ancestors = std::move(ancestors);
        Supports<IInternalComponentItem>(item)->SetComponentClass(MakeComponentClass(description));
        return item;
    };
    auto bar = item("TBar", {"TFoo", "TComponent", "TPersistent"});
    EXPECT_EQ(bar->GetImage(pisMedium)->pixelColor(12, 12), QColor(Qt::red));
    auto plain = item("TPlain", {"TComponent", "TPersistent"});
    const auto component = LoadPaletteBitmap("TComponent", pisMedium, false);
    ASSERT_TRUE(component);
    EXPECT_EQ(plain->GetImage(pisMedium)->pixelColor(12, 12), component->pixelColor(12, 12));

    TComponentIconStatus status;
    EXPECT_FALSE(Supports<IInternalComponentItem>(item("TFoo", {"TComponent"}))->ValidateIconStatus(status));
    EXPECT_EQ(status, (TComponentIconStatus{"missing", "", "mis-matched size 24x24"}));
    EXPECT_TRUE(Supports<IInternalComponentItem>(item("TButton", {"TComponent"}))->ValidateIconStatus(status));
    EXPECT_EQ(status, (TComponentIconStatus{"", "", ""}));
}

TEST_F(PaletteBitmaps, AnItemOnAWindowIsPaintedWithoutADrawingNotYetDecodedAndAgainOnceItIs) {
    {
        QFile drawing(QDir(Folder.path()).filePath("TDrawn.svg"));
        ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
        drawing.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">)"
                      R"(<rect width="24" height="24" fill="#0000ff"/></svg>)");
    }
    TComponentPaletteManager manager(nullptr);
    auto item = New<TComponentPalettePageItem>("TDrawn", "id", "TDrawn", "", "", "", tavrin::pcCompat, manager.Self());
    TClassDescription description;
    description.Name = "TDrawn";
    description.Ancestors = {"TComponent", "TPersistent"};
    Supports<IInternalComponentItem>(item)->SetComponentClass(MakeComponentClass(description));

    TPaintedButton button(*item);
    button.show();
    ASSERT_TRUE(WaitUntil([&] { return !button.Slots.empty(); }));
    EXPECT_EQ(button.Slots.front(), -1);  // painted without its icon, the drawing not decoded yet
    // The window is painted again by itself once the drawing is decoded aside, now with its icon.
    ASSERT_TRUE(WaitUntil([&] { return button.Slots.back() > 0; }));
    EXPECT_EQ(button.grab().toImage().pixelColor(12, 12), QColor(Qt::blue));

    // Painted into an image, as a drag's picture is, an item has its icon at once.
    Write("TPainted", Filled(24, 24, Qt::green));
    auto painted =
        New<TComponentPalettePageItem>("TPainted", "id", "TPainted", "", "", "", tavrin::pcCompat, manager.Self());
    description.Name = "TPainted";
    Supports<IInternalComponentItem>(painted)->SetComponentClass(MakeComponentClass(description));
    QImage canvas = Filled(24, 24, Qt::transparent);
    QPainter painter(&canvas);
    painted->Paint(painter, 0, 0, pisMedium);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(12, 12), QColor(Qt::green));
}

TEST(StandardPackageIcons, EveryComponentOnItsPagesHasItsIconInEachSize) {
    NeedApplication();
    TTempDirectory cache;
    designer::InstallFormDesigner(cache / "design", {StandardPackageUnit()}, FpcDesignLibrary());
    WaitForDesignLibrary();
    TComponentPaletteManager manager(nullptr);
    int placed = 0;
    for (const auto& description : designer::InstalledDesignEnvironment()->Classes()->GetClasses()) {
        if (description.Page.empty() || description.IsRoot)
            continue;
        ++placed;
        auto item = New<TComponentPalettePageItem>(description.Name, "id", description.Name, "", "", "",
                                                   tavrin::pcCompat, manager.Self());
        Supports<IInternalComponentItem>(item)->SetComponentClass(MakeComponentClass(description));
        TComponentIconStatus status;
        EXPECT_TRUE(Supports<IInternalComponentItem>(item)->ValidateIconStatus(status))
            << description.Name << ": " << Join(TStrings(status.begin(), status.end()), " / ");
    }
    EXPECT_GT(placed, 30);
    for (const TPaintIconSize size : {pisSmall, pisMedium, pisLarge})
        EXPECT_TRUE(LoadPaletteBitmap(Format("DEFAULT%d", cActualIconSize[size]), size, false)) << size;
    designer::UninstallFormDesigner();
}

/// In a process of its own: drawings that the palette decodes aside as the window's loop ends are decoded no more once
/// the application goes, and the process ends as it should, its statics with it.
/// Whether the process ends without the leak check: the workers that decoded the drawings keep their own caches of the
/// fonts, which go only as their thread ends, and kept workers end with the process.
std::atomic<bool> EndsUnchecked = false;

void EndTheApplicationWhileDrawingsAreDecoded() {
    const auto fail = [](const char* why) {
        std::fputs(why, stderr);
        std::_Exit(EXIT_FAILURE);
    };
    NeedApplication();
    const std::string folder = FromQt(QDir::tempPath()) + Format("/palette-drawings-%d", static_cast<int>(getpid()));
    constexpr int Drawings = 40;
    fake::WriteSlowDrawings(folder, Drawings);
    PaletteIconFolders().insert(PaletteIconFolders().begin(), folder);
    {
        TBitmapsMadeAside aside(nullptr);
        for (int made = 0; made < Drawings; ++made)
            if (LoadPaletteBitmap(Format("TDrawn%d", made), pisMedium, false))
                fail("A drawing was decoded on the main thread");
        if (!aside.Pending())
            fail("The drawings were not decoded aside");
    }
    QTimer::singleShot(0, &Application(), &QCoreApplication::quit);
    Application().exec();
    delete &Application();
    DeleteTree(folder);
    EndsUnchecked = true;
    std::exit(EXIT_SUCCESS);
}

TEST(PaletteIcons, AnApplicationThatEndsWhileDrawingsAreDecodedEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheApplicationWhileDrawingsAreDecoded(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace pellam

/// The leak checker's own question at the process's end, for the sanitized builds.
extern "C" int __lsan_is_turned_off() {
    return pellam::EndsUnchecked ? 1 : 0;
}
