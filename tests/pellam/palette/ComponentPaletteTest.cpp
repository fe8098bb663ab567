#include <QPainter>
#include <gmock/gmock.h>

#include "base/IniFile.h"
#include "base/Settings.h"
#include "base/Threads.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/packages/PakMgr.h"
#include "base/forms/FormStreams.h"
#include "pellam/packages/palette/CompPalItems.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/DesignFakes.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using ::testing::ElementsAre;

/// What the palette's views hear, as "+Page/Item" and "-Page/Item".
struct TRecorder : IOTAPaletteNotifier {
    void ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override {
        Events.push_back("+" + group->GetName() + "/" + item->GetName());
    }
    void ItemRemoved(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item) override {
        Events.push_back("-" + group->GetName() + "/" + item->GetName());
    }
    void SelectedToolChanged(const Ref<IOTABasePaletteItem>&) override {}
    void BeginUpdate() override {}
    void EndUpdate() override {}
    std::vector<std::string> Events;
};

/// The designer of a form, which only records the components it is asked to make. The root is the caller's to keep.
Ref<fake::TRoot> RecordingRoot(std::string ancestor = "TForm", std::string fileName = "/project/Unit1.sfm") {
    auto designer = New<fake::TDesigner>();
    designer->MakesComponents = false;
    auto root = New<fake::TRoot>(designer, std::move(fileName));
    root->Ancestor = std::move(ancestor);
    return root;
}

/// A design surface that makes what is dropped on it.
struct TFakeSurface : IOTAPaletteDragAcceptor, IDesignDropTarget {
    Ref<fake::TRoot> Root = RecordingRoot();
    Ref<fake::TDesigner> Designer = Root->Designer;
    QWidget* GetHandle() override { return nullptr; }
    Ref<IDesigner> GetDesigner() override { return Designer; }
    void DropPaletteItem(const Ref<IInternalPaletteItem>& item, int x, int y) override {
        item->CreateComponent(Designer, nullptr, TRect{x, y, 0, 0});
    }
};

struct PaletteManager : ::testing::Test {
    PaletteManager() {
        NeedApplication();
        Services->EndUpdate();  // the services are made inside an update
        Services->AddNotifier(Recorder);
        InstallDesigners(Designers);
    }
    ~PaletteManager() override { InstallDesigners(nullptr); }

    static TComponentClassRef Class(std::string name, TStrings ancestors = {"TWinControl", "TControl", "TComponent",
                                                                          "TPersistent", "TObject"}) {
        const bool control = std::ranges::find(ancestors, "TControl") != ancestors.end();
        return MakeComponentClass(fake::Described(std::move(name), "", std::move(ancestors), control));
    }
    Ref<IOTAComponentPaletteItem> Item(std::string_view className) {
        return Supports<IOTAComponentPaletteItem>(Services->GetBaseGroup()->FindItem(
            TComponentPaletteManager::GenIDString(className, "Classes.TPersistent"), true));
    }
    /// The pages and their items as "Page(a b) Other(c)"; a hidden item in brackets.
    std::string Palette() {
        std::string text;
        auto base = Services->GetBaseGroup();
        for (int page = 0; page < base->GetCount(); ++page) {
            auto group = Supports<IOTAPaletteGroup>(base->GetItem(page));
            std::string items;
            for (int index = 0; index < group->GetCount(); ++index) {
                auto item = group->GetItem(index);
                items += (items.empty() ? "" : " ") + (item->GetVisible() ? item->GetName() : "[" + item->GetName() + "]");
            }
            text += (text.empty() ? "" : " ") + group->GetName() + "(" + items + ")";
        }
        return text;
    }

    /// The designer of a root that lives as long as the test.
    Ref<fake::TDesigner> Designer(std::string ancestor = "TForm", std::string fileName = "/project/Unit1.sfm") {
        return Roots.emplace_back(RecordingRoot(std::move(ancestor), std::move(fileName)))->Designer;
    }

