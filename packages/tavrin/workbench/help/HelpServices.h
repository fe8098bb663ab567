#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Event.h"
#include "base/Threads.h"
#include "plugin-api/HelpServices.h"
#include "tavrin/workbench/help/HelpIndex.h"

/// Help over fpc's reference: a keyword is looked up in the reference's index and its page shown in the help
/// viewer; of several the user picks one through the help selector. The Help buttons and F1 on a window open the
/// section of fpc's guides on the window's subject, or the reference's contents where none covers it.
namespace tavrin {

class THelpViewer;

inline constexpr char NoHelpFound[] = "No Help Found.";

/// The help services of the IDE, offered as `Service<THelpServices>()` from InitHelpServices to DoneHelpServices,
/// and not at all when fpc's reference is not installed.
class THelpServices : public IOTAHelpServices {
public:
    /// The index of the reference in the folder is read, or found from the cache file, off the main thread when help is
    /// first asked for: the few megabytes it holds are not kept by an IDE whose user never asks.
    THelpServices(std::string docsFolder, std::string cacheFile);
    ~THelpServices() override;

    void ShowContextHelp(int context) override;
    /// False until the index is read, which asking begins. Keywords asked about meanwhile, and not followed by a
    /// request for one, are taken as the caller's search for help: once the index is read, the first of them that it
    /// knows is shown, and none when it knows none.
    bool UnderstandsKeyword(std::string_view keyword) override;
    /// Before the index is read, the latest keyword asked waits for it, after those tried just before it.
    void ShowKeywordHelp(std::string_view keyword) override;
    Ref<IOTAHelpTrait> GetFileHelpTrait(std::string_view) override { return nullptr; }

    /// The page in the viewer, or the contents for an empty one, which shows at once, before the index is read.
    void ShowPage(std::string_view page);
    /// Begins reading the index, unless it is read or being read.
    void ReadIndex();
    bool IndexReady() const { return FIndex.has_value(); }
    /// Whether the index is read or being read.
    bool IndexAskedFor() const { return FIndex || FReader; }
    const THelpIndex* Index() const { return FIndex ? &*FIndex : nullptr; }
    THelpViewer* Viewer() const { return FViewer.get(); }

    /// Sent on the main thread once the index is read.
    TEvent<> IndexRead;

private:
    void Indexed(THelpIndex index, std::vector<std::string> keywords);
    /// At the end of the turn in which keywords were tried before the index was there.
    void TriedWithoutAsking();
    THelpViewer& MakeViewer();
    void SetKeywords();

    std::string FFolder, FCacheFile;
    std::optional<THelpIndex> FIndex;
    /// The titles of the index's topics, sorted, each once: what the viewer's search box offers.
    std::vector<std::string> FKeywords;
    /// What was asked before the index was there: the keywords tried, then the one asked for.
    TStrings FPending;
    /// The keywords asked about before the index was there, in what the main thread does now.
    TStrings FTried;
    /// Those of an earlier turn that asked for none of them: the first that the index knows is to be shown.
    TStrings FUnanswered;
    std::unique_ptr<THelpViewer> FViewer;
    std::unique_ptr<TWorkerThread> FReader;
};

void InitHelpServices();
void DoneHelpServices();

}  // namespace tavrin
