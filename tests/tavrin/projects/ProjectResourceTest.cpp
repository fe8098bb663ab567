/*
 * Works on a resource file through the editor interface and compares the result with the file's
 * own entries. The editor does not keep the file alive: once the file goes, the editor tells its
 * notifiers and answers like one that was made without a file. Entry objects are made anew on each
 * request, and it is the handle that tells whether two of them mean the same entry.
 */
#include <gmock/gmock.h>

#include "base/Errors.h"
#include "base/Files.h"
#include "tavrin/projects/project/ProjectResourceEditor.h"
#include "tavrin/services/resources/ResUtils.h"

namespace tavrin {
namespace {

// Counts the calls instead of noting that one came, so a second notification would show too.
struct TDestroyWatch : IOTANotifier {
    void Destroyed() override { ++Count; }
    int Count = 0;
};

class ProjectResource : public testing::Test {
protected:
    // Comes before Editor, whose initialiser takes it. Resetting this pointer destroys the file,
    // which one of the tests relies on.
    std::shared_ptr<TResFile> File = std::make_shared<TResFile>();
    Ref<IOTAProjectResource> Editor = New<TOTAProjectResource>(File, nullptr);
};

TEST(ProjectResourceWithoutFile, AnswersNothingAndChangesNothing) {
    const auto editor = New<TOTAProjectResource>(nullptr, nullptr);
    // Without a file the editor reports itself as modified, while the other answers are zero,
    // empty or false.
    EXPECT_TRUE(editor->GetModified());
    EXPECT_EQ(editor->GetEntryCount(), 0);
    EXPECT_EQ(editor->GetFileName(), "");
    EXPECT_FALSE(editor->CreateEntry(uint16_t{3}, "MAINICON", 0, 0, 0, 0, 0));
    EXPECT_FALSE(editor->FindEntry(uint16_t{3}, "MAINICON"));
    EXPECT_FALSE(editor->DeleteEntry(editor.Get()));
}

TEST_F(ProjectResource, CreatesFindsAndDeletesEntries) {
    std::string name = "MAINICON";
    const auto created = Editor->CreateEntry(uint16_t{3}, name, 0x1030, 0x0409, 1, 2, 3);
    // The entry must have a copy of the name: changing the variable afterwards may not change what
    // the entry answers.
    name = "overwritten";
    EXPECT_TRUE(File->Modified());
    EXPECT_EQ(created->GetResourceType(), TOTAResourceId(uint16_t{3}));
    EXPECT_EQ(created->GetResourceName(), TOTAResourceId("MAINICON"));
    EXPECT_EQ(File->GetEntries(0).ResType(), TResId(3));
    EXPECT_EQ(File->GetEntries(0).Flags, 0x1030);
    // Found in lower case, so names are compared without regard to case. The handles are compared
    // because two requests don't give the same object.
    EXPECT_EQ(Editor->FindEntry(uint16_t{3}, "mainicon")->GetEntryHandle(), created->GetEntryHandle());
    EXPECT_THROW(Editor->CreateEntry(uint16_t{3}, "MAINICON", 0, 0, 0, 0, 0), Exception);

    const auto first = Editor->GetEntry(0), again = Editor->GetEntry(0);
    EXPECT_NE(first, again);
    EXPECT_EQ(first->GetEntryHandle(), again->GetEntryHandle());
    EXPECT_THROW(Editor->GetEntry(1), Exception);

    Editor->CreateEntry(uint16_t{16}, uint16_t{1}, 0, 0, 0, 0, 0);
    // Type 16 with name 1 was created just above, and changing the first entry to the same pair
    // would make a duplicate.
    EXPECT_THROW(first->Change(uint16_t{16}, uint16_t{1}), Exception);
    EXPECT_TRUE(first->Change("ICONS", "MAIN"));
    EXPECT_EQ(File->GetEntries(0).Name(), TResId("MAIN"));

    // Kept past the deletion to check that a stale handle is recognised: it can't be deleted again
    // or looked up, and the entry object that is still held throws.
    const TOTAResourceHandle handle = first->GetEntryHandle();
    EXPECT_TRUE(Editor->DeleteEntry(handle));
    EXPECT_FALSE(Editor->DeleteEntry(handle));
    EXPECT_FALSE(Editor->GetEntryFromHandle(handle));
    EXPECT_THROW(first->GetDataSize(), Exception);
    EXPECT_FALSE(Editor->GetEntryFromHandle(nullptr));
    EXPECT_EQ(Editor->GetEntryCount(), 1);
}

TEST_F(ProjectResource, HeaderValuesAreKeptAndMarkTheFileModified) {
    File->Add(std::make_unique<TResEntry>(TResId(10), TResId("DATA"), "abc"));
    const TTempDirectory folder;
    // Saving clears the modified flag that adding the entry set, so the next change can be seen to
    // set it again.
    File->SaveToFile(folder / "Saved.res");
    ASSERT_FALSE(File->Modified());
    const auto entry = Editor->GetEntry(0);

    EXPECT_TRUE(entry->SetHeaderValue(rhvLanguage, 0x12345));
    EXPECT_TRUE(File->Modified());
    // Flags and language keep their low 16 bits: 0x71010 becomes 0x1010 and 0x12345 becomes
    // 0x2345. The other values come back in full, the negative version included.
    const struct {
        int Header, Set, Expected;
    } cases[] = {{rhvFlags, 0x71010, 0x1010},
                 {rhvLanguage, 0x12345, 0x2345},
                 {rhvDataVersion, 7, 7},
                 {rhvVersion, -1, -1},
                 {rhvCharacteristics, 0x12345, 0x12345}};
    for (const auto& [header, set, expected] : cases) {
        int value = 0;
        EXPECT_TRUE(entry->SetHeaderValue(header, set));
        EXPECT_TRUE(entry->GetHeaderValue(header, value));
        EXPECT_EQ(value, expected) << header;
    }
    // For a header number that the entry doesn't know, both calls answer false and the caller's
    // variable stays as it was.
    int untouched = 42;
    EXPECT_FALSE(entry->GetHeaderValue(5, untouched));
    EXPECT_FALSE(entry->SetHeaderValue(5, 1));
    EXPECT_EQ(untouched, 42);

    // Grows the data from three bytes to five. The old bytes must stay in front, and a write
    // through GetData must reach the file's own entry.
    entry->SetDataSize(5);
    EXPECT_EQ(entry->GetDataSize(), 5u);
    entry->GetData()[4] = 'z';
    EXPECT_EQ(File->GetEntries(0).Data().substr(0, 3), "abc");
    EXPECT_EQ(File->GetEntries(0).Data()[4], 'z');
}

TEST_F(ProjectResource, TellsItsNotifiersWhenTheFileGoes) {
    const auto watch = New<TDestroyWatch>();
    Editor->AddNotifier(watch);
    File->Add(std::make_unique<TResEntry>(TResId(10), TResId("DATA")));
    // The fixture's pointer is the one that holds the file, so this destroys it. The notifier must
    // have been called once by the time the reset returns.
    File.reset();
    EXPECT_EQ(watch->Count, 1);
    EXPECT_EQ(Editor->GetEntryCount(), 0);
    EXPECT_TRUE(Editor->GetModified());
    EXPECT_FALSE(Editor->CreateEntry(uint16_t{10}, "MORE", 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace tavrin