    Ref<tavrin::TPaletteManager> Services = New<tavrin::TPaletteManager>();
    Ref<TRecorder> Recorder = New<TRecorder>();
    Ref<fake::TDesigners> Designers = New<fake::TDesigners>();
    std::vector<Ref<fake::TRoot>> Roots;
    TComponentPaletteManager Manager{Services};
};

TEST(ComponentPalette, IdentifiersAndPackageNames) {
    EXPECT_EQ(TComponentPaletteManager::GenIDString("TButton", "Controls.TControl"),
              "TComponentBased.Controls.TControl.TButton");
    EXPECT_EQ(TComponentPaletteManager::GenIDString("TButton", ""), "TComponentBased.TButton");
    EXPECT_EQ(TComponentPaletteManager::GenIDString("", "Frames"), "TComponentBased.Frames.");

    const struct {
        const char *first, *second;
        bool same;
    } cases[] = {
        {"", "", false},
        {"", "/lib/Tessel.qpl", false},
        {"/lib/Tessel.qpl", "/other/TESSEL.qpl", true},
        {"/lib/Tessel.qpl", "/lib/Tessel2.qpl", false},
        {"Tessel", "/lib/tessel.qpl", true},
    };
    for (const auto& [first, second, same] : cases)
        EXPECT_EQ(TComponentPaletteManager::SamePackageName(first, second), same) << first << " " << second;
}

TEST_F(PaletteManager, AClassThatGoesAndComesBackIsTheSameItemOnAPageAtTheEnd) {
    EXPECT_EQ(Palette(), "Standard([Frames])");
    Manager.ComponentRegistered("Additional", Class("TBitBtn"), "/lib/Tessel.qpl");
    Manager.ComponentRegistered("Standard", Class("TButton"), "/lib/Tessel.qpl");
    auto bitBtn = Item("TBitBtn");
    ASSERT_TRUE(bitBtn);
    EXPECT_EQ(bitBtn->GetIDString(), "TComponentBased.Classes.TPersistent.TBitBtn");
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton]) Additional([TBitBtn])");

    // The same class again only gives the item its class.
    Manager.ComponentRegistered("Additional", Class("TBitBtn"), "/lib/Tessel.qpl");
    EXPECT_THAT(Recorder->Events, ElementsAre("+Additional/TBitBtn", "+Standard/TButton"));

    // Another package's class of the same name is another item; going, it leaves this one.
    Manager.ComponentUnregistered("TBitBtn", "Classes.TPersistent", "/lib/Other.qpl");
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton]) Additional([TBitBtn])");

    Recorder->Events.clear();
    Manager.ComponentUnregistered("TBitBtn", "Classes.TPersistent", "/lib/Tessel.qpl");
    EXPECT_THAT(Recorder->Events, ElementsAre("-Additional/TBitBtn", "-/Additional"));
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton])");
    EXPECT_FALSE(Item("TBitBtn"));

    Manager.ComponentRegistered("Dialogs", Class("TOpenDialog", {"TComponent", "TPersistent"}), "/lib/Tessel.qpl");
    Manager.ComponentRegistered("Additional", Class("TBitBtn"), "/lib/Tessel.qpl");
    EXPECT_EQ(Item("TBitBtn"), bitBtn);
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton]) Dialogs([TOpenDialog]) Additional([TBitBtn])");
    EXPECT_THAT(Manager.GetPageNames(), ElementsAre("Standard", "Dialogs", "Additional"));
    EXPECT_THAT(Manager.GetRegisteredPaletteItemNames(), ElementsAre("Frames", "TButton", "TOpenDialog", "TBitBtn"));
    EXPECT_EQ(Manager.GetPaletteItemsOfPackage("Tessel.qpl").size(), 3u);  // not the frames, which has none
    EXPECT_TRUE(Manager.GetPaletteItemsOfPackage("Other.qpl").empty());
    EXPECT_EQ(Manager.GetComponentClass(bitBtn->GetIDString())->Name, "TBitBtn");

    // Taking out what a kind of item offers tells nobody and leaves the pages.
    Recorder->Events.clear();
    Manager.RemoveComponentsThatSupport(TInterfaceId::Of<TComponentPalettePageItem>());
    EXPECT_TRUE(Recorder->Events.empty());
    EXPECT_EQ(Palette(), "Standard([Frames]) Dialogs() Additional()");
}

