#pragma once

#include <mutex>

#include "base/NotifierList.h"
#include "plugin-api/DesignerState.h"
#include "plugin-api/Modules.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"

inline namespace tessel {
class TCustomIniFile;
}

namespace tavrin {

class TCodeIDocModule;
class TDocModule;

struct IDocModule : virtual IInterface {
    virtual TCodeIDocModule* GetDocModule() = 0;
    virtual void AddModuleHandler(Ref<IInterface> handler) = 0;
    virtual void RemoveModuleHandler(const Ref<IInterface>& handler) = 0;
    /// A handler that is an IOTANotifier hears of saves, changes and the end. These two tell the module that it was
    /// added as a notifier as well, so that it hears them once.
    virtual void ModuleHandlerAlsoOnNotifyList(const Ref<IInterface>& handler) = 0;
    virtual void ModuleHandlerNoLongerOnNotifyList(const Ref<IInterface>& handler) = 0;
};

/// The counted object through which plug-ins and the rest of the IDE hold a document. It keeps the document's
/// notifiers and handlers, offers the handlers' interfaces as its own, and may outlive the document.
/// Interfaces may be asked for on any thread; all else is for the main thread.
class TCodeIDocModule : public virtual IOTAModule,
                        public virtual IOTAModuleData,
                        public virtual IImplementation,
                        public virtual IDocModule,
                        public virtual ICustomProjectModule,
                        public virtual IEditModule,
                        public virtual ISourceValidated {
public:
    explicit TCodeIDocModule(TDocModule* module) : FModule(module) {}

    /// Null once the document is gone.
    TDocModule* Module() const { return FModule; }
    TObject* GetInstance() override;
    bool QueryDelegates(TInterfaceQuery& query) override;

    // IDocModule
    TCodeIDocModule* GetDocModule() override { return this; }
    void AddModuleHandler(Ref<IInterface> handler) override;
    void RemoveModuleHandler(const Ref<IInterface>& handler) override;
    void ModuleHandlerAlsoOnNotifyList(const Ref<IInterface>& handler) override;
    void ModuleHandlerNoLongerOnNotifyList(const Ref<IInterface>& handler) override;

    /// The handlers that implement I, in the order of adding.
    template <class I>
    std::vector<Ref<I>> Handlers() const {
        std::vector<Ref<I>> found;
        for (const auto& handler : AllHandlers())
            if (auto* typed = dynamic_cast<I*>(handler.Get()))
                found.push_back(typed);
        return found;
    }

    /// The first answer of a handler that is not empty or false.
    template <class I, class R, class... TParams, class... TArgs>
    R FirstAnswer(R (I::*ask)(TParams...), const TArgs&... args) const {
        for (const auto& handler : Handlers<I>())
            if (R answer = ((*handler).*ask)(args...); answer != R{})
                return answer;
        return {};
    }

    /// Asks the handlers until one answers false.
    template <class I, class... TParams, class... TArgs>
    bool AllAgree(bool (I::*ask)(TParams...), const TArgs&... args) const {
        for (const auto& handler : Handlers<I>())
            if (!((*handler).*ask)(args...))
                return false;
        return true;
    }

    template <class I, class... TParams, class... TArgs>
    void TellHandlers(void (I::*tell)(TParams...), TArgs&&... args) const {
        for (const auto& handler : Handlers<I>())
            ((*handler).*tell)(args...);
    }

    // IOTAModule
    int AddNotifier(Ref<IOTANotifier> notifier) override { return FNotifiers.Add(std::move(notifier)); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    std::string GetFileName() override;
    void SetFileName(std::string_view fileName) override;
    std::string GetFileSystem() override;
    void SetFileSystem(std::string_view fileSystem) override;
    TStrings GetAssociatedFilesFromModule() override;
    int GetModuleFileCount() override { return 0; }
    Ref<IOTAEditor> GetModuleFileEditor(int) override { return {}; }
    Ref<IOTAEditor> GetCurrentEditor() override;
    int GetOwnerCount() override;
    Ref<IOTAProject> GetOwner(int index) override;
    Ref<IOTAModule> GetOwnerModule(int index) override;
    void MarkModified() override;
    bool Save(bool changeName, bool forceSave) override;
    bool Close() override { return SaveAndClose(); }
    bool CloseModule(bool forceClosed) override;
    void Refresh(bool forceRefresh) override;
    void Show() override;
    void ShowFilename(std::string_view fileName) override { ShowEditor(true, fileName); }
    bool HasObjects() override;

    // ICustomProjectModule
    std::string GetModuleName() override;
    bool GetIsModified() override;
    void ShowEditor(bool activate, std::string_view fileName = {}) override;
    void AddToProject(Ref<ICustomProject> project) override;
    std::vector<Ref<ICustomProject>> GetOwnerProjects() override;
    Ref<ICustomProject> GetActiveOwnerProject() override;

    // IEditModule
    std::string GetModuleTab(TEditBuffer* buffer) override;
    std::string GetModuleTitle(TEditBuffer* buffer) override;
    bool GetIsEditable() override { return true; }
    bool GetIsLocked() override;
    bool GetIsProject() override;
    int GetImageIndex(TEditBuffer* buffer) override;
    bool GetIsMainBuffer(TEditBuffer*) override { return true; }
    int GetViewCount() override { return 0; }
    int GetBufferViewCount(TEditBuffer*) override { return 0; }
    bool GetViewsShareWindow() override { return false; }
    void SourceModified() override;
    void SourceUnmodified() override;
    void SourceActivated() override;
    void FormActivated() override;
    bool SaveModule(bool changeName, bool forceSave) override { return Save(changeName, forceSave); }
    bool SaveAndClose() override;
    bool GetCanSwapViews() override;
    void SwapSourceFormView() override;
    bool CanSwapIntfImpl(TEditBuffer* buffer) override;
    void SwapIntfImplView(TEditBuffer* buffer) override;
    std::string GetFieldType(std::string_view name) override;
    void CompleteClass(int line) override;

    void SourceValidated() override;
    void CleanupFiles();

    // For the document
    virtual void NotifyBeforeSave();
    void NotifyAfterSave();
    void NotifyModified();
    void NotifyRenamed(std::string_view newName);
    void NotifyBeforeRename(std::string_view oldName, std::string_view newName);
    void NotifyAfterRename(std::string_view oldName, std::string_view newName);
    /// Also lets go of all notifiers and handlers.
    void NotifyDestruction();
    bool AllowSave();
    /// Tells the form notifiers that the module's form is about to be written.
    void NotifyFormSaving();
    bool CheckOverwrite();
    TStrings GetOverwriteFiles(std::string_view fileName);
    /// From now on it stands for no document.
    void Detach();

protected:
    template <class I>
    std::vector<Ref<I>> Notifiers() const {
        std::vector<Ref<I>> found;
        for (const auto& notifier : FNotifiers)
            if (auto typed = Supports<I>(notifier))
                found.push_back(std::move(typed));
        return found;
    }

private:
    struct THandler {
        Ref<IInterface> Object;
        bool OnNotifyList = false;
    };

    std::vector<Ref<IInterface>> AllHandlers() const;
    std::vector<Ref<IOTANotifier>> Listeners() const;
    void SetOnNotifyList(const Ref<IInterface>& handler, bool on);
    void DropListeners();

    TDocModule* FModule;
    TNotifierList<IOTANotifier> FNotifiers;
    /// Guards FModule, FModuleHandlers and FInQI against queries from other threads.
    mutable std::recursive_mutex FQueryLock;
    std::vector<THandler> FModuleHandlers;
    bool FInQI = false;
};

}  // namespace tavrin
