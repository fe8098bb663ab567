#pragma once

#include <memory>
#include <vector>

#include "base/Event.h"
#include "plugin-api/Highlighters.h"
#include "plugin-api/Services.h"

namespace tavrin {

/// The highlighters, each under one of the edit engine's syntax ids. An id string keeps its syntax id for the whole
/// run, so buffers turn plain when a highlighter goes and coloured again when it returns. Id strings ignore case.
class THighlightManager : public IOTAHighlightServices {
public:
    THighlightManager();
    ~THighlightManager() override;

    int GetHighlighterCount() override { return static_cast<int>(FContainerList.size()); }
    Ref<IOTAHighlighter> GetHighlighter(int index) override;
    int AddHighlighter(Ref<IOTAHighlighter> highlighter) override;
    void RemoveHighlighter(int index) override;
    /// For a language whose syntax id is fixed.
    int AddInternalHighlighter(Ref<IOTAHighlighter> highlighter, uint8_t syntaxId);

    /// These two answer an index, or -1.
    int LookupHighlighter(std::string_view idString) const;
    int LookupHighlighter(uint8_t syntaxId) const;
    /// 0, the id without highlighting, when there is none.
    uint8_t GetSyntaxLangFromID(std::string_view idString) const;

    /// The highlighter of the syntax id has come or gone: the buffers of that language are to colour their lines
    /// again.
    TEvent<uint8_t> HighlighterChanged;

private:
    class THighlighterContainer;
    using TContainers = std::vector<std::shared_ptr<THighlighterContainer>>;

    uint8_t NewSyntaxID(std::string_view idString) const;
    void RemoveGroup(int group);

    TContainers FContainerList;
    TContainers FFreeContainerList;
};

/// Offers a manager with the built-in highlighters as `Service<THighlightManager>()`, which is also the plug-ins'
/// highlight services, before the first buffer is made; a second call does nothing. Without it buffers are plain.
void InitHighlightMgr();
void DoneHighlightMgr();
/// The one manager of the run, as plug-ins know it: the highlight service while it is offered, none before or after.
THighlightManager* HighlightManager();

}  // namespace tavrin
