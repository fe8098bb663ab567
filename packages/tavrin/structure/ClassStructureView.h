#pragma once

#include "tavrin/structure/StructureViewForm.h"
#include "tavrin/structure/StructureViewServices.h"

class QListWidget;
class QListWidgetItem;

namespace tavrin {

class TClassStructureViewForm;

/// The "Class Structure" window's service: a structure view whose selected class fills a list of its members. It
/// talks only to class notifiers, and forgets its context when a project's modules change, until a personality sets
/// a new one. It lives without its window, which is made when first shown: the pictures that contexts add are kept
/// here, so that they have the same indexes in a window made later. It is offered as
/// `Service<TClassStructureViewServices>()` from the main window's making to its end.
class TClassStructureViewServices : public TStructureViewOf<IOTAClassStructureView, IOTAClassStructureNotifier> {
public:
    /// `getForm` answers the window, or null while there is none.
    explicit TClassStructureViewServices(std::function<TClassStructureViewForm*()> getForm);
    ~TClassStructureViewServices() override;

    Ref<IOTAStructureNode> GetFirstSelectedDetail() override;
    Ref<IOTAStructureNode> GetNextSelectedDetail() override;
    int GetSelectedDetailCount() override;
    int AddIconImage(const QIcon& icon, TOTAClassViewImages list) override;

    /// Fills the member list when the node is a class; then tells the context and the notifiers.
    void NodeSelected(const Ref<IOTAStructureNode>& node) override;
    void DefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned keyState) override;

    void DetailNodeEdited(const Ref<IOTAStructureNode>& node);
    void DetailNodeFocused(const Ref<IOTAStructureNode>& node);
    void DetailNodeSelected(const Ref<IOTAStructureNode>& node);
    void DefaultDetailNodeAction(const Ref<IOTAStructureNode>& node);

    /// Hands the pictures added so far to a window that is made now.
    void TakeImages(TClassStructureViewForm& form) const;

protected:
    void NotifyStructureChanged() override;
    TStructureViewForm* GetStructureForm() override;

private:
    void ProjectChanged();

    std::function<TClassStructureViewForm*()> FGetForm;
    /// The member list's item that the walk over the selected members handed out last.
    QListWidgetItem* FLastSelDetailItem = nullptr;
    TObject FProjectListener;
    TImageList FNodeImages, FStateImages, FDetailImages, FDetailStateImages;
};

/// The "Class Structure" window: the classes above, the members of the selected one below.
class TClassStructureViewForm : public TStructureViewForm {
public:
    explicit TClassStructureViewForm(TClassStructureViewServices* service = nullptr);

    TBaseStructureViewServices* GetBaseViewService() override;
    QListWidget& DetailView() const { return *FDetailView; }
    TImageList DetailImages;
    TImageList DetailStateImages;

    /// The member that an item of the list shows, or null.
    static Ref<IOTAStructureNode> MemberOf(const QListWidgetItem* item);
    void SetMembers(const Ref<IOTAClassStructureNode>& node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TClassStructureViewServices* Service() const;
    void DefaultDetailNodeAction();

    QListWidget* FDetailView;
    /// Set for a window of a test's own; the one of the IDE finds its service.
    TClassStructureViewServices* FService;
};

/// The window's section in desktops.
inline constexpr char ClassStructureViewSection[] = "ClassStructureView";

/// Made when first shown, through View > Class Structure or a desktop; null before that and after the main window.
TClassStructureViewForm* ClassStructureViewForm();

void InitClassStructureView();
void DoneClassStructureView();

}  // namespace tavrin
