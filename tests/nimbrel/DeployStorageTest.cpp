#include <gmock/gmock.h>

#include "base/xml/XmlDocument.h"
#include "nimbrel/DeployTypes.h"

namespace nimbrel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

Ref<IXMLNode> Section(std::string_view xml) {
    return LoadXMLData(xml)->DocumentElement();
}

TEST(DeployStorage, ReadsAnOlderSectionWithItsPasswordAndWritesItBackWithout) {
    const auto section = Section(R"(<DeployToTheCloud>
        <files>
            <File><Filename>/p/a.exe</Filename><Destination>bin\</Destination></File>
            <Other><FILENAME>/p/b.txt</FILENAME></Other>
            <Empty/>
        </files>
        <AUTHENTICATION><Username>alice</Username><Password>old secret</Password>
            <Infrastructure>Amazon EC2</Infrastructure></AUTHENTICATION>
    </DeployToTheCloud>)");
    TStorageOptions options(section);
    EXPECT_EQ(options.Username(), "alice");
    EXPECT_EQ(options.Password(), "old secret");
    EXPECT_EQ(options.Infrastructure(), "Amazon EC2");
    // Every child that has children counts as a file, whatever its name; a missing part reads as empty.
    EXPECT_THAT(options.Files(), ElementsAre(TFileDeployItem{"/p/a.exe", "bin\\"}, TFileDeployItem{"/p/b.txt", ""}));

    options.SaveTo(*section);
    const std::string saved = section->Xml();
    EXPECT_THAT(saved, Not(HasSubstr("secret")));
    EXPECT_THAT(saved, Not(HasSubstr("Password")));
    EXPECT_THAT(saved, Not(HasSubstr("files>")));
    const auto children = section->ChildNodes();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->NodeName(), "Files");
    EXPECT_EQ(children[1]->NodeName(), "Authentication");
    EXPECT_THAT(saved, HasSubstr("<File>\r\n\t\t\t<Filename>/p/b.txt</Filename>\r\n\t\t\t<Destination />"));

    const TStorageOptions reread(section);
    EXPECT_EQ(reread.Password(), "");
    EXPECT_THAT(reread.Files(), testing::ElementsAreArray(options.Files()));
}

TEST(DeployStorage, FindsFilesByNameIgnoringCaseAndActsOnTheFirstOnly) {
    TStorageOptions options;
    for (const auto* name : {"/p/A.txt", "/p/a.txt", "/p/b.txt"})
        options.AddFile({name, "d/"});
    options.ReplaceFile("/P/a.TXT", "/p/c.txt", "e");
    options.RemoveFile("/p/B.TXT");
    options.RemoveFile("/p/none");
    options.ReplaceFile("/p/none", "/p/x", "x");
    EXPECT_THAT(options.Files(), ElementsAre(TFileDeployItem{"/p/c.txt", "e"}, TFileDeployItem{"/p/a.txt", "d/"}));
}

TEST(DeployStorage, ShowsAMaskInPlaceOfAnyPassword) {
    for (const char* password : {"", "x", "a much longer password"}) {
        TStorageOptions options;
        options.SetUsername("bob");
        options.SetPassword(password);
        options.SetInfrastructure("Amazon EC2");
        options.AddFile({"/p/a", "d/"});
        EXPECT_EQ(options.ToString(), "Username: bob\r\nPassword: ********\r\nInfrastructure: Amazon EC2\r\nFiles:"
                                      "\r\n  Filename: /p/a\r\n  Destination: d/");
    }
}

}  // namespace
}  // namespace nimbrel
