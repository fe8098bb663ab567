#pragma once

#include <string>
#include <string_view>

#include "quenmar/NwPageFrame.h"

/// Binds a page options frame to the producer and template registries and to the IDE's module names: it lists what
/// the frame offers, extracts the chosen template's text, and keeps the frame's options while a dialog may cancel.
namespace quenmar {

class TNewPageHelper {
public:
    TNewPageHelper(TNewPageFrame& frame, std::string personality);

    /// One entry per registered producer, in registration order.
    static TListItems ListProducers();
    void ListTemplates(TListItems& items, int& defaultIndex) const;
    void ListEngines(TListItems& items, int& defaultIndex) const;
    bool ExtractTemplate();
    /// The class name that the module services give a new module of "<className>Page".
    std::string PageNameOfClassName(std::string_view className) const;

    void SaveOptions();
    void RestoreOptions();

    bool GetTemplate() { return ExtractTemplate(); }
    bool HaveTemplate() const { return FHaveTemplate; }
    const std::string& TemplateText() const { return FText; }

private:
    struct TSavedOptions {
        const TModulePageProducerInfo* Producer = nullptr;
        const TAbstractProducerTemplate* Template = nullptr;
        int Access = 0;
        std::string PageName, Title, ScriptEngine;
        bool PageNameEdited = false, TitleEdited = false, NewTemplateFile = false;
        bool HaveTemplate = false;
        std::string Text;
    };

    TNewPageFrame& FFrame;
    std::string FPersonality;
    std::string FText;
    bool FHaveTemplate = false;
    TSavedOptions FSaved;
};

/// Marks the engines of a list; the "(none)" entry has no object.
extern const char EngineMarker;

}  // namespace quenmar