TEST_F(PaletteManager, AComponentKnownByNameGetsItsClassWhenItsPackageRegistersIt) {
    std::vector<std::string> calls;
    const auto record = [&](const char* what) {
        return [&calls, what](const Ref<IOTAComponentPaletteItem>& item) { calls.push_back(what + item->GetName()); };
    };
    Manager.ComponentRegistered("Gauges", "TGauge", "TGauge", "Classes.TPersistent", "Gauges", "/lib/Gauges.qpl",
                                tavrin::pcCompat, record("load "), record("update "));
    EXPECT_THAT(calls, ElementsAre("load TGauge", "update TGauge"));
    EXPECT_THAT(Recorder->Events, ElementsAre("+Gauges/TGauge"));
    auto gauge = Item("TGauge");
    ASSERT_TRUE(gauge);
    EXPECT_FALSE(Supports<IInternalComponentItem>(gauge)->GetComponentClass());

    Manager.ComponentRegistered("Gauges", Class("TGauge"), "/lib/Gauges.qpl");
    EXPECT_EQ(Item("TGauge"), gauge);
    EXPECT_EQ(Supports<IInternalComponentItem>(gauge)->GetComponentClass()->Name, "TGauge");
    EXPECT_THAT(Recorder->Events, ElementsAre("+Gauges/TGauge"));
}

TEST_F(PaletteManager, TheDesignLibrarysClassesArePlacedOnTheirPagesAndGoWhenNoLongerDescribed) {
    auto classes = New<fake::TClasses>();
    classes->Classes = {fake::Described("TButton", "Standard", {"TControl", "TComponent", "TPersistent"}),
                        fake::Described("TLabel", "Standard", {"TControl", "TComponent", "TPersistent"}),
                        fake::Described("TTabSheet", "", {"TControl", "TComponent", "TPersistent"}),
                        fake::Described("TTimer", "System", {"TComponent", "TPersistent"}, false)};
    TClassDescription form = fake::Described("TForm", "Standard", {"TControl", "TComponent", "TPersistent"});
    form.IsRoot = true;
    classes->Classes.push_back(form);
    Manager.RegisterClasses(classes->Classes);
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton] [TLabel]) System([TTimer])");
    EXPECT_EQ(Item("TLabel")->GetUnitName(), "StdCtrls");

    classes->Classes.erase(classes->Classes.begin() + 1);
    Manager.RegisterClasses(classes->Classes);
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton]) System([TTimer])");
}

