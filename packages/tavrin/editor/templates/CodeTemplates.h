#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"

/// Live templates as the template files hold them, and their expansion into text with places. No Qt, no editor.
namespace tavrin {

struct ECodeTemplateError : Exception {
    using Exception::Exception;
};

struct TTemplatePoint {
    std::string Name;
    std::string Default;
    std::string Hint;
    bool Editable = true;
};

/// When a script runs: as the template is expanded, or as the user leaves it.
struct TTemplateScript {
    std::string Language;
    std::string Text;
    /// The place that the script works on, as a case statement's labels are inserted at theirs; empty for none.
    std::string Point;
    bool OnEnter = false;
    bool OnLeave = true;
};

struct TCodeTemplate {
    std::string Name;
    std::string Description;
    /// The language that the code is written in, in lower case: "pascal". Empty fits every file.
    std::string Language;
    /// Encloses the names of places in the code; two in a row stand for the character itself.
    char Delimiter = '|';
    /// Whether typing the name and Tab expands it; otherwise only the list offers it.
    bool ExpandsOnTab = true;
    std::vector<TTemplatePoint> Points;
    std::vector<TTemplateScript> Scripts;
    std::string Code;

    const TTemplatePoint* FindPoint(std::string_view name) const;
};

/// Reads one template file. Throws ECodeTemplateError, with the file's name, for XML that is malformed or a
/// template that cannot be expanded; nothing of such a file is taken.
std::vector<TCodeTemplate> ParseCodeTemplates(std::string_view xml, std::string_view fileName);

/// The place named in the code, with where each of its occurrences lies in the expanded text, as byte offsets.
struct TExpandedPoint {
    std::string Name;
    std::vector<std::pair<size_t, size_t>> Ranges;
};

struct TExpansion {
    std::string Text;
    /// In the order in which Tab visits them: the order of the template's points, then the order of the code.
    std::vector<TExpandedPoint> Points;
    /// Where the caret goes on leaving, when the code says so.
    std::optional<size_t> End;
};

/// The name "end" in the code marks where the caret goes on leaving. Every line after the first gets `indent` in
/// front, and line ends become `lineBreak`.
TExpansion ExpandTemplate(const TCodeTemplate& codeTemplate, std::string_view indent, std::string_view lineBreak);

/// The templates of the installation and of the user. A user's template replaces the installation's of the same
/// name and language; the others join them.
class TCodeTemplateLibrary {
public:
    /// Reads every "*.xml" of the folders, in this order. A file that cannot be read is skipped and its error kept.
    void Load(const std::vector<std::string>& folders);
    void Add(TCodeTemplate codeTemplate);

    const std::vector<TCodeTemplate>& Templates() const { return FTemplates; }
    const std::vector<std::string>& Errors() const { return FErrors; }
    /// Without regard to case; one for the language before one for every language.
    const TCodeTemplate* Find(std::string_view name, std::string_view language) const;
    /// Those that fit the language, sorted by name.
    std::vector<const TCodeTemplate*> ForLanguage(std::string_view language) const;

private:
    std::vector<TCodeTemplate> FTemplates;
    std::vector<std::string> FErrors;
};

/// The language of a file's templates, from its extension: "pascal" or empty.
std::string TemplateLanguageOf(std::string_view fileName);

}  // namespace tavrin
