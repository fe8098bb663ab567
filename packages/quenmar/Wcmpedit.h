#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plugin-api/DesignIntf.h"
#include "quenmar/SiteEdit.h"
#include "ui/Forms.h"

class QListWidget;
class QPushButton;

/// The window in which the fields or the actions of one adapter are added, removed and put in order. One window per
/// adapter and kind; it follows the designer and closes when the adapter or its designer goes.
namespace quenmar {

class TWebComponentsEditor;

/// The helper of the window: its selection is the window's list. The window edits an adapter's fields or actions,
/// or the web components of a group that shows them.
class TSiteFieldsComponentEditorHelper : public TAbstractWebFieldsEditorHelper {
public:
    TSiteFieldsComponentEditorHelper(TWebComponentsEditor& editor, TWebItemKind kind, bool group)
        : TAbstractWebFieldsEditorHelper(kind), FEditor(editor), FGroup(group) {}
    std::vector<Ref<IDesignComponent>> Items() override;
    bool CanAdd(std::string_view className) const override;
    std::string_view ParentPropertyName() const override;
    void LockState() override;
    void UnlockState() override;
    void SetSelection() override;
    Ref<IDesignComponent> ChildComponent() override;
    Ref<IDesigner> GetDesigner() override;
    bool AnySelection() override;
    void FocusChildren() override;
    std::vector<Ref<IDesignComponent>> GetSelectedComponents() override;
    void WebComponentInserted(const Ref<IDesignComponent>& component) override;

private:
    TWebComponentsEditor& FEditor;
    bool FGroup;
};

class TWebComponentsEditor : public TDialog {
public:
    TWebComponentsEditor(Ref<IDesigner> designer, Ref<IDesignComponent> adapter, TWebItemKind kind);
    ~TWebComponentsEditor() override;

    /// The window of that adapter and kind, or of that group, made on first use, in front.
    static TWebComponentsEditor& Show(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& adapter,
                                      TWebItemKind kind);

    const Ref<IDesigner>& Designer() const { return FDesigner; }
    const Ref<IDesignComponent>& Adapter() const { return FAdapter; }
    TSiteFieldsComponentEditorHelper& Helper() { return *FHelper; }

    /// The items as the list shows them, in order.
    const std::vector<Ref<IDesignComponent>>& Items() const { return FItems; }
    std::vector<Ref<IDesignComponent>> SelectedItems() const;
    void SelectItem(const Ref<IDesignComponent>& item);
    void Refresh();
    void DeleteSelected();
    /// Moves the selected item one place; answers whether it moved.
    bool MoveSelected(bool up);

    void Lock() { ++FLocked; }
    void Unlock();

private:
    class TNotification;

    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FAdapter;
    TWebItemKind FKind;
    std::unique_ptr<TSiteFieldsComponentEditorHelper> FHelper;
    QListWidget* FList;
    std::vector<Ref<IDesignComponent>> FItems;
    int FNotification = -1;
    int FLocked = 0;
};

}  // namespace quenmar
