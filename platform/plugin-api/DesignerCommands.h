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

/// A selection that the Scale command acts on.
struct IOTAScaleable : virtual IInterface {
    /// In percent, from 25 to 400.
    virtual void Scale(int factor) = 0;
};

/// The controls of one parent in their tab order, which the Tab Order command rearranges.
struct IOTATabOrderable : virtual IInterface {
    virtual int GetTabOrderCount() = 0;
    /// The control's name and its class name, and the object that stands for it in SetTabOrder.
    virtual void GetTabOrderItem(int index, std::string& name, std::string& typeName, Ref<TObject>& object) = 0;
    /// Called for every place of the new order, from the first to the last.
    virtual void SetTabOrder(const Ref<TObject>& object, int index) = 0;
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

    /// The Align, Size, Scale and Tab Order dialogs, applied to what is given; nothing for none.
    virtual void EditAlign(const Ref<IOTAAlignable>& alignable) = 0;
    virtual void EditSize(const Ref<IOTAAlignable>& alignable) = 0;
    virtual void EditScale(const Ref<IOTAScaleable>& scaleable) = 0;
    virtual void EditTabOrder(const Ref<IOTATabOrderable>& tabOrderable) = 0;
};

}  // namespace dravel