TEST_F(PaletteManager, ItemsShowWhereTheFormBeingDesignedCanUseThem) {
    auto& showDesignerItems = tavrin::EnvironmentOptions().ToolPaletteAlwaysShowDesignerOptions;
    showDesignerItems.Set(false);
    Manager.ComponentRegistered("Standard", Class("TButton"), "");
    Manager.ComponentRegistered("System", Class("TTimer", {"TComponent", "TPersistent"}), "");
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton]) System([TTimer])");

    auto form = Designer();
    Manager.RootActivatedEvent(form);
    EXPECT_EQ(Palette(), "Standard(Frames TButton) System(TTimer)");

    // A data module of the same designer shows no controls nor frames, and what a form learnt does not change that.
    auto dataModule = Designer("TDataModule");
    auto classes = New<fake::TClasses>();
    classes->Classes = {fake::Described("TDataModule", "", {"TComponent", "TPersistent"}, false)};
    Designers->Classes = classes;
    Manager.RootActivatedEvent(dataModule);
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton]) System(TTimer)");

    // Another form reuses what was learnt; the same designer again checks nothing.
    auto secondForm = Designer();
    Item("TButton")->SetVisible(true);
    Item("TTimer")->SetVisible(false);
    Manager.RootActivatedEvent(secondForm);
    EXPECT_EQ(Palette(), "Standard(Frames TButton) System(TTimer)");
    Item("TButton")->SetVisible(false);
    Manager.RootActivatedEvent(secondForm);
    EXPECT_EQ(Palette(), "Standard(Frames [TButton]) System(TTimer)");

    // Another kind of designer decides anew.
    auto other = Designer("TDataModule", "/project/Unit2.xfm");
    Manager.RootActivatedEvent(other);
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton]) System(TTimer)");

    // A data module first does not hide the controls of the forms that follow.
    Manager.ComponentRegistered("Standard", Class("TPanel"), "");
    Manager.RootActivatedEvent(dataModule);
    EXPECT_FALSE(Item("TPanel")->GetVisible());
    Manager.RootActivatedEvent(form);
    EXPECT_EQ(Palette(), "Standard(Frames TButton TPanel) System(TTimer)");
    showDesignerItems.Set(true);
    Manager.DesignerDeactivatedEvent();
    EXPECT_EQ(Palette(), "Standard(Frames TButton TPanel) System(TTimer)");
    Manager.RootActivatedEvent(form);
    showDesignerItems.Set(false);
    Manager.DesignerDeactivatedEvent();
    EXPECT_EQ(Palette(), "Standard([Frames] [TButton] [TPanel]) System([TTimer])");

    // A class registered while a form is designed is checked against it at once.
    Designers->Active = form;
    Manager.ComponentRegistered("Standard", Class("TLabel"), "");
    EXPECT_TRUE(Item("TLabel")->GetVisible());
}

TEST_F(PaletteManager, ItemsPlaceTheirComponentInTheActiveDesigner) {
    Manager.ComponentRegistered("Standard", Class("TButton"), "/lib/Tessel.qpl");
    auto button = Item("TButton");
    button->Execute();  // no form is designed

    auto designer = Designer();
    Designers->Active = designer;
    button->Execute();
    ASSERT_EQ(designer->Created.size(), 1u);
    EXPECT_EQ(designer->Created[0].ClassName, "TButton");
    EXPECT_FALSE(designer->Created[0].Rect);  // the default place
    EXPECT_FALSE(designer->Created[0].Parent);  // in the selected container, which the designer knows

    auto internal = Supports<IInternalPaletteItem>(button);
    ASSERT_TRUE(internal);
    internal->CreateComponent(designer, nullptr, TRect{10, 20, 75, 25});
    EXPECT_EQ(designer->Created.at(1).Rect, (TRect{10, 20, 75, 25}));

    // Dragged: a design surface takes it where it is dropped; any other window is refused.
    auto drag = Supports<IOTAPaletteDragDropOp>(button);
    ASSERT_TRUE(drag);
    bool accept = true;
    struct TPlainWindow : IOTAPaletteDragAcceptor {
        QWidget* GetHandle() override { return nullptr; }
    };
    drag->DragOver(New<TPlainWindow>(), 5, 5, TPaletteDragState::Move, accept);
    EXPECT_FALSE(accept);
    auto surface = New<TFakeSurface>();
    drag->DragOver(surface, 5, 5, TPaletteDragState::Move, accept);
    EXPECT_TRUE(accept);
    drag->DragDrop(surface, 30, 40);
    ASSERT_EQ(surface->Designer->Created.size(), 1u);
    EXPECT_EQ(surface->Designer->Created[0].Rect, (TRect{30, 40, 0, 0}));

    auto data = Supports<IOTAPaletteOleDragDropOp>(button);
    std::string id;
    EXPECT_FALSE(data->GetData("text/plain", id));
    EXPECT_TRUE(data->GetData(data->GetFormat(), id));
    EXPECT_EQ(id, button->GetIDString());
}

