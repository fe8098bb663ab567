#include <gmock/gmock.h>

#include <QBuffer>
#include <QImage>

#include "base/Files.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/about/AboutBoxServices.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "tavrin/services/startup/ThirdParty.h"
#include "tests/support/DesignRegistries.h"
#include "tests/support/Gui.h"
#include "tests/support/OfferedService.h"

namespace tavrin {

namespace {

/// The services keep a creator without asking it anything.
struct TCreator : IFrameworkComponentCreator {
    std::string GetDescription() override { return {}; }
    std::string GetPersonality() override { return {}; }
    std::string GetPlatform() override { return {}; }
    std::string GetUnitFileFilter() override { return {}; }
    std::string GetPackageProjectFilter() override { return {}; }
    std::string GetPackageExt() override { return {}; }
    TGuid GetComponentListCallbackID() override { return {}; }
    TGuid GetPackageListCallbackID() override { return {}; }
    std::string GetUnitOfClass(std::string_view) override { return {}; }
    TDocModule* CreateComponent(const std::string&, const std::string&, const std::string&,
                                const std::string&) override {
        return nullptr;
    }
};

TEST(FrameworkServices, APairKeepsItsIndexWhenItsCreatorIsReplaced) {
    const auto services = New<TFrameworkServices>();
    const Ref<IFrameworkComponentCreator> first = New<TCreator>(), second = New<TCreator>();
    services->RegisterComponentCreator("A", "BC", first);
    services->RegisterComponentCreator("AB", "C", first);
    services->RegisterComponentCreator("A", "BC", second);
    EXPECT_EQ(services->GetComponentCreatorByIndex(0), second);
    EXPECT_EQ(services->GetComponentCreator("AB", "C"), first);
    EXPECT_THAT(services->GetFrameworks("BC"), testing::ElementsAre("A"));
    EXPECT_THROW(services->GetComponentCreator("a", "BC"), EListError);
    EXPECT_THROW(services->RegisterComponentCreator("A", "BC", nullptr), EFrameworkServicesError);
}

/// A design package's components: two of no group, one derived from the other, and a control grouped with TControl.
struct RegisteredComponents : testing::Test {
    RegisteredComponents() {
        const TStrings base = {"TComponent", "TPersistent", "TObject"};
        fixture.Classes->Classes = {
            {.Name = "TComponent", .UnitName = "Classes", .Ancestors = {"TPersistent", "TObject"}},
            {.Name = "TControl", .UnitName = "Controls", .Ancestors = base},
            {.Name = "TBase", .UnitName = "BaseUnit", .Ancestors = base},
            {.Name = "TDerived", .UnitName = "DerivedUnit", .Ancestors = Concat({{"TBase"}, base})},
            {.Name = "TGauge", .UnitName = "Gauges", .Ancestors = Concat({{"TControl"}, base})},
        };
        RegisterComponents("Samples", {"TDerived", "TBase"});
        RegisterComponents("Controls", {"TGauge"});
        GroupDescendentsWith("TControl", "TControl");
    }
    static TStrings Concat(std::initializer_list<TStrings> parts) {
        TStrings all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    fake::TDesignPackageFixture fixture;
};

TEST_F(RegisteredComponents, ComeOfTheirGroupsWithTheirAncestorsOnceEachSorted) {
    EXPECT_THAT(GetRegisteredComponentsUtil({""}),
                testing::ElementsAre("TBase [BaseUnit]", "TComponent [Classes]", "TDerived [DerivedUnit]"));
    EXPECT_THAT(GetRegisteredComponentsUtil({"TControl"}),
                testing::ElementsAre("TComponent [Classes]", "TControl [Controls]", "TGauge [Gauges]"));
    EXPECT_EQ(GetRegisteredComponentsUtil({"", "TControl"}).size(), 5U);
    EXPECT_THAT(GetRegisteredComponentsUtil({"TForm"}), testing::IsEmpty());
}

TEST_F(RegisteredComponents, TheUnitOfOneIsFoundInAnyCaseWithinItsGroups) {
    EXPECT_EQ(GetUnitFromComponentUtil("tderived", {""}), "DerivedUnit");
    EXPECT_EQ(GetUnitFromComponentUtil("TGauge", {"TControl"}), "Gauges");
    EXPECT_EQ(GetUnitFromComponentUtil("TGauge", {""}), "");
    // A class that is described but not registered is no component of the package.
    EXPECT_EQ(GetUnitFromComponentUtil("TControl", {"TControl"}), "");
}

std::string BitmapResource(int size) {
    constexpr int FileHeaderSize = 14;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer file;
    image.save(&file, "BMP");
    return file.data().mid(FileHeaderSize).toStdString();
}

TEST(ThirdParty, ProductsWithAReadableFileGetTheirEntries) {
    NeedApplication();
    InitAppIniFile();
    InitPersonalityServices();
    const auto about = New<TAboutBoxService>();
    const TOfferedService offered(about);

    TTempDirectory folder;
    TResFile resources;
    resources.Add(std::make_unique<TResEntry>(2, 7, BitmapResource(24)));
    resources.Add(std::make_unique<TResEntry>(6, 2, std::string("\1\0x\0\2\0H\0i\0", 10)));
    resources.SaveToFile(folder / "product.res");

    AppIniFile().WriteString("ThirdParty\\Gone", "", folder / "missing.res");
    AppIniFile().WriteString("ThirdParty\\Here", "", folder / "product.res");
    AppIniFile().WriteInteger("ThirdParty\\Here", "AboutBoxImage", 7);
    AppIniFile().WriteInteger("ThirdParty\\Here", "AboutBoxTitle", 17);
    AddThirdPartyAboutEntries();

    ASSERT_EQ(about->Entries().size(), 1u);
    EXPECT_EQ(about->Entries()[0].Title, "Hi");
    EXPECT_EQ(about->Entries()[0].Image.width(), 24);
}

}  // namespace
}  // namespace tavrin
