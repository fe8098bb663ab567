#pragma once

#include <string>

#include "plugin-api/CharPos.h"
#include "plugin-api/Notifier.h"

/// Linked editing: every occurrence of a word in a region, or every position of a named point, changes together.
inline namespace dravel {

struct IOTAEditView;

enum class TOTASyncMode : uint8_t { None, Identifiers, Points };

/// With OnSyncEdit: started, accepted (Enter, or Tab past the last point), cancelled.
/// With OnPoint: the caret entered the point, or left it.
enum class TOTASyncEditPointEventType : uint8_t { Started, Accepted, Cancelled };

/// A named place to fill in, at one or more positions that are edited together.
struct IOTASyncEditPoint : virtual IInterface {
    virtual void AddOffset(TOTACharPos offset) = 0;
    virtual void RemoveOffset(int index) = 0;
    virtual int GetCount() = 0;
    virtual bool GetEditable() = 0;
    virtual std::string GetHint() = 0;
    virtual std::string GetName() = 0;
    virtual TOTACharPos GetOffset(int index) = 0;
    virtual std::string GetText() = 0;
    virtual void SetEditable(bool value) = 0;
    virtual void SetHint(std::string_view value) = 0;
    virtual void SetName(std::string_view value) = 0;
    virtual void SetOffset(int index, TOTACharPos value) = 0;
    virtual void SetText(std::string_view value) = 0;
    virtual bool GetMultiLine() = 0;
    virtual void SetMultiLine(bool value) = 0;
};

struct IOTASyncEditPoints : virtual IInterface {
    virtual int AddPoint(const Ref<IOTASyncEditPoint>& point) = 0;
    virtual void RemovePoint(const Ref<IOTASyncEditPoint>& point) = 0;
    /// Null outside 0 .. GetCount() - 1.
    virtual Ref<IOTASyncEditPoint> GetPoints(int index) = 0;
    virtual int GetCount() = 0;
};

struct IOTASyncEditNotifier : virtual IOTANotifier {
    virtual void OnSyncEdit(const Ref<IOTASyncEditPoints>& points, TOTASyncEditPointEventType event) = 0;
    virtual void OnPoint(const Ref<IOTASyncEditPoint>& point, const Ref<IOTASyncEditPoints>& points,
                         TOTASyncEditPointEventType event) = 0;
};

/// Found by querying the services object. One sync run at a time.
struct ISyncEditServices : virtual IInterface {
    /// Starts a run on the view's marked block: with points, over them; without, over its repeated identifiers.
    virtual void SyncEditBlock(const Ref<IOTAEditView>& view, const Ref<IOTASyncEditPoints>& points) = 0;
    virtual int AddNotifier(const Ref<IOTASyncEditNotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    virtual TOTASyncMode GetMode() = 0;
    virtual void ShowHint(std::string_view hint, const Ref<IOTAEditView>& view) = 0;
    virtual void HideHint() = 0;
    virtual void SetMode(TOTASyncMode mode) = 0;
    virtual void CancelSyncEdit() = 0;
    virtual void SendSyncEvent(TOTASyncEditPointEventType event) = 0;
    virtual void SendPointEvent(const Ref<IOTASyncEditPoint>& point, TOTASyncEditPointEventType event) = 0;
    virtual Ref<IOTASyncEditPoints> GetPoints() = 0;
    virtual void SetPoints(const Ref<IOTASyncEditPoints>& points) = 0;
};

/// A personality's say in which words of its files are linked.
struct ISyncEditIdentifierExclusionTrait : virtual IInterface {
    /// Such a word is never linked, as a reserved word.
    virtual bool IsExcluded(std::string_view ident) = 0;
    /// Words that differ in case only are then different; quoted text then knows backslash escapes.
    virtual bool IsCaseSensitive() = 0;
};

}  // namespace dravel
