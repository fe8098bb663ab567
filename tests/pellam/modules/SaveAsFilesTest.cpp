/*
 * Checks how TSaveAsFiles turns the new name of a unit into the names of the companion files a
 * save would overwrite. OverwriteFiles answers the whole list at once; SetSaveFileName followed by
 * the count and the index getter gives the names one at a time.
 */
#include <gmock/gmock.h>

#include "pellam/packages/modules/SaveAsFiles.h"

namespace pellam {
namespace {

using testing::ElementsAreArray;

TEST(SaveAsFiles, NamesTheFormFirstThenTheProjectsFilesUnderTheNewName) {
    const struct {
        std::optional<std::string> form;
        TStrings additional, expected;
    } cases[] = {
        {"/p/Unit1.sfm", {}, {"/q/Main.sfm"}},
        {"/p/Unit1.sfm", {"/p/Unit1.res", "/p/Unit1.inc"}, {"/q/Main.sfm", "/q/Main.res", "/q/Main.inc"}},
        {std::nullopt, {"/p/Unit1.res"}, {"/q/Main.res"}},  // no form
        {std::nullopt, {}, {}},
    };
    for (const auto& [form, additional, expected] : cases)
        EXPECT_THAT(TSaveAsFiles(form, additional).OverwriteFiles("/q/Main.pas"), ElementsAreArray(expected));
}

TEST(SaveAsFiles, AnIndexOutOfRangeNamesNoFile) {
    TSaveAsFiles files("/p/Unit1.sfm", {"/p/Unit1.res"});
    files.SetSaveFileName("/q/Main.pas");
    // The index checks below rely on this count: 0 is the form and 1 the .res file, so 2 is the
    // first index past the end.
    ASSERT_EQ(files.GetOverwriteFileNameCount(), 2);
    EXPECT_EQ(files.GetOverwriteFileName(1), "/q/Main.res");
    EXPECT_EQ(files.GetOverwriteFileName(2), "");
    EXPECT_EQ(files.GetOverwriteFileName(-1), "");
}

}  // namespace
}  // namespace pellam
