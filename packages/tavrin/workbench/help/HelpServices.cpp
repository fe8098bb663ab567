#include "tavrin/workbench/help/HelpServices.h"

#include <algorithm>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/help/HelpContexts.h"
#include "tavrin/workbench/help/HelpViewer.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

THelpServices* Current = nullptr;
TOTAExtensionSlot ExtensionSlot;
Ref<THelpServices> Held;

std::vector<std::string> SortedKeywords(const THelpIndex& index) {
    std::vector<std::string> keywords;
    for (const THelpTopic& topic : index.Topics())
        keywords.push_back(topic.Title);
    std::ranges::sort(keywords);
    keywords.erase(std::ranges::unique(keywords).begin(), keywords.end());
    return keywords;
}

}  // namespace

THelpServices::THelpServices(std::string docsFolder, std::string cacheFile)
    : FFolder(std::move(docsFolder)), FCacheFile(std::move(cacheFile)) {}

THelpServices::~THelpServices() {
    FReader.reset();
}

void THelpServices::ReadIndex() {
    if (FIndex || FReader)
        return;
    const TWeak<THelpServices> self(this);
    FReader = std::make_unique<TWorkerThread>(
        "Help index", [self, folder = FFolder, cacheFile = FCacheFile](TWorkerThread& thread) {
            // The IDE that ends meanwhile does not wait for the whole reference.
            auto index = std::make_shared<THelpIndex>(
                THelpIndex::Cached(folder, cacheFile, [&thread] { return thread.Terminated(); }));
            // Sorting the reference's titles takes tens of milliseconds: here it does not hold the window.
            auto keywords = std::make_shared<std::vector<std::string>>(SortedKeywords(*index));
            Post(self.Get(), [self, index, keywords] {
                if (auto* services = self.Get())
                    services->Indexed(std::move(*index), std::move(*keywords));
            });
        });
}

void THelpServices::Indexed(THelpIndex index, std::vector<std::string> keywords) {
    // The turn that tried them has ended, though its own call to say so may come after this one.
    TriedWithoutAsking();
    FIndex = std::move(index);
    FKeywords = std::move(keywords);
    FReader.reset();
    if (FViewer)
        SetKeywords();
    IndexRead.Send();
    const TStrings pending = std::exchange(FPending, {}), unanswered = std::exchange(FUnanswered, {});
    const auto isKnown = [&](const std::string& keyword) { return UnderstandsKeyword(keyword); };
    if (const auto known = std::ranges::find_if(pending, isKnown); known != pending.end())
        ShowKeywordHelp(*known);
    else if (!pending.empty())
        ShowKeywordHelp(pending.back());
    else if (const auto tried = std::ranges::find_if(unanswered, isKnown); tried != unanswered.end())
        ShowKeywordHelp(*tried);
}

void THelpServices::TriedWithoutAsking() {
    // A caller that shows help only for a keyword the reference knows would, with the index there, have shown the
    // first of them that it knows, or nothing: so it is, once the index is read, unless help is asked for again.
    if (!FIndex && !FTried.empty()) {
        FUnanswered = std::move(FTried);
        FPending.clear();
    }
    FTried.clear();
}

void THelpServices::ShowContextHelp(int context) {
    // What was asked before is given up for this; keywords tried just now may still show their page once it is known.
    FPending.clear();
    FUnanswered.clear();
    // The section of fpc's guides on the window's subject; a window that none covers, or a guide that is not
    // installed, opens the reference at its contents.
    const std::string_view section = SectionOfHelpContext(context);
    const bool installed = !section.empty() && FileExists(JoinPath(FFolder, section.substr(0, section.find('#'))));
    ShowPage(installed ? section : std::string_view{});
}

bool THelpServices::UnderstandsKeyword(std::string_view keyword) {
    ReadIndex();
    if (!FIndex) {
        // A caller that tries keywords in turn and then asks for a last one is shown, once the index is read, the
        // first it tried that the reference knows, as it would have been with the index there.
        if (FTried.empty()) {
            const TWeak<THelpServices> self(this);
            Post(this, [self] {
                if (auto* services = self.Get())
                    services->TriedWithoutAsking();
            });
        }
        FTried.emplace_back(keyword);
    }
    return FIndex && !FIndex->Find(keyword).empty();
}

void THelpServices::ShowKeywordHelp(std::string_view keyword) {
    if (!FIndex) {
        // The latest keyword asked is shown once the index is read.
        FPending = std::move(FTried);
        FPending.emplace_back(keyword);
        FUnanswered.clear();
        return ReadIndex();
    }
    const auto topics = FIndex->Find(keyword);
    if (topics.empty())
        return ShowMessage(NoHelpFound);
    int chosen = 0;
    if (topics.size() > 1) {
        TStrings captions;
        for (const THelpTopic* topic : topics)
            captions.push_back(topic->Caption());
        const auto selector = Service<IHelpSelector>();
        chosen = selector ? selector->SelectKeyword(captions) : 0;
        if (chosen < 0 || chosen >= static_cast<int>(topics.size()))
            return;
    }
    ShowPage(topics[static_cast<size_t>(chosen)]->Page);
}

void THelpServices::ShowPage(std::string_view page) {
    // Only the viewer's keywords wait for the index: a page is found without it.
    ReadIndex();
    MakeViewer().Open(page.empty() ? HelpContentsPath(FFolder) : JoinPath(FFolder, page));
}

THelpViewer& THelpServices::MakeViewer() {
    if (!FViewer) {
        FViewer = std::make_unique<THelpViewer>([this](std::string_view keyword) { ShowKeywordHelp(keyword); });
        if (FIndex)
            SetKeywords();
    }
    return *FViewer;
}

void THelpServices::SetKeywords() {
    FViewer->SetKeywords(FKeywords);
}

void InitHelpServices() {
    const std::string folder = InstalledHelpFolder();
    if (folder.empty())
        return;
    Held = New<THelpServices>(folder, JoinPath(CacheDirectory(), "Olvanta/help/index.txt"));
    Current = Held.Get();
    ExtensionSlot.Add(Held);
    Application().HelpRequested.Add(Current, [](int context) { Current->ShowContextHelp(context); });
}

void DoneHelpServices() {
    if (!Current)
        return;
    Application().HelpRequested.Remove(Current);
    ExtensionSlot.Remove();
    Current = nullptr;
    Held = nullptr;
}

}  // namespace tavrin
