/*
 * Drives the modal dialogs that ask what to do when a form cannot be read as written: property
 * errors, links to another form, and inherited components whose ancestor is gone. Each dialog call
 * blocks until it is answered, so a test first hands OnNextDialog a handler that inspects and
 * clicks, then makes the call and checks its result. Values the handler reads go into locals
 * captured by reference and are compared after the call returns.
 */
#include <gmock/gmock.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include "pellam/packages/dialogs/FIRecov.h"
#include "pellam/packages/dialogs/FormRead.h"
#include "pellam/packages/dialogs/FormReadQuestions.h"
#include "pellam/packages/dialogs/LinkRedr.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

using testing::ElementsAre;

template <class T = QWidget>
T& Find(QWidget& dialog, std::string_view name) {
    auto* found = FindComponent<T>(&dialog, name);
    // Throwing names the missing component in the test failure, where returning the reference
    // would dereference null.
    if (!found)
        throw std::runtime_error(Concat({"no ", name}));
    return *found;
}

TEST(FormReadError, AnswersByTheButtonAndNamesTheForm) {
    NeedApplication();
    const struct {
        const char* button;
        TReadErrorAnswer answer;
    } cases[] = {
        {"IgnoreButton", TReadErrorAnswer::Ignore},
        {"CancelButton", TReadErrorAnswer::Cancel},
        {"IgnoreAllButton", TReadErrorAnswer::IgnoreAll},
    };
    for (const auto& [button, answer] : cases) {
        // Declared inside the loop, so a handler that never ran leaves them empty instead of
        // holding the previous round's text.
        std::string caption, text;
        OnNextDialog([&, button](QWidget& dialog) {
            caption = FromQt(dialog.windowTitle());
            text = Text(&Find(dialog, "Label1"));
            ClickButton(dialog, button);
        });
        EXPECT_EQ(FormReadError("Property Colour does not exist", "Form1"), answer) << button;
        EXPECT_EQ(caption, "Error Reading Form: 'Form1'");
        // The reason is passed in without a full stop; the dialog's text adds it before the
        // question.
        EXPECT_EQ(text, "Property Colour does not exist.  Ignore the error and continue?  NOTE: Ignoring the error "
                        "may cause components to be deleted or property values to be lost.");
    }
    // Pins the number behind the enumerator, so reordering or renumbering the enum fails here.
    EXPECT_EQ(static_cast<int>(TReadErrorAnswer::IgnoreAll), 42);

    std::string caption;
    OnNextDialog([&](QWidget& dialog) { caption = FromQt(dialog.windowTitle()); });  // closed: cancelled
    // An empty form name also drops the colon and the quotes from the caption.
    EXPECT_EQ(FormReadError("Class TGauge not found", ""), TReadErrorAnswer::Cancel);
    EXPECT_EQ(caption, "Error Reading Form");
}

TEST(FormReadQuestions, AreInstalledForTheDesigner) {
    InitFormReadQuestions();
    ASSERT_TRUE(FormReadQuestions());
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "IgnoreAllButton"); });
    EXPECT_EQ(FormReadQuestions()->FormReadError("Invalid property value", "Form2"), TReadErrorAnswer::IgnoreAll);
    // The installed questions are shared by the whole process, so they are taken down again before
    // other tests run.
    DoneFormReadQuestions();
    EXPECT_FALSE(FormReadQuestions());
}

/// The forms the designer reaches, by the components they hold.
const TLinkTargets Targets{{"Form3", "Form1", "Form2"}, [](std::string_view path) {
                               // Form2 holds both Button1 and Edit1, Form3 only Button1, and no
                               // form holds Label7; the expected picks below depend on this.
                               return path == "Form2.Button1" || path == "Form2.Edit1" || path == "Form3.Button1";
                           }};

TEST(RedirectLinks, OffersTheReachableFormsAndPicksOneThatHasEveryName) {
    NeedApplication();
    TStrings offered;
    std::string info, picked;
    OnNextDialog([&](QWidget& dialog) {
        info = Text(&Find(dialog, "InfoLabel"));
        auto& names = Find<QListWidget>(dialog, "LinkNames");
        offered = Items(&names);
        // The preselected entry, read before OK: with Button1 and Edit1 both wanted, Form3 lacks
        // Edit1, so Form2 is current.
        picked = FromQt(names.currentItem()->text());
        ClickButton(dialog, "OKBtn");
    });
    EXPECT_EQ(RedirectLinks("Form1", "DataModule1", {"Button1", "Edit1"}, Targets), "Form2");
    EXPECT_EQ(info, "Redirect form Form1's links from DataModule1 to:");
    // Sorted, the form being read left out, the removal on top.
    EXPECT_THAT(offered, ElementsAre(SRemoveLinks, "Form2", "Form3"));
    EXPECT_EQ(picked, "Form2");
}

