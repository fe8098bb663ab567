/*
 * Runs a modal dialog that lists an empty choice and the creators that support
 * ISelectableContainer, then turns the picked row into a container id. Cancelling and picking the
 * first row both come back as an empty string, so the caller can't tell them apart.
 */
#include "tavrin/project-manager/nodes/ContainerSelector.h"

#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

class TContainerSelector : public TDialog {
public:
    TContainerSelector(std::string_view fileName, const TContainerCreators& creators)
        : TDialog(Format("Select Tool for %s", fileName), 8060) {
        FList->AddColumn("Name", 145);
        FList->AddColumn("Description", 380);
        FList->setRootIsDecorated(false);
        FList->OnGetText = [](TVirtualNode& row, int column) { return row.As<TStrings>()[column]; };
        // A double click on the first row does nothing, as its id is empty; that choice is
        // confirmed with OK.
        FList->OnDoubleClick.Add([this] {
            if (!ContainerId().empty())
                EndModal(Ok);
        });

        FList->AddChild(nullptr, TStrings{"<None>", "Do not associate a tool with this file"});
        for (const auto& creator : creators)
            if (auto selectable = Supports<ISelectableContainer>(creator))
                FList->AddChild(nullptr, TStrings{creator->GetContainerId(), selectable->GetDescription()});
        FList->SelectOnly(FList->First());

        SetBody(Column{"&Unrecognized file type.  Please select the tool you want the IDE to use to handle this file:",
                       Stretch(FList), Buttons(Ok | Help)});
    }

    std::string ContainerId() const {
        TVirtualNode* row = FList->FirstSelected();
        // Row 0 is the "<None>" entry, whose text must not leave here as an id. With one creator
        // listed, row 1 gives that creator's id.
        return row && row->Index() > 0 ? row->As<TStrings>().front() : "";
    }

private:
    TVirtualTree* FList = new TVirtualTree("ContainerListView");
};

}  // namespace

std::string SelectContainer(std::string_view fileName, const TContainerCreators& creators) {
    TContainerSelector dialog(fileName, creators);
    return dialog.Execute() ? dialog.ContainerId() : "";
}

}  // namespace tavrin
