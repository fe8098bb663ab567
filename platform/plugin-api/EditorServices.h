#pragma once

#include <functional>
#include <vector>

#include "plugin-api/EditHandler.h"
#include "plugin-api/EditView.h"
#include "plugin-api/Highlighters.h"

inline namespace tessel {
class TCustomIniFile;
class TImageList;
}  // namespace tessel

/// How a plug-in reaches the code editor.
inline namespace dravel {

struct IDesignComponent;
struct IDesigner;
struct IOTAFormEditor;
struct INTACustomEditorSubView;
struct IOTAKeyboardServices;
struct IOTAModule;

/// A named preset of editor options and key mapping.
struct IOTASpeedSetting : virtual IOTANotifier {
    virtual std::string GetName() = 0;
    virtual std::string GetDisplayName() = 0;
    virtual void ExecuteSetting(IOTAEditOptions& options) = 0;
};

/// The options for one type of file. A change takes effect, and is saved, at once or at the last EndUpdate.
struct IOTAEditOptions : virtual IOTABufferOptions {
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    virtual int GetOptionsIndex() = 0;
    virtual std::string GetOptionsIDString() = 0;
    virtual std::string GetOptionsName() = 0;
    virtual void SetOptionsName(std::string_view name) = 0;
    virtual std::string GetExtensions() = 0;
    virtual void SetExtensions(std::string_view extensions) = 0;
    virtual int GetBlockIndent() = 0;
    virtual void SetBlockIndent(int indent) = 0;
    virtual Ref<IOTAHighlighter> GetSyntaxHighlighter() = 0;
    virtual void SetSyntaxHighlighter(const Ref<IOTAHighlighter>& highlighter) = 0;

    // The same for all types of file

    virtual std::string GetFontName() = 0;
    /// A font that is not of fixed pitch is ignored.
    virtual void SetFontName(std::string_view name) = 0;
    virtual int GetFontSize() = 0;
    virtual void SetFontSize(int size) = 0;
    virtual bool GetForceCutCopyEnabled() = 0;
    virtual void SetForceCutCopyEnabled(bool on) = 0;
    virtual bool GetUseBriefCursorShapes() = 0;
    virtual void SetUseBriefCursorShapes(bool on) = 0;
    virtual bool GetUseBriefRegularExpressions() = 0;
    virtual void SetUseBriefRegularExpressions(bool on) = 0;

    virtual int AddSpeedSetting(Ref<IOTASpeedSetting> setting) = 0;
    virtual void RemoveSpeedSetting(int index) = 0;
    virtual std::vector<Ref<IOTASpeedSetting>> GetSpeedSettings() = 0;
    /// Throws when none has the name.
    virtual void SetSpeedSetting(std::string_view name) = 0;
};

struct INTAEditServicesNotifier : virtual IOTANotifier {
    virtual void WindowShow(INTAEditWindow&, bool /*show*/, bool /*loadedFromDesktop*/) {}
    virtual void WindowNotification(INTAEditWindow&, TOperation) {}
    /// Answering true keeps the command from the editor.
    virtual bool WindowCommand(INTAEditWindow&, int /*command*/, int /*parameter*/) { return false; }
    virtual void EditorViewActivated(INTAEditWindow&, IOTAEditView&) {}
    virtual void EditorViewModified(INTAEditWindow&, IOTAEditView&) {}
    virtual void DockFormVisibleChanged(INTAEditWindow&, TDockableForm&) {}
    virtual void DockFormUpdated(INTAEditWindow&, TDockableForm&) {}
    virtual void DockFormRefresh(INTAEditWindow&, TDockableForm&) {}
};

/// Look-ups that find nothing answer nothing.
struct IOTAEditorServices : virtual IInterface {
    virtual std::vector<Ref<IOTAEditBuffer>> GetEditBuffers() = 0;
    virtual Ref<IOTAEditBuffer> GetTopBuffer() = 0;
    virtual Ref<IOTAEditView> GetTopView() = 0;
    virtual Ref<IOTAKeyboardServices> GetKeyboardServices() = 0;
    virtual int AddNotifier(Ref<INTAEditServicesNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    /// Of the type of file that was used last.
    virtual Ref<IOTAEditOptions> GetEditOptions() = 0;
    virtual Ref<IOTAEditOptions> GetEditOptions(std::string_view idString) = 0;
    virtual Ref<IOTAEditOptions> GetEditOptionsForFile(std::string_view fileName) = 0;
    std::string GetEditOptionsIDString(std::string_view fileName) {
        return GetEditOptionsForFile(fileName)->GetOptionsIDString();
    }
    virtual int GetEditOptionsCount() = 0;
    virtual Ref<IOTAEditOptions> GetEditOptionsIndex(int index) = 0;
    /// Answers the type that exists already, if there is one.
    virtual Ref<IOTAEditOptions> AddEditOptions(std::string_view idString) = 0;
    /// Throws when there is none.
    virtual void DeleteEditOptions(std::string_view idString) = 0;
};

struct INTAEditorServices : virtual IInterface {
    virtual int GetEditWindowCount() = 0;
    virtual Ref<INTAEditWindow> GetEditWindow(int index) = 0;
    Ref<INTAEditWindow> GetTopEditWindow() { return GetEditWindow(0); }
};

/// A page of a plug-in's own in an editor window. Override what is of interest.
struct INTACustomEditorView : virtual IInterface {
    virtual std::string GetViewIdentifier() = 0;
    virtual std::string GetCaption() = 0;
    virtual std::string GetEditorWindowCaption() { return GetCaption(); }
    virtual std::string GetTabHintText() { return {}; }
    virtual int GetImageIndex() { return -1; }
    /// What the page shows. It belongs to the page from then on.
    virtual QWidget* CreateFrame() = 0;
    virtual bool GetCanCloneView() { return false; }
    virtual Ref<INTACustomEditorView> CloneEditorView() { return {}; }
    virtual TEditState GetEditState() { return {}; }
    virtual bool EditAction(TEditAction) { return false; }
    virtual void SelectView() {}
    virtual void DeselectView() {}
    /// These two answer whether the page may close.
    virtual bool Close() { return true; }
    virtual bool CloseAllCalled() { return true; }
};

/// A page that comes back with the desktop.
struct INTACustomEditorViewState : virtual IInterface {
    virtual void LoadViewState(const TCustomIniFile& desktop, std::string_view section) = 0;
    virtual void SaveViewState(TCustomIniFile& desktop, std::string_view section) = 0;
};

struct INTACustomEditorViewStatusPanel : virtual IInterface {
    /// The width of each panel.
    virtual std::vector<int> GetStatusPanels() = 0;
    /// The page has come to the front: these are the texts of its panels.
    virtual std::vector<std::string> GetStatusTexts() = 0;
};

struct IOTACustomEditorViewStructure : virtual IInterface {
    virtual Ref<IInterface> GetStructureContext() = 0;
    virtual std::string GetStructureType() = 0;
};

using TRecreateEditorViewFunc = std::function<Ref<INTACustomEditorView>()>;

struct IOTAEditorViewServices : virtual IInterface {
    /// Throws when the identifier is taken.
    virtual void RegisterEditorView(std::string_view viewIdentifier, TRecreateEditorViewFunc recreate) = 0;
    /// Closes its pages.
    virtual void UnRegisterEditorView(std::string_view viewIdentifier) = 0;
    virtual void ShowEditorView(const Ref<INTACustomEditorView>& view) = 0;
    virtual void CloseEditorView(const Ref<INTACustomEditorView>& view) = 0;
    virtual void CloseActiveEditorView() = 0;
    virtual Ref<INTAEditWindow> GetOwningEditWindow(const Ref<INTACustomEditorView>& view) = 0;
    /// Answers the index of the first, in the IDE's list of images. Those of one identifier are added once.
    virtual int AddImages(const TImageList& images, std::string_view ident) = 0;

    virtual int RegisterEditorSubView(Ref<INTACustomEditorSubView> subView) = 0;
    virtual void UnregisterEditorSubView(int handle) = 0;
    virtual Ref<IOTAModule> ContextToModule(const Ref<IInterface>& context) = 0;
    virtual std::string ContextToFilename(const Ref<IInterface>& context) = 0;
    virtual std::string ContextToFormFilename(const Ref<IInterface>& context) = 0;
    /// The first of the context's module files that is a form; its designer, also while the form is dormant; the
    /// form's root component, empty while it is dormant.
    virtual Ref<IOTAFormEditor> ContextToFormEditor(const Ref<IInterface>& context) = 0;
    virtual Ref<IDesigner> ContextToDesigner(const Ref<IInterface>& context) = 0;
    virtual Ref<IDesignComponent> ContextToRootComponent(const Ref<IInterface>& context) = 0;
    /// Brings the context's dormant form back to life; answers whether it was dormant.
    virtual bool ContextResurrect(const Ref<IInterface>& context) = 0;
};

}  // namespace dravel
