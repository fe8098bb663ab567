#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Event.h"
#include "base/Threads.h"
#include "plugin-api/HelpServices.h"
#include "tavrin/workbench/help/HelpIndex.h"

/// Help over fpc's reference: a keyword is looked up in the reference's index and its page shown in the help
/// viewer; of several the user picks one through the help selector. What the Help buttons and F1 on a window ask
/// opens the reference's contents.
namespace tavrin {

class THelpViewer;

inline constexpr char NoHelpFound[] = "No Help Found.";

class THelpServices : public IOTAHelpServices {
public:
    /// Reads the reference in the folder, or finds it from the cache file, off the main thread.
    THelpServices(std::string docsFolder, std::string cacheFile);
    ~THelpServices() override;

    void ShowContextHelp(int context) override;
    /// False until the index is read.
    bool UnderstandsKeyword(std::string_view keyword) override;
    /// Before the index is read, the latest keyword asked waits for it.
    void ShowKeywordHelp(std::string_view keyword) override;
    Ref<IOTAHelpTrait> GetFileHelpTrait(std::string_view) override { return nullptr; }

    /// The page in the viewer, or the contents for an empty one.
    void ShowPage(std::string_view page);
    bool IndexReady() const { return FIndex.has_value(); }
    const THelpIndex* Index() const { return FIndex ? &*FIndex : nullptr; }
    THelpViewer* Viewer() const { return FViewer.get(); }

    /// Sent on the main thread once the index is read.
    TEvent<> IndexRead;

private:
    void Indexed(THelpIndex index);

    std::string FFolder;
    std::optional<THelpIndex> FIndex;
    /// What was asked before the index was there: a keyword, or the contents when empty.
    std::optional<std::string> FPending;
    std::unique_ptr<THelpViewer> FViewer;
    std::unique_ptr<TWorkerThread> FReader;
};

/// The help services of the IDE, or null when fpc's reference is not installed.
THelpServices* IDEHelpServices();

void InitHelpServices();
void DoneHelpServices();

}  // namespace tavrin
