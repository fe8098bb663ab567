#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/CodeTemplates.h"

inline namespace dravel {
struct IOTAEditView;
}

namespace tavrin {
class TEditView;
}

/// The script engine of Pascal templates. A script is one statement a line:
///   InvokeClassCompletion;   InvokeCodeCompletion;   RemoveTemplate;   ValidateForTemplate;
///   PopulateCase(|expression|);   DeclareVariable(|variable|, TypeName);   DeclareVariable(|variable|, |type|);
/// where |name| is a place of the template, enclosed in the template's delimiter.
namespace pellam {

enum class TScriptStatementKind {
    InvokeClassCompletion,
    InvokeCodeCompletion,
    PopulateCase,
    DeclareVariable,
    RemoveTemplate,
    ValidateForTemplate,
};

struct TScriptStatement {
    TScriptStatementKind Kind;
    /// The places named, in order; empty where a name is missing.
    std::string FirstName, SecondName;
    /// For DeclareVariable without a second place: the type written after the first ",", up to the ")".
    std::string LiteralType;
};

/// The statements that the engine knows, in order; other lines are left out.
std::vector<TScriptStatement> ParseTemplateScript(std::string_view script, char delimiter);

/// Takes the next delimited name off the line: what lies between its first two delimiters, which are removed with
/// all before them. Without a second delimiter the name is empty.
std::string ExtractDelimitedName(std::string& line, char delimiter);

/// The word before a column of a line, blanks before the column skipped.
std::string WordBefore(std::string_view line, size_t index);

/// The text that one occurrence of the target place gets: the labels, each on a line of its own under the first.
std::string CaseLabelsText(const std::vector<std::string>& members, int column);

class TSarvikTemplateEngine : public IOTACodeTemplateScriptEngine {
public:
    std::string GetIDString() override { return "Quorvel.TemplateScriptEngine.Pascal.Default"; }
    std::string GetLanguage() override { return "Sarvik"; }
    void Execute(const Ref<IOTACodeTemplate>& codeTemplate, const Ref<IOTACodeTemplatePoint>& point,
                 const Ref<IOTASyncEditPoints>& points, std::string_view script, bool& accepted) override;

    /// Inserts a label for each member of the expression's enumeration at every occurrence of the target place.
    void GenerateCases(std::string_view expression, IOTASyncEditPoint& expressionPoint, IOTASyncEditPoint& target,
                       IOTAEditView& view);
    /// Declares the variable that the place names, of the type; nothing when the name is no identifier.
    void DeclareVariable(IOTASyncEditPoint& point, std::string_view typeName, IOTASyncEditPoints& points,
                         IOTAEditView& view);
    /// Deletes the text from the first place's start to the last one's end.
    void RemoveTemplate(IOTASyncEditPoints& points, IOTAEditView& view);
    static tavrin::TEditView* OTAEditViewToTEditView(IOTAEditView& view);
};

void RegisterTemplateEngine();
void UnregisterTemplateEngine();

}  // namespace pellam
