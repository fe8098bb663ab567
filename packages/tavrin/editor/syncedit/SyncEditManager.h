#pragma once

#include <QPointer>
#include <unordered_map>

#include "base/NotifierList.h"
#include "plugin-api/SyncEdit.h"
#include "tavrin/editor/syncedit/SyncEditService.h"

namespace tavrin {

class TEditBuffer;
class TSyncEditPainter;
class TTokenHintWindow;

/// The sync edit service: the mode and points of the one sync run, its listeners, and the sync object of every
/// buffer. Plug-ins reach it by querying the services object for ISyncEditServices.
class TSyncEditManager : public ISyncEditServices {
public:
    TSyncEditManager();
    ~TSyncEditManager() override;

    void SyncEditBlock(const Ref<IOTAEditView>& view, const Ref<IOTASyncEditPoints>& points) override;
    int AddNotifier(const Ref<IOTASyncEditNotifier>& notifier) override { return FNotifiers.Add(notifier); }
    void RemoveNotifier(int index) override { FNotifiers.Remove(index); }
    TOTASyncMode GetMode() override { return FMode; }
    void ShowHint(std::string_view hint, const Ref<IOTAEditView>& view) override;
    void HideHint() override;
    void SetMode(TOTASyncMode mode) override { FMode = mode; }
    void CancelSyncEdit() override;
    void SendSyncEvent(TOTASyncEditPointEventType event) override;
    void SendPointEvent(const Ref<IOTASyncEditPoint>& point, TOTASyncEditPointEventType event) override;
    Ref<IOTASyncEditPoints> GetPoints() override { return FPoints; }
    void SetPoints(const Ref<IOTASyncEditPoints>& points) override { FPoints = points; }

    void RegisterMarkWithBuffer(const TEditBuffer& buffer, TSyncEditPainter& painter) { FMarks[&buffer] = &painter; }
    void UnRegisterMark(const TSyncEditPainter& painter);
    TSyncEditPainter* GetMark(const TEditBuffer* buffer) const;

    /// The next hint is the first of a programmatic start, and tells how to move on.
    bool FFirstHint = false;

    /// The window of the points' hints, made on first need.
    TTokenHintWindow& TokenWindow();

private:
    TNotifierList<IOTASyncEditNotifier> FNotifiers;
    QPointer<TTokenHintWindow> FTokenWindow;
    Ref<IOTASyncEditPoints> FPoints;
    std::unordered_map<const TEditBuffer*, TSyncEditPainter*> FMarks;
    TOTASyncMode FMode = TOTASyncMode::None;
};

}  // namespace tavrin
