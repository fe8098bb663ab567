#include "base/FolderListings.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"

namespace {

/// Folders of files in either case, a folder named as a file would be, a link to a file and one to nothing.
struct TTree {
    TTree() {
        ForceDirectories(Folder / "Src/Sub");
        ForceDirectories(Folder / "lib/Unit3.pas");
        for (const char* file : {"Src/Unit1.pas", "Src/unit1.PAS", "Src/Sub/Deep.pp", "lib/Unit2.p", "Main.spr"})
            WriteFile(Folder / file, "");
        symlink((Folder / "Src/Unit1.pas").c_str(), (Folder / "lib/Linked.pas").c_str());
        symlink((Folder / "gone").c_str(), (Folder / "lib/Broken.pas").c_str());
    }

    const TTempDirectory Folder;
};

// What the listings answer is what Files.h answers, looking at each file alone.
TEST(FolderListings, AnswerAsTheDiskDoes) {
    const TTree tree;
    const std::string paths[] = {
        "Src/Unit1.pas",  "Src/unit1.PAS",  "src/UNIT1.pas",   "SRC/sub/deep.PP",
        "Src/Unit9.pas",  "none/Unit1.pas", "lib/unit2.P",     "lib/Unit3.pas",
        "lib/Linked.pas", "lib/linked.pas", "lib/Broken.pas",  "Main.spr",
        "Src/Sub",        "Src//Unit1.pas", "Src/./Unit1.pas", "Src/Sub/../Unit1.pas",
    };
    TFolderListings listings;
    for (int round = 0; round < 2; ++round)  // Once as the folders are first read, once from what they held.
        for (const std::string& path : paths) {
            const std::string full = tree.Folder / path;
            EXPECT_EQ(listings.FindPathIgnoringCase(full), FindPathIgnoringCase(full)) << path;
            EXPECT_EQ(listings.FileExists(full), FileExists(full)) << path;
        }
    const struct {
        std::string Name, Directories;
    } searches[] = {
        {"unit2.p", "Src;lib"}, {"Unit1.pas", "lib;Src"},
        {"UNIT1.PAS", "Src"},   {"Unit3.pas", "lib;Src"},  // A folder of that name is no file.
        {"Deep.pp", "Src;lib"}, {"Sub/Deep.pp", "Src"},
    };
    for (const auto& [name, directories] : searches) {
        std::string folders;
        for (const std::string& directory : SplitList(directories))
            folders += (tree.Folder / directory) + ";";
        EXPECT_EQ(listings.FileSearch(name, folders), FileSearch(name, folders)) << name;
    }
}

TEST(FolderListings, ListEachFolderOnceHoweverManyNamesAreMissing) {
    const TTree tree;
    TFolderListings listings;
    // Found as they stand, they need no listing.
    EXPECT_EQ(listings.FileSearch("Unit1.pas", tree.Folder / "Src"), tree.Folder / "Src/Unit1.pas");
    EXPECT_EQ(listings.FoldersRead(), 0u);
    for (int unit = 0; unit < 100; ++unit)
        EXPECT_EQ(listings.FileSearch("Missing" + std::to_string(unit) + ".pas",
                                      (tree.Folder / "Src") + ";" + (tree.Folder / "lib")),
                  "");
    EXPECT_EQ(listings.FoldersRead(), 2u);
    // A file made after its folder was listed is not seen: the listings serve one piece of work.
    WriteFile(tree.Folder / "Src/Missing0.pas", "");
    EXPECT_FALSE(listings.FileExists(tree.Folder / "Src/Missing0.pas"));
    EXPECT_TRUE(TFolderListings().FileExists(tree.Folder / "Src/Missing0.pas"));
}

// Many names found as they stand list their folder too, once, and are answered from the listing as the disk would.
TEST(FolderListings, ListAFolderOnceManyOfItsNamesAreLookedFor) {
    const TTempDirectory folder;
    for (int unit = 0; unit < 200; ++unit)
        WriteFile(folder / ("Unit" + std::to_string(unit) + ".pas"), "");
    TFolderListings listings;
    for (int unit = 0; unit < 200; ++unit) {
        const std::string name = "Unit" + std::to_string(unit) + ".pas";
        EXPECT_EQ(listings.FindPathIgnoringCase(folder / name), folder / name);
        EXPECT_TRUE(listings.FileExists(folder / name));
    }
    EXPECT_EQ(listings.FoldersRead(), 1u);
    EXPECT_FALSE(listings.FileExists(folder / "Unit200.pas"));
    EXPECT_EQ(listings.FindPathIgnoringCase(folder / "UNIT7.PAS"), folder / "Unit7.pas");
    EXPECT_EQ(listings.FoldersRead(), 1u);
}

}  // namespace
