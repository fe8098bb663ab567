#pragma once

#include <string>
#include <string_view>

#include "base/FlagSet.h"
#include "plugin-api/Notifier.h"

inline namespace dravel {

struct IOTACreateOrderable;

enum class TOTAAffect { Nothing, Top, Left, Bottom, Right, HCenter, VCenter, HSpace, VSpace, HWinCenter, VWinCenter };
enum class TOTASizeAffect { Nothing, HGrow, HShrink, HAbsolute, VGrow, VShrink, VAbsolute };

enum class TOTAAffectFlag { Enabled, Checked };
using TOTAAffectState = TFlagSet<TOTAAffectFlag>;

/// A selection that the Align and Size commands act on.
struct IOTAAlignable : virtual IInterface {
    virtual void Align(TOTAAffect affect) = 0;
    /// The value counts for the absolute sizes only.
    virtual void Size(TOTASizeAffect affect, int value) = 0;
};

struct IOTAAlignableState : virtual IInterface {
    virtual TOTAAffectState GetAlignAffectState(TOTAAffect affect) = 0;
    virtual TOTAAffectState GetSizeAffectState(TOTASizeAffect affect) = 0;
};

/// Takes the designer commands of the main menu for the view that is in front.
struct IOTADesignerCommandNotifier : virtual IOTANotifier {
    virtual bool GetActive() = 0;
    virtual std::string GetActiveDesignerType() = 0;
    /// Empty when there is nothing to align.
    virtual Ref<IOTAAlignable> GetAlignable() = 0;

    virtual void DesignerCommand(std::string_view command) = 0;
    virtual bool IsCommandChecked(std::string_view command) = 0;
    virtual bool IsCommandEnabled(std::string_view command) = 0;
    virtual bool IsCommandVisible(std::string_view command) = 0;
};

struct IOTADesignerCommandServices : virtual IInterface {
    /// An empty one leaves none active.
    virtual void ActivateDesignerCommands(Ref<IOTADesignerCommandNotifier> commands) = 0;
    virtual Ref<IOTADesignerCommandNotifier> GetActiveDesignerCommands() = 0;
    /// Lets the user reorder what the orderable creates; nothing for none.
    virtual void EditCreationOrder(const Ref<IOTACreateOrderable>& orderable) = 0;

    // TODO(designer): EditAlign, EditSize, EditScale and EditTabOrder, with their dialogs.
};

}  // namespace dravel
