#pragma once

#include <string>
#include <string_view>

#include "base/FlagSet.h"
#include "plugin-api/DebugProcess.h"
#include "plugin-api/Notifier.h"

/// The walk over the value of one expression of a stopped thread: its data members, methods and properties, each of
/// which can be walked further. Main thread only.
inline namespace dravel {

enum class TExpressionInspectorMemberType { DataMembers, Methods, Properties };

enum class TExpressionInspectorStatusFlag { CanModify, HasRange, RangeLimited, Invalid, Blank };
using TExpressionInspectorStatusFlags = TFlagSet<TExpressionInspectorStatusFlag>;

enum class TExpressionInspectorDisplayFlag {
    ShowInherited,
    FullyQualifiedNames,
    SortByName,
    Reserved3,
    Reserved4,
    Reserved5,
};
using TExpressionInspectorDisplayFlags = TFlagSet<TExpressionInspectorDisplayFlag>;

enum class TExpressionInspectorMemberFlag {
    /// It has members of its own, which SubInspectMember walks.
    Inspectable,
    /// Its own inspector has members to show.
    Expandable,
    Modifiable,
    /// Its value is read only when asked for, as a property read through a getter.
    OnDemand,
};
using TExpressionInspectorMemberFlags = TFlagSet<TExpressionInspectorMemberFlag>;

struct IOTAExpressionInspector;

/// Hears when a deferred inspection or refresh of an inspector is over.
struct IOTAInspectorNotifier : virtual IOTANotifier {
    virtual void InspectComplete(const Ref<IOTAExpressionInspector>& inspector) = 0;
    virtual void RefreshComplete(const Ref<IOTAExpressionInspector>& inspector) = 0;
    virtual void SubInspectComplete(const Ref<IOTAExpressionInspector>&) {}
};

/// An inspector without a value (its thread ended, or it could not be made) answers from nothing: no members, empty
/// texts, and Refresh fails.
struct IOTAExpressionInspector : virtual IInterface {
    virtual int AddNotifier(Ref<IOTAInspectorNotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    /// The expression as the user gave it; the full one when that is empty.
    virtual std::string GetTitleLine() = 0;
    virtual TExpressionInspectorStatusFlags GetStatusFlags() = 0;
    virtual TExpressionInspectorDisplayFlags GetDisplayFlags() = 0;
    virtual void SetDisplayFlags(TExpressionInspectorDisplayFlags flags) = 0;
    virtual int GetCurrentRange() = 0;
    virtual int SetCurrentRange(int range) = 0;

    virtual int GetMemberCount(TExpressionInspectorMemberType type) = 0;
    virtual std::string GetMemberName(TExpressionInspectorMemberType type, int index) = 0;
    /// The visualizer's replacement, when visualizers are on and one has it.
    virtual std::string GetMemberValue(TExpressionInspectorMemberType type, int index) = 0;
    virtual TExpressionInspectorMemberFlags GetMemberFlags(TExpressionInspectorMemberType type, int index) = 0;
    virtual std::string GetMemberType(TExpressionInspectorMemberType type, int index) = 0;
    virtual TOTAAddress GetMemberAddress(TExpressionInspectorMemberType type, int index) = 0;
    virtual bool GetMemberError(TExpressionInspectorMemberType type, int index) = 0;
    /// Empty for a member that cannot be walked further.
    virtual std::string GetMemberFullExpression(TExpressionInspectorMemberType type, int index) = 0;
    virtual bool ChangeMemberValue(TExpressionInspectorMemberType type, int index, std::string_view value) = 0;
    /// The member's own inspector, or none; result tells how fetching the member went.
    virtual Ref<IOTAExpressionInspector> SubInspectMember(TExpressionInspectorMemberType type, int index,
                                                          TOTAEvaluateResult& result) = 0;

    virtual bool GetCanExpand() = 0;
    virtual bool GetExpanded() = 0;
    virtual void SetExpanded(bool expanded) = 0;
    virtual std::string GetErrorMessage() = 0;
    /// The call-stack frame of an inspector of local variables; -1 for an expression.
    virtual int GetFrameNumber() = 0;
    virtual TOTAEvaluateResult SetFrameNumber(int frame) = 0;
    virtual Ref<IOTAThread> GetThread() = 0;
    /// Reads the value again after the program ran. Error means the inspector is of no further use.
    virtual TOTAEvaluateResult Refresh(bool refreshAllSubInspectors) = 0;
    virtual TOTAAddress GetAddress() = 0;
    virtual std::string GetTypeName() = 0;
    virtual std::string GetValue() = 0;
    virtual std::string GetFullExpression() = 0;
    virtual bool GetUseVisualizer() = 0;
    virtual void SetUseVisualizer(bool use) = 0;
};

}  // namespace dravel
