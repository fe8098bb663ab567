#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"
#include "plugin-api/DesignerState.h"

inline namespace tessel {
class TCustomIniFile;
}
inline namespace dravel {
struct IOTAEditor;
}

/// A module handler is an object that a personality attaches to a document to give it behaviour. It implements any of
/// these interfaces; the answers built in mean "not my business". Whatever else it implements, the module offers too.
namespace tavrin {

class TDocModule;
class TEditBuffer;
struct ICustomProject;
struct ISource;

struct IInternalModule : virtual IInterface {
    virtual void AddToProject(const Ref<ICustomProject>&) {}
    /// Whether one of the handler's files changed on disk.
    virtual bool CheckFileDate() { return false; }
    virtual bool CanReloadFile() { return true; }
    virtual void ReloadFile() {}
    virtual void RenameFiles(std::string_view /*oldFileName*/, std::string_view /*newFileName*/) {}
    virtual void CompleteClass(int /*line*/) {}
    virtual Ref<IOTAEditor> GetActiveEditor() { return {}; }
    virtual std::string GetModuleTab(TEditBuffer*) { return {}; }
    virtual std::string GetModuleTitle(TEditBuffer*) { return {}; }
};

struct IInternalDesignerModule : virtual IInterface {
    virtual std::string GetFieldType(std::string_view name) = 0;
    virtual TDesignerState GetDesignerState() = 0;
};

struct IInternalSwapSourceFormView : virtual IInterface {
    virtual bool CanSwapViews() = 0;
    /// Answers whether it did.
    virtual bool SwapSourceFormView() = 0;
};

struct ISwapIntfImplViews : virtual IInterface {
    virtual bool CanSwapIntfImpl(TEditBuffer* buffer) = 0;
    /// Answers whether the next handler is to be asked too.
    virtual bool SwapIntfImplView(TEditBuffer* buffer) = 0;
};

struct IModuleHandlerDesktop : virtual IInterface {
    virtual void LoadDesktopData(TCustomIniFile& desktop) = 0;
    virtual void SaveDesktopData(TCustomIniFile& desktop) = 0;
};

// The rest is for handlers of source modules.

struct IInternalModuleInfo : virtual IInterface {
    virtual std::string GetFormName() { return {}; }
    virtual std::string GetFormFileName() { return {}; }
    virtual bool HasForm() { return false; }
    virtual void HideForm() {}
    virtual void MakeFormDormant() {}
    virtual bool HasExternalViewer() { return false; }
    virtual bool ShowExternalViewer() { return false; }

    virtual bool ModuleIs(std::string_view /*fileName*/) { return false; }
    virtual void PreRename(std::string_view /*newFileName*/) {}
    virtual void PostRename(std::string_view /*newFileName*/) {}
    virtual void CancelRename(std::string_view /*newFileName*/) {}

    virtual bool GetIsModuleModified() { return false; }
    virtual std::string GetSaveFilter() { return {}; }
    virtual void SaveFile() {}
    /// Writes the designer's pending changes into the source; false refuses.
    virtual bool Update(bool /*force*/) { return true; }
    virtual void KibbitzUpdate() {}
};

struct IInternalModuleLinks : virtual IInterface {
    /// False keeps an unnamed module open.
    virtual bool CheckLinks() = 0;
};

struct IModuleDependencies : virtual IInterface {
    /// Those that must be closed before this module can be freed.
    virtual std::vector<TDocModule*> GetDependentModules() = 0;
    /// Those that are released together with it.
    virtual std::vector<TDocModule*> GetModuleDependencies() = 0;
};

struct IModuleDefaultEditView : virtual IInterface {
    virtual std::string GetDefaultEditViewName(std::string_view fileName) = 0;
};

/// A handler that keeps files of its module in memory where no editor shows them, as a unit whose form is viewed as
/// text keeps the unit, so that they can be copied for recovery with the module's other unsaved edits.
struct IModuleKeptSources : virtual IInterface {
    /// Each file's full name and text, as they are now.
    virtual std::vector<std::pair<std::string, std::string>> GetKeptSources() = 0;
};

struct IOverrideGetSource : virtual IInterface {
    virtual Ref<ISource> GetSource() = 0;
    virtual Ref<ISource> GetInterfaceSource() = 0;
};

/// Gets the chance to attach a handler to every new document.
class TModuleHandlerGauntletMember {
public:
    virtual ~TModuleHandlerGauntletMember() = default;
    /// An EAbort ends the making of the document; other errors are only reported.
    virtual void AttachHandler(TDocModule& module) = 0;
};

/// The members by ascending priority; equals in the order of adding.
class TModuleHandlerGauntlet {
public:
    /// Answers the member's position.
    int Add(std::unique_ptr<TModuleHandlerGauntletMember> member, int priority);
    /// Hands the member back, or nothing if it is not there.
    std::unique_ptr<TModuleHandlerGauntletMember> Remove(const TModuleHandlerGauntletMember* member);
    void Clear() { FItems.clear(); }
    void RunGauntlet(TDocModule& module);

private:
    struct TGauntletItem {
        int Priority;
        std::unique_ptr<TModuleHandlerGauntletMember> Member;
    };
    std::vector<TGauntletItem> FItems;
};

extern TModuleHandlerGauntlet ModuleHandlerGauntlet;

}  // namespace tavrin
