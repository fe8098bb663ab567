/*
 * Covers how a file filter is chosen and how text passes through it between disk and editor. The
 * manager tests use probes that refuse each stream and log that they were asked, which exposes the
 * order of the search. The file system tests read a file, let its bytes decide the filter, and
 * save through the filter kept from that read. For these the personality services must be started
 * before the filters, and they are shut down in reverse.
 */
#include "tavrin/services/files/FileFilters.h"

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Scope.h"
#include "plugin-api/PackageGroups.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/VirtFile.h"

namespace tavrin {
namespace {

using namespace std::literals;

/// Takes no file, but notes that it was asked and what it read.
template <class... TMarks>
struct TProbe : virtual IOTAFileFilter, TMarks... {
    TProbe(std::string id, std::string& log) : Id(std::move(id)), Log(log) {}

    Ref<TStream> GetStream(std::string_view, const Ref<TStream>&) override { return nullptr; }
    // Refusing makes the manager go on to the next filter. Reading to the end also checks that the
    // stream is rewound each time: every probe must log its ID followed by the same ",".
    bool HandlesStream(std::string_view, TStream& stored) override {
        Log += Id + stored.ReadToEnd();
        return false;
    }
    std::string GetIDString() override { return Id; }
    std::string GetDisplayName() override { return Id; }

    std::string Id;
    std::string& Log;
};

TEST(FileFilterManager, AsksFormFiltersThenByNameThenTheLatest) {
    TFileFilterManager manager;
    std::string log;
    manager.AddFileFilter(New<TProbe<IInternalFormFileFilter>>("form", log));
    manager.AddFileFilter(New<TProbe<IOTAFileFilterByName>>("name", log));
    const int removed = manager.AddFileFilter(New<TProbe<>>("a", log));
    manager.AddFileFilter(New<TProbe<>>("b", log));
    // IDs are compared without regard to case, so "B" is refused with -1 because of "b".
    EXPECT_EQ(manager.AddFileFilter(New<TProbe<>>("B", log)), -1);
    // The default filter is removed right after it is set, and must then no longer be asked: "a"
    // is absent from the log.
    manager.SetDefaultFilter(manager.GetFileFilter(removed));
    manager.RemoveFileFilter(removed);
    // Takes the freed index of "a", which lies below that of "b". The search runs from the highest
    // index down, so this one is asked after "b" although it was added later.
    manager.AddFileFilter(New<TProbe<>>("in a's place", log));
    const int c = manager.AddFileFilter(New<TProbe<>>("c", log));

    TMemoryStream stream(",");
    EXPECT_FALSE(manager.GetFilterHandler("file", stream));
    EXPECT_EQ(log, "form,name,c,b,in a's place,");

    // The order asked changes with the filters registered after a lookup.
    log.clear();
    manager.RemoveFileFilter(c);
    // Filters by name are asked before the plain ones and, among themselves, the highest index
    // first: "name2" precedes "name".
    manager.AddFileFilter(New<TProbe<IOTAFileFilterByName>>("name2", log));
    EXPECT_FALSE(manager.GetFilterHandler("file", stream));
    EXPECT_EQ(log, "form,name2,name,b,in a's place,");
}

TEST(FileFilterManager, AFilterGoesWithItsPackage) {
    TFileFilterManager manager;
    std::string log;
    for (int group : {7, 8}) {
        // Puts the previous group back at the end of each round, so no group stays set after the
        // loop.
        const TScopedValue loading(CurrentGroup, group);
        manager.AddFileFilter(New<TProbe<>>(std::to_string(group), log));
    }
    NotifyGroupChange().Send(7);
    // The slot of group 7 is emptied, and the filter of group 8 keeps index 1.
    EXPECT_FALSE(manager.GetFileFilter(0));
    EXPECT_EQ(manager.GetFileFilter(1)->GetIDString(), "8");
}

struct DefaultFileSystem : testing::Test {
    DefaultFileSystem() {
        InitPersonalityServices();
        InitFileFilters();
    }
    ~DefaultFileSystem() override {
        DoneFileFilters();
        DonePersonalityServices();
    }

