#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"
#include "plugin-api/SyncEdit.h"

/// Live code templates: a piece of code with places to fill in, expanded by its name and Tab or picked from a list.
/// Places of one name are linked: what is typed into one appears in all. While the user fills them in, scripts see
/// them as sync-edit points, one for each name, whose offsets are where its occurrences start. A template may name a
/// script engine, which the language's personality registers, to run the template's script when it is expanded or
/// left.
inline namespace dravel {

struct IOTAEditView;

/// A place as the template file defines it.
struct IOTACodeTemplatePoint : virtual IInterface {
    virtual std::string GetName() = 0;
    virtual std::string GetDefault() = 0;
    virtual std::string GetHint() = 0;
    virtual bool GetEditable() = 0;
};

struct IOTACodeTemplate : virtual IInterface {
    virtual std::string GetName() = 0;
    virtual std::string GetDescription() = 0;
    /// The character that encloses the names of places in the code and in scripts.
    virtual char GetDelimiter() = 0;
    virtual int GetPointCount() = 0;
    virtual Ref<IOTACodeTemplatePoint> GetPoint(int index) = 0;
};

/// Runs the scripts of templates that name its language.
struct IOTACodeTemplateScriptEngine : virtual IInterface {
    virtual std::string GetIDString() = 0;
    virtual std::string GetLanguage() = 0;
    /// `point` is the place that the script belongs to, or nothing. A script may clear `accepted` to refuse a
    /// template at the caret.
    virtual void Execute(const Ref<IOTACodeTemplate>& codeTemplate, const Ref<IOTACodeTemplatePoint>& point,
                         const Ref<IOTASyncEditPoints>& points, std::string_view script, bool& accepted) = 0;
};

struct IOTACodeTemplateServices : virtual IInterface {
    /// Answers an index for Unregister. An engine of a language that is registered already takes its place.
    virtual int RegisterScriptEngine(Ref<IOTACodeTemplateScriptEngine> engine) = 0;
    virtual void UnregisterScriptEngine(int index) = 0;
    virtual std::vector<Ref<IOTACodeTemplateScriptEngine>> GetScriptEngines() = 0;
    /// The names of the templates that fit the view's file, in the order of the list.
    virtual std::vector<std::string> GetTemplateNames(IOTAEditView& view) = 0;
    /// The same templates themselves.
    virtual std::vector<Ref<IOTACodeTemplate>> GetTemplates(IOTAEditView& view) = 0;
    /// Expands the template of that name at the view's caret, in the place of the word before it. Answers whether
    /// there was one.
    virtual bool InsertTemplate(IOTAEditView& view, std::string_view name) = 0;
};

}  // namespace dravel
