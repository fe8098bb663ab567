/*
 * Picks two files at once in the open-project dialog and checks that the one whose base name the
 * group already has is refused with a message, while the other still joins.
 */
#include <QFileDialog>
#include <QLineEdit>

#include "base/Text.h"
#include "tests/tavrin/groups/Groups.h"

namespace tavrin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using OpenProjectDialog = TGroupTest;

void ChooseInNextFileDialog(const TStrings& fileNames) {
    // The list is captured by value, because the handler runs after this function has returned.
    OnNextDialog([fileNames](QWidget& window) {
        auto& dialog = static_cast<QFileDialog&>(window);
        dialog.setDirectory(QString::fromStdString(ExtractFileDir(fileNames.front())));
        TStrings typed;
        for (const auto& name : fileNames)
            typed.push_back(QuotedStr(ExtractFileName(name), '"'));
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(Join(typed, " ")));
        // QFileDialog declares accept protected while QDialog has it public; as it is virtual, the
        // file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();
    });
}

TEST_F(OpenProjectDialog, SkipsOnlyTheProjectWhoseNameTheGroupHasAlready) {
    OpenProject("App");
    ForceDirectories(Folder / "other");
    const std::string twin = WriteProject("other/App"), lib = WriteProject("other/Lib");

    ChooseInNextFileDialog({twin, lib});
    std::string error;
    AnswerNextMessage("OKButton", &error);
    ProjectOpenDialog();
    EXPECT_THAT(error, HasSubstr("Cannot add project \"" + twin + "\" to the project group."));
    EXPECT_THAT(error, HasSubstr("A project with the same base name already exists."));
    EXPECT_THAT(Order(), ElementsAre("App", "Lib"));
    EXPECT_FALSE(FindDocModule(twin));
}

}  // namespace
}  // namespace tavrin