    std::string Load() { return Files.GetFileStream(Name, TOpenMode::Read)->ReadToEnd(); }
    // Writes with the filter the last read settled on. The stored file is replaced at Commit, so a
    // failure before that leaves the old contents.
    void Save(std::string_view text) {
        const auto stream = Files.GetFileStream(Name, TOpenMode::Create);
        stream->Write(text);
        stream->Commit();
    }

    TTempDirectory Dir;
    const std::string Name = Dir / "a.pas";
    TDefaultFileSystem Files;
};

TEST_F(DefaultFileSystem, AFileReadsAsUtf8AndIsWrittenBackUnchanged) {
    // Text must return to the same bytes, marks included. Bytes that are not valid UTF-8 fall back
    // to ANSI, where 0x81 has no character and is carried as U+0081. FF FE 00 00 also begins with
    // the UTF-16 mark, so the longer UTF-32 mark has to win. D83D DE00 is a surrogate pair for one
    // character.
    const struct {
        std::string_view stored, text, filter;
    } cases[] = {
        {"", "", "UTF-8"},
        {"é\n", "é\n", "UTF-8"},
        {"\xEF\xBB\xBFé", "é", "UTF-8 with BOM"},
        {"\xEF\xBB\xBF", "", "UTF-8 with BOM"},
        {"\x80\xE9\x81", "€é\xC2\x81", "ANSI"},
        {"\xFF\xFE\xE9\0"sv, "é", "UTF-16 Little Endian"},
        {"\xFE\xFF\xD8\x3D\xDE\0"sv, "😀", "UTF-16 Big Endian"},
        {"\xFF\xFE\0\0\xE9\0\0\0"sv, "é", "UTF-32 Little Endian"},
        {"\xFF\xFEx", "ÿþx", "ANSI"},  // Cut off in the middle of a character.
    };
    for (const auto& [stored, text, filter] : cases) {
        WriteFile(Name, stored);
        EXPECT_EQ(Load(), text);
        EXPECT_EQ(Files.GetFilter()->GetDisplayName(), filter);
        Save(text);
        EXPECT_EQ(ReadFile(Name), stored);
    }
}

TEST_F(DefaultFileSystem, CharactersAreLostOnlyWithConsent) {
    // A lone E9 is not valid UTF-8, so the load picks the ANSI filter, which cannot hold the
    // character saved next.
    WriteFile(Name, "\xE9");
    Load();
    const auto ansi = As<IOTAFileFilterWithCheckEncode>(Files.GetFilter());
    EXPECT_THROW(Save("語"), EConvertError);
    EXPECT_TRUE(ansi->GetInvalidCharacterException());
    EXPECT_EQ(ReadFile(Name), "\xE9");
    // The failed save must leave no half-written file beside the original.
    EXPECT_EQ(ListDirectory(Dir.Path()).size(), 1u);

    // With consent given, the character that does not fit is written as "?" instead of raising an
    // error.
    ansi->SetIgnoreException(true);
    Save("語");
    EXPECT_EQ(ReadFile(Name), "?");
    // Choosing a filter by hand overrides the one found by reading, so the same text is now stored
    // in full behind a mark.
    Files.SetFilter(FindFileFilter("quorvel.filefilter.utf8toutf8"));
    Save("語");
    EXPECT_EQ(ReadFile(Name), "\xEF\xBB\xBF語");
}

TEST_F(DefaultFileSystem, StreamsCarryTheFileTimeThroughAFilter) {
    // A whole number of seconds, so that no lost fraction can upset the comparison.
    constexpr TTimeStamp time = 1'000'000 * NanosecondsPerSecond;
    Files.SetFilter(FindFileFilter(Utf8FileFilterID));
    const auto stream = Files.GetFileStream(Name, TOpenMode::Create);
    stream->SetModifyTime(time);
    stream->Commit();
    EXPECT_EQ(Files.GetFileStream(Name, TOpenMode::Read)->GetModifyTime(), time);
    // Passing false reads the raw bytes without a filter. Nothing was written, yet the mark is
    // there: the filter adds it even to an empty file.
    EXPECT_EQ(TDefaultFileSystem(false).GetFileStream(Name, TOpenMode::Read)->ReadToEnd(), "\xEF\xBB\xBF");
}

}  // namespace
}  // namespace tavrin
