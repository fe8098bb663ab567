#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/FileFilter.h"

namespace tavrin {

/// Marks the filters of form files, which are asked before all others.
struct IInternalFormFileFilter : virtual IInterface {};

/// The registered file filters. A filter goes away with the package group that added it.
class TFileFilterManager : public IOTAFileFilterServices {
public:
    TFileFilterManager();

    Ref<IOTAFileFilter> GetDefaultFilter() override { return FDefFilter; }
    void SetDefaultFilter(Ref<IOTAFileFilter> filter) override { FDefFilter = std::move(filter); }
    Ref<IOTAFileFilter> GetFilterHandler(std::string_view fileName, TStream& stored) override;
    int GetFileFilterCount() override { return static_cast<int>(FFilterList.size()); }
    Ref<IOTAFileFilter> GetFileFilter(int index) override;
    int AddFileFilter(Ref<IOTAFileFilter> filter) override;
    void RemoveFileFilter(int index) override;
    std::string GetMessageGroupName() override { return "Filter Errors"; }

private:
    struct TFileFilterEntry {
        int Group;
        Ref<IOTAFileFilter> Filter;
        bool IsForm;
    };

    void RemoveGroup(int group);
    /// Puts the live filters in the order GetFilterHandler asks them.
    void SortAskOrder();

    std::vector<TFileFilterEntry> FFilterList;
    /// Indexes into FFilterList, asked from last to first. A new filter takes the first place of a removed one.
    std::vector<int> FNamesIndices;
    std::vector<int> FBytesIndices;
    /// The live filters in the order they are asked, made again whenever one is added or removed.
    std::vector<Ref<IOTAFileFilter>> FAskOrder;
    Ref<IOTAFileFilter> FDefFilter;
};

/// Offers a manager with the encoding filters as the IDE's IOTAFileFilterServices.
void InitFileFilters();
void DoneFileFilters();

/// The IDE's filter with that identifier, or null.
Ref<IOTAFileFilter> FindFileFilter(std::string_view id);

}  // namespace tavrin
