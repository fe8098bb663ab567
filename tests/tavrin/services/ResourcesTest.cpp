#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/IniFile.h"
#include "tavrin/services/resources/ResFormat.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/resources/VerInf.h"

namespace tavrin {
namespace {

using namespace testing;

std::string Hex(std::string_view digits) {
    return HexToBytes(ReplaceStr(digits, " ", "")).value();
}

auto Fails(const char* message) {
    return ThrowsMessage<Exception>(StrEq(message));
}

void Load(TResFile& file, std::string bytes) {
    TMemoryStream stream(std::move(bytes));
    file.LoadFromStream(stream);
}

std::string Contents(const TResFile& file) {
    std::string text;
    for (int i = 0; i < file.GetCount(); ++i)
        text += file.GetEntries(i).ResType().ToString() + ':' + file.GetEntries(i).Name().ToString() + ' ';
    return text;
}

const std::string FileHeader = Hex("00000000 20000000 FFFF0000 FFFF0000") + std::string(16, '\0');
/// Type 10, name "AB", data "xyz".
const std::string Entry =
    Hex("03000000 24000000 FFFF0A00 41004200 00000000 00000000 10100904 00000000 00000000 78797A00");
/// A 16 by 16 bitmap with 8 bits to a pixel, and a PNG.
const std::string Ico =
    Hex("000001000200 10100000 00000000 10000000 26000000 00000000 00000000 09000000 36000000"
        "28000000 10000000 20000000 01000800 89504E470D0A1A0A FF");

TEST(ResFile, ReadsAndWritesTheExactLayout) {
    TResFile file;
    Load(file, FileHeader + Entry);
    EXPECT_FALSE(file.Modified());
    EXPECT_EQ(file.Find(10, TResId("ab"))->Data(), "xyz");
    EXPECT_EQ(file.Find(TResId("10"), TResId("AB")), nullptr);

    const TTempDirectory dir;
    file.Changed();
    TMemoryStream copy;
    file.WriteToStream(copy);
    EXPECT_EQ(copy.Bytes(), FileHeader + Entry);
    EXPECT_TRUE(file.Modified()) << "a copy is no save";
    EXPECT_THROW(file.SaveToFile(dir / "missing/a.res"), EOSError);
    EXPECT_TRUE(file.Modified());
    file.SaveToFile(dir / "a.res");
    EXPECT_EQ(ReadFile(dir / "a.res"), FileHeader + Entry);
    EXPECT_THAT([&] { file.LoadFromFile(dir / "a.res"); }, Fails("Duplicate resource (Type: 10, Name: AB)"));

    // Within one file too, where what came before stays and is announced once.
    TResFile twice;
    int changes = 0;
    twice.EvChange.Add(&twice, [&](TResFile&) { ++changes; });
    std::string lower = Entry;
    lower.replace(lower.find(std::string("A\0B\0", 4)), 4, std::string("a\0b\0", 4));
    EXPECT_THAT([&] { Load(twice, FileHeader + Entry + lower); }, Fails("Duplicate resource (Type: 10, Name: ab)"));
    EXPECT_EQ(Contents(twice), "10:AB ");
    EXPECT_EQ(changes, 1);
}

TEST(ResFile, ReadsTheOldFormat) {
    TResFile file;
    Load(file, Hex("FF0A00 414200 3000 01000000 78   5400 FF0700 3000 00000000"));
    EXPECT_EQ(Contents(file), "10:AB T:7 ");
}

TEST(ResFile, RefusesSizesBeyondTheFile) {
    TResFile file;
    for (size_t length = 1; length < Entry.size() - 1; ++length)
        EXPECT_THAT([&] { Load(file, FileHeader + Entry.substr(0, length)); }, Fails("Error reading file"));
    EXPECT_THAT([&] { Load(file, FileHeader + Hex("FFFFFFFF") + Entry.substr(4)); }, Fails("Error reading file"));
}

TEST(ResFile, IconsAreSplitNumberedAndJoinedAgain) {
    TResFile file;
    int changes = 0;
    file.EvChange.Add([&] { ++changes; });
    file.AddIco(TResId("OLD"), Ico);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(file.GetEntries(2).Data(),
              Hex("000001000200 10100000 01000800 10000000 0100 00000000 01002000 09000000 0200"));

    file.AddIco(TResId("NEW"), Ico);
    EXPECT_EQ(Contents(file), "3:1 3:2 14:NEW 3:3 3:4 14:OLD ");
    file.RemoveIco(TResId("NEW"));
    EXPECT_EQ(Contents(file), "3:1 3:2 14:OLD ");
    EXPECT_EQ(file.GetIco(TResId("OLD")), Ico);

    EXPECT_THAT([&] { file.GetIco(TResId("NEW")); }, Fails("Resource name not found"));
    file.Delete(0);
    EXPECT_THAT([&] { file.GetIco(TResId("OLD")); }, Fails("Invalid resource format"));
}

TEST(ResFile, ARefusedIconAddsNothing) {
    TResFile file;
    file.AddIco(1, Ico);
    EXPECT_THROW(file.AddIco(1, Ico), Exception);
    for (size_t length = 0; length < Ico.size(); ++length)
        EXPECT_THAT([&] { file.AddIco(2, Ico.substr(0, length)); }, Fails("Invalid icon file format"));
    const std::string shortBitmap = Hex("000001000100 10100000 00000000 02000000 16000000 2800");
    EXPECT_THAT([&] { file.AddIco(2, shortBitmap); }, Fails("Invalid icon file format"));
    EXPECT_EQ(Contents(file), "3:1 3:2 14:1 ");
}

TVersionInfo Sample() {
    TVersionInfo info;
    info.SetMinorVersion(2);
    info.SetRelease(3);
    info.SetBuild(40'000);
    info.SetLocale(0x0419);
    info.ModuleAttribs = {TModuleAttrib::SpecialBuild, TModuleAttrib::DLL};
    info.Keys.SetValue("CompanyName", "Фирма = 1");
    return info;
}

void ExpectSample(const TVersionInfo& info) {
    EXPECT_EQ(info.VersionText(), "1.2.3.40000");
    EXPECT_EQ(info.Keys.Value("FileVersion"), "1.2.3.40000");
    EXPECT_EQ(info.Locale(), 0x0419u);
    EXPECT_EQ(info.CodePage(), 1251);
    EXPECT_EQ(info.ModuleAttribs, Sample().ModuleAttribs);
    EXPECT_THAT(info.Keys.Items(), UnorderedElementsAreArray(Sample().Keys.Items()));
}

std::string SampleResource() {
    TResFile file;
    Sample().WriteVerInfo(&file);
    return file.GetEntries(0).Data();
}

TEST(VersionInfo, SurvivesItsResource) {
    TResFile file;
    TVersionInfo().WriteVerInfo(&file);
    Sample().WriteVerInfo(&file);
    TVersionInfo info;
    info.LoadFromExistingProject(&file);
    EXPECT_TRUE(info.IncludeVersionInfo);
    ExpectSample(info);

    const std::string bytes = file.GetEntries(0).Data();
    EXPECT_EQ(bytes.substr(40, 16), Hex("BD04EFFE 00000100 02000100 409C0300"));
    EXPECT_THAT(bytes, HasSubstr(WideString("041904E3")));
    EXPECT_THAT(bytes, EndsWith(Hex("2400 0400 0000") + WideString("Translation") + Hex("0000 1904E304")));

    info.Keys.Add("Long=" + std::string(33'000, 'x'));
    EXPECT_THAT([&] { info.WriteVerInfo(&file); }, Fails("Version info resource capacity (64k) exceeded"));
    EXPECT_EQ(file.GetEntries(0).Data(), bytes);
}

TEST(VersionInfo, SurvivesAnIniFileWithoutItsDeletedKeys) {
    TMemIniFile ini;
    ini.WriteString("VersionInfoKeys", "Deleted", "1");
    Sample().SaveToIni(ini);
    TVersionInfo info;
    info.LoadFromIni(ini);
    ExpectSample(info);
}

TEST(VersionInfo, RefusesBlocksThatDoNotFit) {
    const std::string good = SampleResource();
    const auto withLength = [&](std::string_view key, uint16_t length) {
        return std::string(good).replace(good.find(WideString(key)) - 6, 2, BytesOf(length));
    };
    for (const std::string& bytes :
         {std::string(), good.substr(0, good.size() - 1), withLength("VS_VERSION_INFO", 60),
          withLength("StringFileInfo", 0), withLength("041904E3", 0xFFFF), withLength("ProductName", 0)}) {
        TVersionInfo info;
        EXPECT_THAT([&] { info.ReadVerInfoBuf(bytes); }, Fails("Invalid version info in project resource file"));
        EXPECT_EQ(info.VersionText(), "1.0.0.0");
    }
}

}  // namespace
}  // namespace tavrin
