/*
 * Checks the items that a project turns into resources: their type and identifier, and the table
 * of known types and file extensions behind them. An item takes its type and the pattern of its
 * identifier from its file's extension, gets an identifier from its caller or makes one up, and
 * refuses a change that would leave type and identifier at odds.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "pellam/personality/project/ResourceItemContainer.h"

namespace pellam {
namespace {

using testing::ElementsAre;

Ref<TResourceItemFileEntry> Item(std::string_view fileName) {
    return New<TResourceItemFileEntry>(fileName, ResourceItemContainerId, nullptr);
}

TEST(ResourceItems, KnowTheirTypeAndNameByTheExactExtension) {
    const struct {
        const char *File, *Type, *NameFmt;
    } cases[] = {
        {"a/logo.png", "RCDATA", "PngImage"}, {"a.ico", "ICON", "Icon"},  {"a.jfif", "RCDATA", "JpgImage"},
        {"a.ttf", "FONT", "Font"},            {"a.PNG", "RCDATA", "Resource"},  // not the registered ".png"
        {"a.wav", "RCDATA", "Resource"},      {"noext", "RCDATA", "Resource"},
    };
    for (const auto& [file, type, nameFmt] : cases) {
        EXPECT_EQ(ResourceInfos().PreferredType(file), type) << file;
        EXPECT_EQ(ResourceInfos().DefaultNameFmt(file), nameFmt) << file;
        EXPECT_EQ(Item(file)->ResourceType(), type) << file;
        EXPECT_EQ(Item(file)->BuildAction, "RcItem");
    }
    EXPECT_EQ(ResourceInfos().AllExtensions(),
              "*.bmp;*.cur;*.fnt;*.fon;*.gif;*.ico;*.jfif;*.jpe;*.jpeg;*.jpg;*.png;*.ttf");
    // The sorted list appears twice in the dialog filter: in the readable label and, after the
    // bar, as the pattern.
    EXPECT_EQ(ResourcesFilter(), "Resources (" + ResourceInfos().AllExtensions() + ")|" +
                                     ResourceInfos().AllExtensions());
}

TEST(ResourceItems, RefuseIdentifiersThatTheResourceCompilerCannotTake) {
    const struct {
        const char *Type, *Id;
        bool Valid;
    } cases[] = {
        {"RCDATA", "", true},        {"RCDATA", "Logo_1", true},  {"RCDATA", "Größe", true},
        {"RCDATA", "a-b", false},    {"RCDATA", "a b", false},    {"RCDATA", "a\"b", false},
        {"FONT", "12", true},        {"FONT", "x", false},        {"FONT", "-1", false},
        {"FONT", "", true},
    };
    // A FONT is identified by a number without a sign, RCDATA by a word that may hold letters
    // beyond ASCII. An empty identifier passes for both.
    for (const auto& [type, id, valid] : cases) {
        if (valid)
            EXPECT_NO_THROW(TResourceItemFileEntry::CheckValidResourceName(type, id)) << type << " " << id;
        else
            EXPECT_THROW(TResourceItemFileEntry::CheckValidResourceName(type, id), Exception) << type << " " << id;
    }
}

TEST(ResourceItems, GenerateIdentifiersThatCountOnAndSkipTakenOnes) {
    const auto first = Item("one.bmp"), second = Item("two.bmp"), third = Item("three.png"), font = Item("f.ttf");
    TResourceItemFileEntry* entries[] = {first.Get(), second.Get(), third.Get(), font.Get()};
    TTextSet taken{"bitmap_2", "3"};
    // Whole identifiers are compared, without regard to case. bitmap_2 makes the second item skip
    // to Bitmap_3; PngImage_3 is still free although Bitmap_3 exists, and the number does not
    // start again at 1 for the new type. The font's bare 3 is taken, so it gets 4. New identifiers
    // join `taken`.
    MakeUniqueResourceNames(entries, taken);
    EXPECT_EQ(first->StoredResourceId(), "Bitmap_1");
    EXPECT_EQ(second->StoredResourceId(), "Bitmap_3");
    EXPECT_EQ(third->StoredResourceId(), "PngImage_3");
    EXPECT_EQ(font->StoredResourceId(), "4");
    EXPECT_TRUE(taken.contains("PngImage_3"));

    // Made on first use, without a project to ask.
    const auto fresh = Item("art.gif");
    EXPECT_EQ(fresh->GetResourceId(), "GifImage_1");
    EXPECT_EQ(fresh->GetResourceId(), "GifImage_1");
}

TEST(ResourceItems, AFontNeedsANumberAndAPairChangesAsOne) {
    const auto item = Item("logo.png");
    item->SetResourceId("LOGO");
    // A refused change must leave the item as it was: LOGO is no number, so the type stays RCDATA.
    EXPECT_THROW(item->SetResourceType("FONT"), Exception);
    EXPECT_EQ(item->ResourceType(), "RCDATA");
    EXPECT_THROW(item->SetResourceId("a-b"), Exception);
    EXPECT_EQ(item->GetResourceId(), "LOGO");

    item->SetResource("FONT", "7");
    EXPECT_EQ(item->ResourceType(), "FONT");
    EXPECT_EQ(item->GetResourceId(), "7");
    // One at a time this would be refused halfway, whichever came first.
    item->SetResource("RCDATA", "LOGO");
    EXPECT_EQ(item->GetResourceId(), "LOGO");
    EXPECT_THROW(item->SetResource("FONT", "LOGO"), Exception);
    EXPECT_EQ(item->ResourceType(), "RCDATA");

    const auto copy = As<TResourceItemFileEntry>(item->Clone());
    EXPECT_EQ(copy->ResourceType(), "RCDATA");
    EXPECT_EQ(copy->GetResourceId(), "LOGO");
}

TEST(ResourceItems, KeepEveryTypeThatWasChosenOnceInItsOrder) {
    TResourceInfos infos;
    // Counted first, so that the check holds however many standard types there are.
    const size_t standard = infos.GetAllTypes().size();
    infos.AddType("PNG");
    // Repeats a standard type in another case, hence two new entries from three calls.
    infos.AddType("rcdata");
    infos.AddType("JSON");
    const TStrings& types = infos.GetAllTypes();
    ASSERT_EQ(types.size(), standard + 2);
    EXPECT_THAT(std::vector(types.end() - 2, types.end()), ElementsAre("PNG", "JSON"));
    // An extension that is already registered keeps its first type.
    infos.AddStandardType(".png", "Other", "BITMAP");
    EXPECT_EQ(infos.PreferredType("a.png"), "RCDATA");
}

}  // namespace
}  // namespace pellam
