#pragma once

#include "plugin-api/IDEInsight.h"

namespace tavrin {

/// The IDE's search with no categories, notifiers or window: a test says what becomes of the items added.
class TInsightServiceStub : public IOTAIDEInsightService {
public:
    void RemoveItem(const Ref<INTAIDEInsightItem>&) override {}
    int AddNotifier(const Ref<IOTAIDEInsightNotifier>&) override { return -1; }
    void RemoveNotifier(int) override {}
    int CategoryCount() override { return 0; }
    Ref<IOTAIDEInsightCategory> GetCategory(int) override { return {}; }
    Ref<IOTAIDEInsightCategory> GetCategory(std::string_view, bool) override { return {}; }
    void Invoke() override {}
};

}  // namespace tavrin
