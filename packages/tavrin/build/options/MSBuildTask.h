#pragma once

#include <functional>

#include "tavrin/build/options/OptionManager.h"

namespace tavrin {

/// A task that is described by an XML file; data/options/README.md has the format.
class TMSBuildTask : public TCustomTask {
public:
    /// The file's name in data/options, or a full path. It also names the task until the file has been read.
    explicit TMSBuildTask(std::string_view resourceName);

    void Initialize() override;

private:
    std::string FResourceName;
};

using TProjectOptionClass = std::function<Ref<TProjectOption>(TOptionInfo info)>;

/// Has the tasks that are read from now on make that option of another class. Throws EListError the second time.
void RegisterOptionClass(TProjectOptionClass optionClass, std::string_view optionName);

}  // namespace tavrin