TEST_F(PaletteManager, HintsAndHelpNames) {
    auto item = [&](std::string className, std::string group, std::string unit, std::string package) {
        return New<TComponentPalettePageItem>(className, "id", className, group, unit, package, tavrin::pcCompat,
                                              Manager.Self());
    };
    EXPECT_EQ(item("TButton", "", "StdCtrls", "/lib/Tessel.qpl")->GetHintText(),
              "Name: TButton\nUnit: StdCtrls\nPackage: /lib/Tessel.qpl");
    EXPECT_EQ(item("TButton", "", "", "/lib/Tessel.qpl")->GetHintText(), "Name: TButton\nPackage: /lib/Tessel.qpl");
    EXPECT_EQ(item("TButton", "Controls.TControl", "", "")->GetHelpName(), "Controls.TControl.TButton");
    EXPECT_EQ(item("A.B.TFoo, Lib", "", "", "")->GetHelpName(), "TFoo");
}

TEST_F(PaletteManager, TheFramesItemShowsOnFormsAndWritesAFrameAtItsPlace) {
    auto frames = Supports<IOTAComponentPaletteItem>(Services->GetBaseGroup()->FindItem("TComponentBased.Frames.", true));
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->GetName(), "Frames");
    EXPECT_EQ(frames->GetHelpName(), "Frames");
    Manager.RootActivatedEvent(Designer());
    EXPECT_TRUE(frames->GetVisible());

    const std::string narrow = ObjectBinaryToText(CreateFakeTemplate("TFrame2", TRect{10, 20, 8, 9}));
    EXPECT_EQ(narrow, "object Frame21: TFrame2\r\n  Left = 10\r\n  Top = 20\r\n  Height = 9\r\nend\r\n");
    EXPECT_THAT(ObjectBinaryToText(CreateFakeTemplate("TFrame2", TRect{0, 0, 9, 8})),
                ::testing::HasSubstr("Width = 9\r\nend"));
}

TEST_F(PaletteManager, AnItemsCacheEntryKeepsItsIconsAndWhereItIsValid) {
    Manager.ComponentRegistered("Standard", Class("TButton"), "/lib/Tessel.qpl");
    Manager.RootActivatedEvent(Designer());
    TMemIniFile cache;
    Supports<IInternalComponentItem>(Item("TButton"))->SaveData(cache);

    auto copy = New<TComponentPalettePageItem>("TButton", "id", "TButton", "Classes.TPersistent", "StdCtrls", "",
                                               tavrin::pcCompat, Manager.Self());
    copy->SetPackageName("/lib/Tessel.qpl");
    const auto paint = [&] {
        QImage canvas = EmptySquare(cActualIconSize[pisLarge]);
        QPainter painter(&canvas);
        for (const TPaintIconSize size : PaintIconSizes)
            copy->Paint(painter, 0, 0, size);
    };
    Supports<IInternalComponentItem>(copy)->LoadData(cache);
    // Its icons are decoded, and take their slots, as it is first painted at each size.
    for (const TPaintIconSize size : PaintIconSizes) {
        EXPECT_TRUE(copy->HasCachedIcon(size)) << size;
        EXPECT_EQ(copy->FIconIndecies[size], -1) << size;
    }
    paint();
    for (const TPaintIconSize size : PaintIconSizes) {
        ASSERT_TRUE(copy->FImages[size]) << size;
        EXPECT_EQ(copy->FImages[size]->width(), cActualIconSize[size]);
        EXPECT_GT(copy->FIconIndecies[size], 0);
    }
    ASSERT_TRUE(copy->FValidCustomModules);
    EXPECT_EQ(copy->FValidCustomModules->size(), 1u);
    EXPECT_TRUE(copy->FValidCustomModules->at("sfm"));

    // Reading the entry again, as the package cache does for an item it finds in place, takes no new slots.
    const auto slots = copy->FIconIndecies;
    const int stored = static_cast<TPaletteIcons&>(Manager.PaletteIcons()).Count();
    Supports<IInternalComponentItem>(copy)->LoadData(cache);
    paint();
    EXPECT_EQ(copy->FIconIndecies, slots);
    EXPECT_EQ(static_cast<TPaletteIcons&>(Manager.PaletteIcons()).Count(), stored);

    // Written again before it was painted, the entry keeps the icons that it read.
    TMemIniFile again;
    Supports<IInternalComponentItem>(copy)->LoadData(cache);
    Supports<IInternalComponentItem>(copy)->SaveData(again);
    EXPECT_EQ(again.Text(), cache.Text());

    // An icon that is no PNG at all refuses the entry; one whose data is damaged leaves the item its class's icon.
    const std::string section = "Palette\\Cache\\/lib/Tessel.qpl\\Classes.TPersistent.TButton";
    cache.WriteString(section, "Icon16", BytesToHex("no picture"));
    EXPECT_THROW(Supports<IInternalComponentItem>(copy)->LoadData(cache), Exception);
    cache.WriteString(section, "Icon16", BytesToHex("\x89PNG\r\n\x1A\n damaged"));
    Supports<IInternalComponentItem>(copy)->LoadData(cache);
    copy->GetImage(pisSmall);
    EXPECT_FALSE(copy->HasCachedIcon(pisSmall));
    EXPECT_TRUE(copy->GetImage(pisLarge) && copy->HasCachedIcon(pisLarge));

    // What the cache knows decides without the class.
    Manager.RootActivatedEvent(Designer());
    Supports<IInternalBaseComponentItem>(copy)->CheckValid(Designer());
    EXPECT_TRUE(copy->GetVisible());
}

