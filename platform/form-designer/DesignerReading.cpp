/*
 * Puts the questions that arise while a form is read to whoever FormReadQuestions returns, and
 * turns the answers into what the reader expects: go on or stop, or a way to recover an inherited
 * component. ReadingStream has to come before the reading, so that a question can name a form that
 * has no design yet. With nobody to ask, errors are passed over and recovery drops the changes.
 * CheckMissingHandlers runs after the reading, as it walks the finished list of components.
 */
#include "form-designer/FormDesigner.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/forms/FormStreams.h"

namespace designer {

void TDesignerReadQuestions::ReadingStream(std::string_view binary) {
    try {
        FReadName = FormRootName(binary);
    } catch (const EConvertError&) {
        FReadName.clear();  // the reader says what is wrong with the stream
    }
}

// Prefers the open design's name, then the one found in the stream, then the file's. Only the
// file's name heeds withExtension: Unit1.dfm stays whole or becomes Unit1.
std::string TDesignerReadQuestions::FormName(bool withExtension) const {
    if (FDesigner.FDesign)
        return FDesigner.GetName();
    if (!FReadName.empty())
        return FReadName;
    const std::string file = ExtractFileName(FDesigner.FFileName);
    return withExtension ? file : ChangeFileExt(file, "");
}

bool TDesignerReadQuestions::AskReadError(const std::string& message) {
    // True means go on reading; after one IgnoreAll the later errors pass without a question.
    if (FIgnoreAll)
        return true;
    const auto questions = FormReadQuestions();
    if (!questions)
        return true;
    using TAnswer = IFormReadQuestions::TReadErrorAnswer;
    switch (questions->FormReadError(message, FormName(true))) {
        case TAnswer::IgnoreAll: FIgnoreAll = true; return true;
        case TAnswer::Ignore: return true;
        default: return false;
    }
}

design::TDesignLibrary::TRecovery TDesignerReadQuestions::AskRecovery(const std::string& name,
                                                                      const std::vector<std::string>& candidates,
                                                                      std::string& newName) {
    using TRecovery = design::TDesignLibrary::TRecovery;
    const auto questions = FormReadQuestions();
    if (!questions)
        return TRecovery::DropChanges;
    std::string formName = FormName(false);
    // A copy that the question can change: on Renamed it holds the new name, and newName is set in
    // that case alone.
    std::string component = name;
    const std::string& ancestorClass = FDesigner.FAncestorClass;
    // TBaseForm is shown as BaseForm; a name of one letter, or without the leading T, stays as it
    // is.
    const std::string ancestor = ancestorClass.size() > 1 && (ancestorClass[0] == 'T' || ancestorClass[0] == 't')
                                     ? ancestorClass.substr(1)
                                     : ancestorClass;
    switch (questions->FormInheritenceRecovery(formName, ancestor, component, candidates, false)) {
        case IFormReadQuestions::TRecovery::DeleteReference: return TRecovery::DropChanges;
        case IFormReadQuestions::TRecovery::Renamed: newName = component; return TRecovery::Renamed;
        case IFormReadQuestions::TRecovery::CreateNew: return TRecovery::CreateNew;
        default: return TRecovery::Cancel;
    }
}

void TDesignerReadQuestions::CheckMissingHandlers() {
    auto& designer = FDesigner;
    const auto module = designer.FModule.Lock();
    if (!module)
        return;
    for (const auto& component : designer.FComponents)
        for (const auto& property : component->GetProperties()) {
            if (property.Kind != TPropertyKind::Method)
                continue;
            const std::string method = designer.Library().GetProperty(component->Handle(), property.Name);
            if (method.empty() || module->MethodExists(method))
                continue;
            if (!AskReadError(Format("The %s property of %s refers to the method %s, which does not exist",
                                     property.Name, component->GetName(), method)))
                throw EAbort();
            // The file still names the method, so clearing it leaves the form modified.
            // LoadBinaryNow sets its own modified state before this check, or the mark would be
            // lost.
            designer.Library().SetProperty(component->Handle(), property.Name, "");
            designer.FChanges.SetModified(true);
        }
}

}  // namespace designer
