#include "base/WritesAside.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"

namespace tavrin {

bool TModuleSaves::Needed() const {
    return FModule.GetModified() && !OnItsWay();
}

void TModuleSaves::Finish(TSaveTogether& group, std::function<void()> saved, std::function<void()> failed) {
    if (SavesWaitForTheDisk || !group.WaitsForTheDisk()) {
        group.Done();
        saved();
        return;
    }
    FWentAside = true;
    ++FOnTheirWay;
    FModificationsSaved = FModifications;
    // Runs once: from the writer's report, or sooner from Settle.
    auto finish = std::make_shared<std::function<void(std::exception_ptr)>>(
        [self = TWeak(&FModule), at = FModifications, oldName = FSavedFrom, saved = std::move(saved),
         failed = std::move(failed)](std::exception_ptr error) {
            if (!self || error) {
                if (self) {
                    TModuleSaves& saves = self->Saves();
                    --saves.FOnTheirWay;
                    saves.FIsModified = true;
                    failed();
                    UpdateModuleDisplay();
                    if (const auto events = Service<IModuleEvents>())
                        events->EvModuleModified.Send(self.Get(), self->GetFileName());
                }
                if (error)
                    std::rethrow_exception(error);
                return;
            }
            TModuleSaves& saves = self->Saves();
            --saves.FOnTheirWay;
            saved();
            if (saves.FModifications == at)
                saves.FIsModified = false;
            UpdateModuleDisplay();
            if (const auto events = Service<IModuleEvents>())
                events->EvModuleSaved.Send(self.Get(), oldName, self->GetFileName());
        });
    FFinish = finish;
    FSettle = DoneAside(group, [finish](std::exception_ptr error) {
        if (*finish)
            std::exchange(*finish, nullptr)(error);
    });
}

void TModuleSaves::Settle() {
    const auto settle = std::exchange(FSettle, nullptr);
    const auto finish = std::exchange(FFinish, nullptr);
    if (!settle || !finish || !*finish)
        return;
    std::exception_ptr error;
    try {
        settle();
    } catch (...) {
        error = std::current_exception();
    }
    std::exchange(*finish, nullptr)(error);
}

}  // namespace tavrin
