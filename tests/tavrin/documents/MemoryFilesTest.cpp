/*
 * Tests files held in memory: reading them in pieces, decoding them by the filter of their
 * encoding, and splitting one text into several sources.
 */
#include "tavrin/services/modules/MemoryFiles.h"

#include "Documents.h"
#include "plugin-api/FileFilter.h"

namespace tavrin {
namespace {

using MemoryFiles = TDocumentTest;

TEST_F(MemoryFiles, AreReadInPiecesAndAgainAfterReset) {
    // Three bytes in UTF-8, so a buffer of two gets 2, 1 and then 0.
    auto file = StringToFile("a.pas", "aé");
    char buffer[2];
    for (size_t expected : {2, 1, 0})
        EXPECT_EQ(file->Read(buffer, sizeof buffer), expected);
    EXPECT_EQ(FileToBytes(file), "aé");
}

TEST_F(MemoryFiles, PassThroughTheFilterOfTheirEncoding) {
    // The length is given because the text holds zero bytes.
    const std::string utf16("\xFF\xFEh\0\xE9\0", 6);
    const Ref<IFileFormat> files[] = {New<TStringFile>("a.pas", utf16, Filtered),
                                      New<TStreamFileAge>("a.pas", New<TMemoryStream>(utf16), NoTime, Filtered)};
    for (const auto& file : files) {
        EXPECT_EQ(FileToString(file), "hé");
        EXPECT_TRUE(file->GetFileFilter());
    }
}

TEST(ModuleSources, EndAtABarThatStartsALine) {
    // The bar itself is dropped, and the last one starts no third source.
    EXPECT_THAT(SplitModuleSources("a|b\r\n|c\n|\n"), testing::ElementsAre("a|b\r\n", "c\n"));
}

}  // namespace
}  // namespace tavrin
