#pragma once

#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

#include "plugin-api/WizardFramework.h"

namespace tavrin {

class TWizardForm;

/// One node of a wizard's page graph. A node may be the child of several parents; the graph has one root and no
/// node below itself.
struct IWizardPageNode : virtual IInterface {
    /// Forgets the page and the parent.
    virtual void Cleanup() = 0;
    virtual int Count() = 0;
    virtual Ref<IWizardPageNode> GetItem(int index) = 0;
    virtual void Add(const Ref<IWizardPageNode>& node) = 0;
    virtual Ref<IWizardPage> GetWizardPage() = 0;
    virtual void SetWizardPage(const Ref<IWizardPage>& page) = 0;
    virtual TGuid PageID() = 0;
    virtual std::string Name() = 0;
    virtual Ref<IWizardPageNode> GetParent() = 0;
    virtual void SetParent(const Ref<IWizardPageNode>& parent) = 0;
    virtual const TWizardFunctionCallback& GetCallback() = 0;
    virtual bool GetAllowBack() = 0;
    virtual void SetAllowBack(bool allow) = 0;
    virtual TWizardButtonState GetState() = 0;
    virtual void SetState(TWizardButtonState state) = 0;
};

class TWizardPageNode : public IWizardPageNode {
public:
    TWizardPageNode(const TGuid& pageID, std::string name, bool allowBack, TWizardFunctionCallback callback)
        : FPageID(pageID), FName(std::move(name)), FCallback(std::move(callback)), FAllowBack(allowBack) {}

    void Cleanup() override;
    int Count() override { return static_cast<int>(FItems.size()); }
    Ref<IWizardPageNode> GetItem(int index) override { return FItems.at(index); }
    void Add(const Ref<IWizardPageNode>& node) override { FItems.push_back(node); }
    Ref<IWizardPage> GetWizardPage() override { return FWizardPage; }
    void SetWizardPage(const Ref<IWizardPage>& page) override { FWizardPage = page; }
    TGuid PageID() override { return FPageID; }
    std::string Name() override { return FName; }
    Ref<IWizardPageNode> GetParent() override { return FParent.Lock(); }
    void SetParent(const Ref<IWizardPageNode>& parent) override { FParent = parent; }
    const TWizardFunctionCallback& GetCallback() override { return FCallback; }
    bool GetAllowBack() override { return FAllowBack; }
    void SetAllowBack(bool allow) override { FAllowBack = allow; }
    TWizardButtonState GetState() override { return FState; }
    void SetState(TWizardButtonState state) override { FState = state; }

private:
    TGuid FPageID;
    std::string FName;
    Ref<IWizardPage> FWizardPage;
    // The way back; the children are held by the parents.
    TWeak<IWizardPageNode> FParent;
    std::vector<Ref<IWizardPageNode>> FItems;
    TWizardFunctionCallback FCallback;
    bool FAllowBack;
    TWizardButtonState FState;
};

/// Depth first from the start node; without recursion only the start node and its children are looked at.
Ref<IWizardPageNode> FindNode(const Ref<IWizardPageNode>& start, const Ref<IWizardPage>& page, bool recursive);
Ref<IWizardPageNode> FindNode(const Ref<IWizardPageNode>& start, const TGuid& pageID, std::string_view name,
                              bool recursive);

/// A plug-in's multi-page wizard: the page graph, the buttons' wanted states and the moves between pages.
class TWizard : public IWizard {
public:
    explicit TWizard(Ref<IMrWizard> mrWizard);
    ~TWizard() override;

    QWidget* Owner() override;
    void Show() override;
    void AddPage(const TGuid& pageID, std::string_view name, TWizardFunctionCallback callback) override;
    void AddPage(const TGuid& parentID, std::string_view parentName, const TGuid& pageID, std::string_view name,
                 TWizardFunctionCallback callback, bool allowBack) override;
    bool GetBack() override { return FBackEnabled; }
    void SetBack(bool enabled) override;
    QWidget* GetForm() override;
    bool GetNext() override { return FNextEnabled; }
    void SetNext(bool enabled) override;
    bool GetFinish() override { return FFinishEnabled; }
    void SetFinish(bool enabled) override;
    bool GetCancel() override { return FCancelEnabled; }
    void SetCancel(bool enabled) override;
    TWizardOptions GetWizardOptions() override { return FWizardOptions; }
    void SetWizardOptions(TWizardOptions options) override { FWizardOptions = options; }
    std::string GetInfo() override { return FInfo; }
    void SetInfo(std::string_view info) override;
    int GetInfoLines() override { return FInfoLines; }
    void SetInfoLines(int lines) override { FInfoLines = lines; }
    void SetPageCount(int count) override;
    void SetPageIndex(int index) override;
    void WaitCursor(bool wait) override;
    Ref<IWizardPage> GetCurrentPage() override;
    Ref<IMrWizard> GetMrWizard() override { return FMrWizard; }
    bool GoBack() override;
    bool GoNext() override;
    bool GoFinish() override;

    void SetCursor(Qt::CursorShape cursor);
    void SetMrWizard(Ref<IMrWizard> mrWizard) { FMrWizard = std::move(mrWizard); }

    /// Show's first step, for whoever drives the form without running it: makes and connects the form.
    void CreateForm();
    TWizardForm* Form() const { return FWizardForm.get(); }
    Ref<IWizardPageNode> Root() const { return FRoot; }
    int NextCount() const { return FNextCount; }
    /// Gives back the pages and the plug-in's logic; the wizard cannot be shown again.
    void Cleanup();

private:
    enum class TButtonSlot { Back, Next, Finish, Cancel };
    void SetButton(TButtonSlot slot, bool& flag, bool enabled);
    bool MayLeave(const Ref<IWizardPage>& page, TPageTransition transition);
    void Announce(const Ref<IWizardPage>& oldPage, const Ref<IWizardPage>& newPage, TPageTransition transition);
    void Display(const Ref<IWizardPage>& page);
    void DoButtons();
    void SaveButtons();
    void ShowPageNumbers();
    void ApplyDisplayOptions();

    std::unique_ptr<TWizardForm> FWizardForm;
    Ref<IWizardPageNode> FRoot;
    Ref<IWizardPageNode> FCurrent;
    Ref<IMrWizard> FMrWizard;
    int FPageCount = 0;
    bool FNextEnabled = false, FBackEnabled = false, FCancelEnabled = true, FFinishEnabled = false;
    QPixmap FLogo;
    int FNextCount = 0;
    TWizardOptions FWizardOptions;
    std::string FInfo;
    int FInfoLines = 1;
    int FWizardPageCount = 0, FWizardPageIndex = 0;
};

/// The wizard service: page creators by page identifier, and callbacks by their identifier.
class TWizardCreator : public IWizardService {
public:
    Ref<IWizard> CreateWizard(const Ref<IMrWizard>& mrWizard) override;
    void RegisterWizardPageCreator(const Ref<IWizardPageCreator>& creator) override;
    Ref<IWizardPage> CreatePage(const TGuid& pageID) override;
    void RegisterWizardCallback(const Ref<IWizardCallback>& callback) override;
    Ref<IWizardCallback> FindWizardCallback(const TGuid& id) override;

    /// When the main form goes: every creator and callback is let go.
    void ReleaseReferences();

private:
    std::vector<Ref<IWizardPageCreator>> FPageCreators;
    std::vector<Ref<IWizardCallback>> FCallbacks;
};

/// Makes the service and offers it as QuorvelWizards and through the services object; registers the built-in pages
/// when the main form is made.
void InitWizards();
void DoneWizards();

}  // namespace tavrin
