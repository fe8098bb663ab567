/*
 * Checks the exact form in which a console application's project file is written, and how opening
 * a damaged one is refused. The first test saves a new project, opens it again and saves it over
 * an emptied file, then compares the bytes. The second takes a good file as its pattern, spoils it
 * in four ways and expects one message and an empty project list for each. Both go through the
 * menus and dialogs inside Run.
 */
#include <unistd.h>

#include "base/Files.h"
#include "ui/QtText.h"
#include "tests/journeys/pascal/PascalProjects.h"

namespace {

using testing::StartsWith;

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

/// Whether every line ends with CR LF and is indented with tabs alone.
bool HasProjectLayout(std::string_view text) {
    for (size_t start = 0; start < text.size();) {
        // An empty line is refused before text[end - 1] is read, which at the very start would
        // index before the text. For "\t<a>\r\n" the LF is found at 5, the CR at 4, and the line
        // taken is the four characters before it.
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos || end == start || text[end - 1] != '\r')
            return false;
        const std::string_view line = text.substr(start, end - 1 - start);
        if (line.substr(0, line.find_first_not_of(" \t")).find(' ') != std::string_view::npos)
            return false;
        start = end + 1;
    }
    return !text.empty();
}

TEST_F(PascalProjects, AProjectFileKeepsItsFormFromSaveToSave) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        ExpectFileDialog({Path("Hello.sproj")});
        Menu("FileSaveAllItem");
    });
    const std::string saved = Read("Hello.sproj");
    ASSERT_THAT(saved, StartsWith(Concat({Utf8Mark, "\t<Project xmlns="})));
    EXPECT_TRUE(HasProjectLayout(saved.substr(Utf8Mark.size()))) << saved;
    EXPECT_THAT(saved, HasSubstr("\r\n\t\t<PropertyGroup"));

    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Hello.sproj")});
        Menu("FileOpenItem");
        ASSERT_THAT(ListedFiles(), ElementsAre());
        // So that the file must be written for the test to pass.
        Write("Hello.sproj", "");
        Project().Save(false, true);
    });
    EXPECT_EQ(Read("Hello.sproj"), saved);
}

TEST_F(PascalProjects, AProjectFileThatCannotBeReadOpensNothing) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        SaveProjectAs("Hello.sproj");
    });
    const std::string good = Read("Hello.sproj");
    const struct {
        std::string Bytes, Reason;
        int64_t Size = 0;
    } cases[] = {
        {good.substr(0, good.size() / 2), "Error reading"},
        {ReplaceStr(good, "<PropertyGroup", "<Property Group"), "Error reading"},
        {ReplaceStr(good, "<ProjectFileVersion>12<", "<ProjectFileVersion>99<"), "Project is a newer version (99)"},
        // Sparse, and refused before a byte is read.
        {good + "<!-- -->", "holds more than the 64 MB", int64_t{8} << 30},
    };
    for (const auto& [bytes, reason, size] : cases) {
        // A replacement that matched nothing would leave a good file, and the message awaited
        // below would not come.
        ASSERT_NE(bytes, good);
        Write("Hello.sproj", bytes);
        // Only the last case has a size: 8 << 30 is 8 GiB, far above the 64 MB of its message.
        // Being that large, it is not read back at the end either.
        if (size)
            ASSERT_EQ(truncate(Path("Hello.sproj").c_str(), size), 0);
        Run({"-NS"}, [&] {
            ExpectFileDialog({Path("Hello.sproj")});
            ExpectDialog("MessageDialog", [&, reason](QWidget&) {
                const std::string message = Text(&Get("Message"));
                EXPECT_THAT(message, StartsWith(Concat({"Unable to load project ", Path("Hello.sproj"), "\n"})));
                EXPECT_THAT(message, HasSubstr(reason));
                Click("OKButton");
            });
            Menu("FileOpenItem");
            EXPECT_THAT(GetProjectList(), ElementsAre());
            EXPECT_EQ(MainProjectGroup().GetItemCount(), 0);
            EXPECT_EQ(FindTopEditView(), nullptr);
        });
        if (!size)
            EXPECT_EQ(Read("Hello.sproj"), bytes) << reason;
    }
}

}  // namespace
