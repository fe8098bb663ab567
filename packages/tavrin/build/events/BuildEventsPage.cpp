/*
 * Shows the build events of a project as a page of its options, with one box of commands for each
 * event type. Loading copies the events from the project's IBuildEventProvider into FEditors, the
 * user edits these copies in the memos or in the dialog, and storing hands them back. Until then
 * the project is unchanged, so leaving the options without storing discards the edits. Store
 * relies on the project and the allowed types that Load kept.
 */
#include "tavrin/build/events/BuildEventsPage.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "tavrin/build/events/BuildEventEditorDlg.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Components.h"

namespace tavrin {
namespace {

using K = TControlKind;

constexpr const char* EventCaption(TBuildEventType type) {
    return sBuildEventTypes[static_cast<size_t>(type)];
}

// AddEditor builds the same names from a suffix: "PreBuild" gives "gbPreBuild",
// "mPreBuildCommands" and "bEditPreBuild". A name changed here has to change there too. The
// captions mark different letters, so that each memo and button has its own shortcut.
constexpr TDescribedControl BuildEventControls[] = {
    {K::Group, "gbPreBuild", EventCaption(TBuildEventType::PreCompile)},
    {K::Label, "", "&Commands:", "gbPreBuild", "mPreBuildCommands"},
    {K::Button, "bEditPreBuild", "&Edit...", "gbPreBuild"},
    {K::Group, "gbPreLink", EventCaption(TBuildEventType::PreLink)},
    {K::Label, "", "C&ommands:", "gbPreLink", "mPreLinkCommands"},
    {K::Button, "bEditPreLink", "E&dit...", "gbPreLink"},
    {K::Group, "gbPostBuild", EventCaption(TBuildEventType::PostCompile)},
    {K::Label, "", "Co&mmands:", "gbPostBuild", "mPostBuildCommands"},
    {K::Button, "bEditPostBuild", "Edi&t...", "gbPostBuild"},
};
constexpr TPageDescription BuildEventsPage{"TEditBuildEventsPage", "Build Events", {}, 13751, BuildEventControls};

class TEditBuildEventsPage : public TPropertySheet {
public:
    TEditBuildEventsPage() : TPropertySheet(BuildEventsPage) {
        // The boxes stand in the order in which the events run, which is not the order of the
        // enum.
        SetBody(Column{Stretch(AddEditor(TBuildEventType::PreCompile, "PreBuild")),
                       Stretch(AddEditor(TBuildEventType::PreLink, "PreLink")),
                       Stretch(AddEditor(TBuildEventType::PostCompile, "PostBuild"))});
        // Events are the same in all configurations and on all platforms.
        On<TShowBarsMessage>([](TShowBarsMessage& bars) { bars.Configuration = bars.Platform = false; });
        On<TLoadProjectOptionsMessage>([this](TLoadProjectOptionsMessage& message) { Load(message); });
        On<TStoreProjectOptionsMessage>([this] { Store(); });
    }

private:
    struct TEditor {
        QWidget* Box = nullptr;
        QPlainTextEdit* Commands = nullptr;
        /// The working copy, whose commands are those of the memo.
        TCustomBuildEvent Event;
    };

    QWidget* AddEditor(TBuildEventType type, const std::string& name) {
        const TPageDescription& d = BuildEventsPage;
        // The button's handler keeps this reference. It stays valid while further editors are
        // added, because a std::map does not move its elements.
        TEditor& editor = FEditors[type];
        editor.Commands = Memo("m" + name + "Commands");
        editor.Commands->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* edit = Button(d, "bEdit" + name, [this, type, &editor] {
            // Brings what was typed in the memo into the working copy first, so that the dialog
            // starts from it. The memo is refreshed only if the user accepts; the mode and flags
            // set there wait in the copy for Store.
            editor.Event.SetCommandText(Text(editor.Commands));
            if (EditBuildEvent(editor.Event, type, FProject.Get()))
                SetText(editor.Commands, Join(editor.Event.Commands, "\n"));
        });
        QLabel* caption = FieldLabel(d, ComponentName(editor.Commands));
        caption->setBuddy(editor.Commands);
        editor.Box =
            Group(d, "gb" + name, Column{caption, Stretch(Row{Stretch(editor.Commands), Column{edit, Stretch()}})});
        // Stays hidden until Load knows whether the project allows this type.
        editor.Box->hide();
        return editor.Box;
    }

    void Load(const TLoadProjectOptionsMessage& message) {
        FProject = message.Project;
        auto owner = Supports<IHaveBuildEvents>(FProject);
        auto provider = Supports<IBuildEventProvider>(FProject);
        // Types are allowed only if both interfaces are there, so the use of provider below is
        // reached only when it is not null.
        FAllowedTypes = owner && provider ? owner->GetAllowedBuildEvents() : TBuildEventTypes();
        for (auto& [type, editor] : FEditors) {
            // A type that is not allowed gets an empty event, so that nothing of a project loaded
            // earlier remains in its hidden box.
            editor.Event =
                FAllowedTypes.Has(type) ? provider->GetBuildEvent(FProject->GetFileName(), type) : TCustomBuildEvent();
            SetText(editor.Commands, Join(editor.Event.Commands, "\n"));
            editor.Box->setVisible(FAllowedTypes.Has(type));
        }
    }

    void Store() {
        auto provider = Supports<IBuildEventProvider>(FProject);
        // Skips types that are not allowed, since storing their empty copies would delete events
        // the user was not shown.
        for (auto& [type, editor] : FEditors)
            if (provider && FAllowedTypes.Has(type)) {
                editor.Event.SetCommandText(Text(editor.Commands));
                provider->SetBuildEvent(FProject->GetFileName(), type, editor.Event);
            }
    }

    std::map<TBuildEventType, TEditor> FEditors;
    Ref<ICustomProject> FProject;
    TBuildEventTypes FAllowedTypes;
};

}  // namespace

void InitBuildEventsPage() {
    RegisterPropertySheetClass<TEditBuildEventsPage>(BuildEventsPage);
}

void DoneBuildEventsPage() {
    UnregisterPropertySheetClass(BuildEventsPage.ClassName);
}

}  // namespace tavrin
