#pragma once

#include <functional>
#include <memory>

#include "tavrin/build/options/OptionManager.h"

namespace tavrin {

/// What a task's file describes, read without making any of the task's objects, so that any thread can read it; the
/// task is made of it on the main thread. A file that cannot be read, or describes no sound task, gives its fault.
class TTaskDescription;
std::shared_ptr<TTaskDescription> ReadTaskDescription(std::string_view fileName);

/// A task that is described by an XML file; data/options/README.md has the format.
class TMSBuildTask : public TCustomTask {
public:
    /// The file's name in data/options, or a full path. It also names the task until the file has been read.
    explicit TMSBuildTask(std::string_view resourceName);

    /// Makes the task of its file's description: the one handed over, or else the file as it is now.
    void Initialize() override;

    /// The full path of its file.
    std::string FileName() const;
    /// Reads its file's description.
    std::function<std::shared_ptr<TTaskReadAhead>()> AheadReader() const override;
    void TakeReadAhead(std::shared_ptr<TTaskReadAhead> description) override;

private:
    std::string FResourceName;
    std::shared_ptr<TTaskDescription> FDescription;
};

using TProjectOptionClass = std::function<Ref<TProjectOption>(TOptionInfo info)>;

/// Has the tasks that are read from now on make that option of another class. Throws EListError the second time.
void RegisterOptionClass(TProjectOptionClass optionClass, std::string_view optionName);

}  // namespace tavrin
