#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "debug-interface/ProcAddr.h"
#include "drossel/cpu/DisView.h"
#include "plugin-api/DebugProcess.h"
#include "tavrin/editor-core/views/CustomEditView.h"

class QWidget;

namespace tavrin {
struct IEditWindow;
}

namespace drossel {

/// Who asked for the CPU view: the user, or the debugger at a stop without source.
enum class TShowDisassemblyStyle { Explicit, Implicit };

/// The CPU view as a page of an edit window, under the tab "CPU". Its view is made when the page is first shown and
/// keeps a layout from the desktop until then. It follows the current debugger, and closes when the last process
/// ends if the user asked for that.
class TDisassemblyEditView : public tavrin::TCustomEditView {
public:
    explicit TDisassemblyEditView(tavrin::IEditWindow* window, std::optional<TDisViewLayout> layout = {});

    /// The view, made and shown first if need be.
    TDisassemblyView& DisView();
    TDisassemblyView* OwnedDisView() const { return FOwnedDisView; }

    std::string GetCaption() override;
    std::string GetTabText() override { return GetCaption(); }
    std::vector<tavrin::TViewTabName> GetViewTabNames() override { return {{GetCaption(), 0}}; }
    int GetImageIndex() override;
    QWidget* GetViewObject() override { return FOwnedDisView; }
    std::vector<tavrin::TViewStatusPanel> GetStatusPanels() override { return {}; }
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    void SelectView(int code) override;
    void DeselectView() override;
    int GetSavedChildIndex() override { return FChildIndex; }
    void SaveChildIndexAndViewIdentifier(int index, std::string_view) override { FChildIndex = index; }
    TCustomEditView* CloneEditView(tavrin::IEditWindow& window) override;
    void SaveViewState(TCustomIniFile& desktop, std::string_view section) override;
    /// Applies the stored layout to the window's CPU view, or makes one that has it.
    static void LoadViewState(const TCustomIniFile& desktop, std::string_view section, tavrin::IEditWindow* window);

protected:
    void BeforeDestruction() override;

private:
    void ProcessDestroyed();

    std::optional<TDisViewLayout> FDisViewLayout;
    int FChildIndex = 0;
    QPointer<TDisassemblyView> FOwnedDisView;
};

/// The layout under the keys of a CPU page's section of a desktop; a size that is not stored reads as -1.
void WriteDisViewLayout(TCustomIniFile& desktop, std::string_view section, const TDisViewLayout& layout);
TDisViewLayout ReadDisViewLayout(const TCustomIniFile& desktop, std::string_view section);

/// The CPU panes in windows of their own, which the CPU view's start-up offers through
/// `Service<IFloatingCpuPanes>()`. Without it, code shows in the CPU page of an edit window.
struct IFloatingCpuPanes : virtual IInterface {
    /// The pane of a kind in a window of its own: with `topOnly` only when its control has the focus, otherwise
    /// when the window is visible.
    virtual TBaseCPUViewFrame* GetFloatingCPUFrame(bool topOnly, TCPUPaneType pane) = 0;
    /// Shows the code at the address in the disassembly window, behind `form` where one is given.
    virtual void ShowFloatingDisView(const vorn::TProcAddr& addr, QWidget* form) = 0;
};

/// The image of the CPU page's tab; -1 until the start-up adds it.
extern int CpuViewImageIndex;

/// The first CPU page of all edit windows, or null.
TDisassemblyEditView* FindDisassemblyEditView(tavrin::IEditWindow* window = nullptr);

/// Shows the code at the address, or at the execution point for an invalid one, in the disassembly window or the CPU
/// page as the debugger options choose. `form` stays in front. Throws while no process stands still.
void ShowDisassemblyView(const vorn::TProcAddr& addr, QWidget* form, TShowDisassemblyStyle style);
void ShowDisassemblyView(TCpuAddress addr, QWidget* form, TShowDisassemblyStyle style);
/// Always in the CPU page, which is made when there is none.
void ShowIntegratedDisassemblyView(const vorn::TProcAddr& addr, QWidget* form, TShowDisassemblyStyle style);
/// The CPU page's memory dump at the address.
void ShowDumpView(TCpuAddress addr, QWidget* form);
/// The disassembly pane that commands act on; with `topOnly` only one that the user looks at now.
TDisViewFrame* GetDisViewFrame(bool topOnly);
bool DisassemblyViewFocused();
bool DisassemblyViewFocusedAndEnabled();
void FocusTopDisassemblyView();
/// Run to cursor, when the disassembly has the focus.
void DisViewRunToCurrent();
/// While the user looks at the disassembly, a stop keeps it in front, and the editor only moves its execution point
/// to the location. Answers whether that was so.
bool ShowStopInCpuView(const TOTASourceLocation& location);

/// "Cannot view the CPU while a process is running.  Pause your application and try again" unless the current process
/// stands still.
void CheckCanViewCPU();

}  // namespace drossel