TEST_F(PaletteManager, TheSettingsCacheWhatDesignPackagesRegisterAsTheyAreFirstChecked) {
    TSettingsStore store;
    TRegistryIniFile settings("Software", store);
    tavrin::ComponentPackageCache = &settings;
    Manager.ComponentRegistered("Standard", Class("TButton"), "");
    Manager.ComponentRegistered("Shapes", Class("TShape"), "/lib/Shapes.qpl");
    Manager.RootActivatedEvent(Designer());
    // The designer's showing leaves the writing for later, once the icons are made aside.
    EXPECT_TRUE(settings.ReadSubSections("Palette\\Cache").empty());
    EXPECT_TRUE(WaitUntil([&] { return !settings.ReadSubSections("Palette\\Cache").empty(); }));
    tavrin::ComponentPackageCache = nullptr;

    EXPECT_THAT(settings.ReadSubSections("Palette\\Cache"), ElementsAre("/lib/Shapes.qpl"));
    const std::string section = "Palette\\Cache\\/lib/Shapes.qpl\\Classes.TPersistent.TShape";
    EXPECT_EQ(settings.ReadString(section, "Package Name"), "/lib/Shapes.qpl");
    EXPECT_TRUE(settings.ReadBool(section + "\\Modules", "sfm"));
    const auto icon = store.Find(JoinKey("Software", section), "Icon32");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Kind, TSettingValue::TKind::Binary);
    QImage image;
    EXPECT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(icon->Data.data()), int(icon->Data.size())));
    EXPECT_EQ(image.size(), QSize(32, 32));

    auto parked = New<TComponentPalettePageItem>("TShape", "id", "TShape", "Classes.TPersistent", "", "/lib/Shapes.qpl",
                                                 tavrin::pcCompat, Manager.Self());
    Supports<IInternalComponentItem>(parked)->LoadData(settings);
    ASSERT_TRUE(parked->GetImage(pisLarge));
    EXPECT_EQ(parked->GetImage(pisLarge)->size(), QSize(32, 32));
}

