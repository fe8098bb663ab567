#pragma once

#include "tavrin/projects/documents/NodeIntf.h"

/// The commands of the project manager's menus. Each has a verb, which the selected nodes carry out.
namespace tavrin {

inline constexpr char _slcSeparator[] = "-";

struct TMenuObjectInfo {
    std::string Caption;
    std::string Verb;
    /// Multiples of 1000000 separate the groups of a menu.
    int Position = 0;
    int HelpContext = 0;
    bool MultiSelectable = true;
    /// The verb of the item in whose submenu it stands.
    std::string Parent;
    std::string Name;
    /// Runs over the selection from last to first.
    bool ReverseOrder = false;
    bool Checked = false;
    bool Enabled = true;
};

class TIDEProjectManagerMenuObject : public virtual IOTAProjectManagerMenu {
public:
    explicit TIDEProjectManagerMenuObject(TMenuObjectInfo info) : FInfo(std::move(info)) {}

    /// Hands the verb to each node.
    void Execute(const TOTAMenuContexts& contexts) override;
    void Destroyed() override;
    /// One that has nothing to carry it out gets no item.
    virtual bool IsAvailable() { return true; }

    std::string GetCaption() override { return FInfo.Caption; }
    bool GetChecked() override { return FInfo.Checked; }
    bool GetEnabled() override { return FInfo.Enabled; }
    int GetHelpContext() override { return FInfo.HelpContext; }
    bool GetIsMultiSelectable() override { return FInfo.MultiSelectable; }
    std::string GetName() override { return FInfo.Name; }
    std::string GetParent() override { return FInfo.Parent; }
    int GetPosition() override { return FInfo.Position; }
    std::string GetVerb() override { return FInfo.Verb; }

    void SetCaption(std::string_view caption) override { FInfo.Caption = caption; }
    void SetChecked(bool checked) override { FInfo.Checked = checked; }
    void SetEnabled(bool enabled) override { FInfo.Enabled = enabled; }
    void SetHelpContext(int helpContext) override { FInfo.HelpContext = helpContext; }
    void SetIsMultiSelectable(bool value) override { FInfo.MultiSelectable = value; }
    void SetName(std::string_view name) override { FInfo.Name = name; }
    void SetParent(std::string_view parent) override { FInfo.Parent = parent; }
    void SetPosition(int position) override { FInfo.Position = position; }
    void SetVerb(std::string_view verb) override { FInfo.Verb = verb; }

private:
    TMenuObjectInfo FInfo;
};

class TIDEProjectManagerMenuSeparator : public TIDEProjectManagerMenuObject {
public:
    explicit TIDEProjectManagerMenuSeparator(int position, std::string parent = {})
        : TIDEProjectManagerMenuObject({.Caption = _slcSeparator, .Position = position, .Parent = std::move(parent)}) {}
};

void AddSeparator(TOTALocalMenus& menus, int position);
/// Sets the state of a shared object for this menu, and appends it.
void AddMenu(TOTALocalMenus& menus, const Ref<IOTALocalMenu>& menu, bool enabled);
bool FindProjectManagerMenu(const TOTALocalMenus& menus, std::string_view caption);

struct IIDEMenuContext : virtual IInterface {
    /// The node.
    virtual Ref<IInterface> GetContainerInterface() = 0;
};

class TIDEMenuContext : public virtual IOTAProjectMenuContext, public virtual IIDEMenuContext {
public:
    /// Throws for a node that has neither an ident nor a path.
    TIDEMenuContext(Ref<IInterface> node, std::string verb);

    std::string GetIdent() override { return FIdent; }
    std::string GetVerb() override { return FVerb; }
    Ref<IOTAProject> GetProject() override { return FProject; }
    Ref<IInterface> GetContainerInterface() override { return FContainer; }

private:
    Ref<IInterface> FContainer;
    std::string FVerb;
    std::string FIdent;
    Ref<IOTAProject> FProject;
};

TOTAMenuContexts MakeMenuContexts(const TInterfaceArray& selection, const std::string& verb);
/// Nothing for a context that is not the project manager's.
Ref<IInterface> NodeOf(const Ref<IOTAMenuContext>& context);
TInterfaceArray NodesOf(const TOTAMenuContexts& contexts);

/// Runs the work unless one of the IPrepareForBatchedCommands at or above the node declines in `before`. Those that
/// agreed get `after`, however it ends.
void RunBatch(const Ref<IInterface>& node, const std::function<bool(IPrepareForBatchedCommands&)>& before,
              const std::function<void()>& work, const std::function<void(IPrepareForBatchedCommands&)>& after);

}  // namespace tavrin
