#include "tavrin/projects/files/FileEntries.h"

#include <gmock/gmock.h>

#include "tavrin/projects/files/FileEntryWrappers.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/projects/xml/MSBProjectWrapper.h"

using namespace tavrin;

namespace {

constexpr char ProjectName[] = "/home/app/P.sproj";

TMSItem ItemOf(TCustomFileEntry& entry) {
    xml::InitMSBNodes();
    auto file = ProjectCreate(ProjectName);
    entry.WriteItem(*file, ProjectName);
    xml::DoneMSBNodes();
    return file->ReadItems().at(0);
}

TEST(FileEntries, WriteBackAllThatTheyRead) {
    const std::vector<TMSNameValue> metadata = {
        {"DependentUpon", "..\\lib\\B.pas"},
        {"Exclude", "True"},
        {"VirtualFolder", "{1}"},
        {"ToolName", "lint"},
        {"LocalCommand", "-q"},
        {"Alpha", "unknown"},
        {"Zeta", ""},
        {"Form", "MainForm"},
        {"CoClasses", "A;B"},
    };
    auto entry = New<TUsesEntry>(TUsesInfo{.FileName = "/home/app/src/U.pas"});
    for (auto each = metadata.rbegin(); each != metadata.rend(); ++each)
        entry->Metadata.AddMetadata(each->Name, each->Value);
    entry->ReadMSB(ProjectName);
    EXPECT_EQ(entry->Parent, "/home/lib/B.pas");
    EXPECT_EQ(entry->ModuleName(), "U");
    EXPECT_FALSE(entry->Enabled());

    TMSItem item = ItemOf(*entry);
    EXPECT_EQ(item.Include, "src\\U.pas");
    EXPECT_EQ(item.Metadata, metadata);
}

/// Names are made relative folder by folder and kept by each entry: neither may show in what is written.
TEST(FileEntries, EachItemNamesItsFileFromTheProjectsFolder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/app/U.pas", "U.pas"},
        {"/home/app/src/U.pas", "src\\U.pas"},
        {"/home/app/src/V.pas", "src\\V.pas"},
        {"/home/lib/B.pas", "..\\lib\\B.pas"},
        {"/home/app/src/deep/W.pas", "src\\deep\\W.pas"},
        {"/opt/x/U.pas", "/opt/x/U.pas"},
        {"/home/app/src/../up/U.pas", "up\\U.pas"},
    };
    for (const auto& [fileName, stored] : cases) {
        auto entry = New<TUsesEntry>(TUsesInfo{.FileName = fileName});
        EXPECT_EQ(ItemOf(*entry).Include, stored) << fileName;
    }
    auto entry = New<TUsesEntry>(TUsesInfo{.FileName = "/home/app/src/U.pas"});
    EXPECT_EQ(entry->GetWriteFileName("/home/other/Q.sproj"), "..\\app\\src\\U.pas");
    EXPECT_EQ(entry->GetWriteFileName(ProjectName), "src\\U.pas");
    entry->SetFileName("/home/app/lib/U.pas");
    EXPECT_EQ(entry->GetWriteFileName(ProjectName), "lib\\U.pas");
}

TEST(FileEntries, TheBuildActionFollowsToolAndEnabledState) {
    auto entry = New<TUsesEntry>(TUsesInfo{.FileName = "/home/app/a.rc", .UsesFormType = TUsesFormType::Rc});
    entry->SetBuildToolName("tool");
    entry->SetEnabled(false);
    EXPECT_EQ(ItemOf(*entry).Name, "None");
    entry->SetEnabled(true);
    EXPECT_EQ(ItemOf(*entry).Name, "UserTool");
    entry->SetBuildToolName("");
    EXPECT_EQ(ItemOf(*entry).Name, "RcCompile");
}

TEST(FileEntries, AnInspectorRowOutlivesItsEntry) {
    auto entry = New<TUsesEntry>(TUsesInfo{.FileName = "/home/app/U.PAS"});
    auto wrapper = entry->CreateObjectInspectorWrapper();
    auto rows = wrapper->Properties();
    EXPECT_EQ(rows.at(0).Get(), "U.PAS");
    EXPECT_FALSE(rows.at(2).Set) << "A unit takes no build tool";
    entry = nullptr;
    for (const auto& row : rows)
        EXPECT_EQ(row.Get(), "");
}

}  // namespace