TEST(RedirectLinks, RemovesWithTheFirstEntryOrNoneAndKeepsOnCancel) {
    NeedApplication();
    OnNextDialog([](QWidget& dialog) {
        // Row 0 is the removal entry, which comes back as an empty string.
        Find<QListWidget>(dialog, "LinkNames").setCurrentRow(0);
        ClickButton(dialog, "OKBtn");
    });
    EXPECT_EQ(RedirectLinks("Form1", "Form9", {"Button1"}, Targets), "");

    OnNextDialog([](QWidget& dialog) {
        // OK with nothing selected also gives the empty string, the same answer as removal.
        Find<QListWidget>(dialog, "LinkNames").clearSelection();
        ClickButton(dialog, "OKBtn");
    });
    EXPECT_EQ(RedirectLinks("Form1", "Form9", {"Label7"}, Targets), "");

    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "CancelBtn"); });
    // Cancel gives nullopt, which callers must tell apart from the empty string: one keeps the
    // links, the other removes them.
    EXPECT_EQ(RedirectLinks("Form1", "Form9", {"Button1"}, Targets), std::nullopt);
}

TEST(FormInheritenceRecovery, AnswersTheChosenOption) {
    NeedApplication();
    std::string name = "Button1";
    std::string message;
    bool createShown = false;
    OnNextDialog([&](QWidget& dialog) {
        message = Text(&Find(dialog, "MessageLbl"));
        // isVisibleTo asks whether the option itself was hidden, whatever the state of the dialog
        // around it.
        createShown = Find(dialog, "CreateCheck").isVisibleTo(&dialog);
        EXPECT_TRUE(Find<QRadioButton>(dialog, "DeletedCheck").isChecked());
        EXPECT_FALSE(Find(dialog, "RenameText").isEnabled());
        Find<QRadioButton>(dialog, "RenamedCheck").click();
        EXPECT_TRUE(Find(dialog, "RenameText").isEnabled());
        // Index 1 is CloseButton only while the candidates keep the order given; sorted, it would
        // be OKButton.
        Find<QComboBox>(dialog, "RenameText").setCurrentIndex(1);
        ClickButton(dialog, "OKBtn");
    });
    EXPECT_EQ(FormInheritenceRecovery("Form2", "Form1", name, {"OKButton", "CloseButton"}, false), TRecovery::Renamed);
    // The name is passed by reference and overwritten with the chosen candidate.
    EXPECT_EQ(name, "CloseButton");
    EXPECT_TRUE(createShown);
    EXPECT_EQ(message, "Modifications to component Button1 were recorded in form Form2 but the ancestor component "
                       "was not found in form Form1.");

    OnNextDialog([](QWidget& dialog) {
        Find<QRadioButton>(dialog, "CreateCheck").click();
        ClickButton(dialog, "OKBtn");
    });
    EXPECT_EQ(FormInheritenceRecovery("Form2", "Form1", name, {}, false), TRecovery::CreateNew);
    // Nothing is chosen here, so OK takes the preselected deletion.
    OnNextDialog([](QWidget& dialog) { ClickButton(dialog, "OKBtn"); });
    EXPECT_EQ(FormInheritenceRecovery("Form2", "Form1", name, {}, true), TRecovery::DeleteReference);
}

TEST(FormInheritenceRecovery, WithoutCandidatesCannotRenameAndCancelKeepsTheName) {
    NeedApplication();
    std::string name = "Panel3";
    // Both start as true, so the checks below fail unless the handler really ran.
    bool renameEnabled = true, createShown = true;
    OnNextDialog([&](QWidget& dialog) {
        renameEnabled = Find(dialog, "RenamedCheck").isEnabled();
        createShown = Find(dialog, "CreateCheck").isVisibleTo(&dialog);
        ClickButton(dialog, "CancelBtn");
    });
    // The empty candidate list disables renaming, and the final true hides the option to create
    // the component.
    EXPECT_EQ(FormInheritenceRecovery("Form2", "Form1", name, {}, true), TRecovery::Cancelled);
    EXPECT_FALSE(renameEnabled);
    EXPECT_FALSE(createShown);
    EXPECT_EQ(name, "Panel3");
}

}  // namespace
}  // namespace pellam