/// What a design surface shows a component of the class with: the palette's icon of its item, else of its nearest
/// ancestor that has one.
TEST_F(PaletteManager, AClassIconIsThatOfItsItemOrOfItsNearestAncestor) {
    Manager.ComponentRegistered("System", Class("TTimer", {"TComponent", "TPersistent", "TObject"}), "/lib/Tessel.qpl");
    auto classes = New<fake::TClasses>();
    classes->Classes = {fake::Described("TMyTimer", "", {"TTimer", "TComponent", "TPersistent", "TObject"}, false),
                        fake::Described("TOddity", "", {"TObject"}, false)};
    Designers->Classes = classes;
    const auto painted = [&](std::string_view className, int size = pisMedium) -> std::optional<QImage> {
        QImage image = EmptySquare(cActualIconSize[pisMedium]);
        QPainter painter(&image);
        if (!Manager.PaintClassIcon(painter, className, 0, 0, size))
            return std::nullopt;
        return image;
    };

    QImage fromItem = EmptySquare(cActualIconSize[pisMedium]);
    {
        QPainter painter(&fromItem);
        Supports<INTAPalettePaintIcon>(Item("TTimer"))->Paint(painter, 0, 0, pisMedium);
    }
    const auto timer = painted("TTimer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(*timer, fromItem);
    EXPECT_NE(*timer, EmptySquare(cActualIconSize[pisMedium]));
    // A class that the palette does not show takes its ancestor's icon.
    EXPECT_EQ(painted("TMyTimer"), timer);
    // Nothing to show: neither an item nor a bitmap of the class or of an ancestor up to TComponent.
    EXPECT_FALSE(painted("TOddity"));
    EXPECT_FALSE(painted("TNotDescribed"));
    EXPECT_FALSE(painted("TTimer", 3));
    EXPECT_FALSE(painted(""));
}

/// The windows that show components reach the palette's icons of their classes through the IDE's services, from the
/// palette manager's start to its end, as the IDE starts and ends them; one that still holds the painter after the end
/// paints nothing.
TEST(ComponentPalette, OffersTheIconsOfItsClassesFromItsStartToItsEnd) {
    NeedApplication();
    tavrin::InitPersonalityServices();
    tavrin::InitPalMgr();
    Service<IOTAPaletteServices>()->EndUpdate();  // the services are made inside an update
    EXPECT_FALSE(Service<IComponentIconPainter>());

    InitCompPalMgr();
    const auto painter = Service<IComponentIconPainter>();
    ASSERT_TRUE(painter);
    ComponentPaletteManager()->ComponentRegistered(
        "System", MakeComponentClass(fake::Described("TTimer", "", {"TComponent", "TPersistent", "TObject"}, false)),
        "/lib/Tessel.qpl");
    const QImage empty = EmptySquare(cActualIconSize[pisMedium]);
    const auto paints = [&](std::string_view className) {
        QImage image = empty;
        QPainter on(&image);
        const bool painted = painter->PaintComponentIcon(on, className, 0, 0, pisMedium);
        on.end();
        EXPECT_EQ(painted, image != empty) << className;
        return painted;
    };
    EXPECT_TRUE(paints("TTimer"));
    EXPECT_FALSE(paints("TNotRegistered"));

    DoneCompPalMgr();
    EXPECT_FALSE(Service<IComponentIconPainter>());
    EXPECT_FALSE(paints("TTimer"));
    tavrin::DonePalMgr();
    tavrin::DonePersonalityServices();
}

TEST_F(PaletteManager, AClassOfTheDesignLibraryThatAPackageRegisteredStandsOnceOnItsPage) {
    // The package's units are built into the design library, which describes its classes on their pages as well.
    Manager.ComponentRegistered("Data", "TSQLQuery", "TSQLQuery", "Classes.TPersistent", "SqlData", "data.qpl",
                                tavrin::pcCompat, {}, {});
    auto classes = New<fake::TClasses>();
    TClassDescription query = fake::Described("TSQLQuery", "Data", {"TComponent", "TPersistent"}, false);
    query.UnitName = "SqlData";
    classes->Classes = {query};
    Manager.RegisterClasses(classes->Classes);
    EXPECT_EQ(Palette(), "Standard([Frames]) Data([TSQLQuery])");
    EXPECT_EQ(Supports<IInternalComponentItem>(Item("TSQLQuery"))->GetComponentClass()->Name, "TSQLQuery");
    Manager.ComponentRegistered("Data", Class("TSQLQuery", {"TComponent", "TPersistent"}), "data.qpl");
    EXPECT_EQ(Palette(), "Standard([Frames]) Data([TSQLQuery])");
    // A library built without the package's units takes nothing of the package's away.
    Manager.RegisterClasses({});
    EXPECT_EQ(Palette(), "Standard([Frames]) Data([TSQLQuery])");
}

}  // namespace
}  // namespace pellam
