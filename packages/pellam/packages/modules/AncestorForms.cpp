#include "pellam/packages/modules/AncestorForms.h"

#include <algorithm>
#include <optional>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"
#include "pellam/personality/registration/UnitSearch.h"
#include "plugin-api/Modules.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/ReadAhead.h"

namespace pellam {
namespace {

/// Whether the form file may place an inline object, read a piece at a time, so that a form of many megabytes is
/// never held whole only to find that it places none: in binary, a byte of an inline object's filer flags; as text,
/// a line that begins with `inline`.
bool FormFileMayPlaceInline(const std::string& formFile) {
    constexpr size_t PieceSize = size_t{1} << 20;
    TFileStream file(formFile);
    std::string piece(PieceSize, '\0'), lines;
    std::optional<bool> binary;
    for (;;) {
        const std::string_view read(piece.data(), file.Read(piece.data(), piece.size()));
        if (!binary)
            binary = TestStreamFormat(read.substr(0, 64)) == TStreamOriginalFormat::Binary;
        if (*binary) {
            if (BinaryMayPlaceInline(read))
                return true;
        } else {
            // The line that the piece ends in is looked at with the next piece.
            lines.append(read);
            const size_t whole = read.empty() ? lines.size() : lines.rfind('\n') + 1;
            if (FormTextPlacesInline(std::string_view(lines).substr(0, whole)))
                return true;
            lines.erase(0, whole);
        }
        if (read.empty())
            return false;
    }
}

/// The classes of the frames that the form file places. A large form read ahead with its unit was named on the
/// reading thread, behind the progress of its opening; a smaller one that may place some is read here.
TStrings FramesOfForm(const std::string& formFile) {
    if (auto named = ReadAheadFormFrames(formFile, FileAge(formFile)))
        return std::move(*named);
    if (!FormFileMayPlaceInline(formFile))
        return {};
    return InlineClassNames(FormStreamToBinary(ReadFile(formFile)));
}

}  // namespace

std::string FormFileStart(const std::string& fileName) {
    if (!FileExists(fileName))
        return {};
    try {
        TFileStream file(fileName);
        return file.ReadBytes(std::min<int64_t>(file.Size(), 4096));
    } catch (const Exception&) {
        return {};  // reading the form says why
    }
}

std::string WithoutClassPrefix(std::string_view className) {
    if (className.size() > 1 && (className[0] == 'T' || className[0] == 't'))
        className.remove_prefix(1);
    return std::string(className);
}

TStoredRoot StoredRoot(const std::string& fileName) {
    const std::string stream = FormFileStart(fileName);
    switch (TestStreamFormat(std::string_view(stream).substr(0, 64))) {
        case TStreamOriginalFormat::Binary: {
            // The filer flags, when written, come before the class; the lowest says "inherited".
            const std::string_view binary = BinaryWithoutHeader(stream);
            constexpr unsigned char FilerFlagsMark = 0xF0, InheritedFlag = 0x01;
            const bool flagged = binary.size() > 4 && (static_cast<unsigned char>(binary[4]) & 0xF0) == FilerFlagsMark;
            return {FormClassName(stream), flagged && (static_cast<unsigned char>(binary[4]) & InheritedFlag) != 0};
        }
        case TStreamOriginalFormat::Text:
        case TStreamOriginalFormat::Utf8Text:
            try {
                const auto header = forms::ReadFormHeader(stream);
                return {header.ClassName, header.Kind == forms::TFormObjectKind::Inherited};
            } catch (const EFormError&) {
                return {};  // reading the form says why
            }
        default: return {};
    }
}

TDocModule* TAncestorForms::FindAncestor(std::string_view ancestorClassName, const std::string& formFile) const {
    const std::string ancestorForm = WithoutClassPrefix(ancestorClassName);
    if (const auto project = Supports<IProject>(ActiveProjectModule()))
        if (const auto opened = project->OpenModule(ancestorForm, TUsesNameType::Form, false))
            if (TDocModule* module = FindDocModule(opened->GetFileName()))
                return module;
    if (TDocModule* module = FindFormModule(ancestorForm))
        return module;
    if (FUnitFile.empty() || !StoredRoot(formFile).Inherited)
        return nullptr;
    return OpenUsedFormUnit(ancestorClassName);
}

TDocModule* TAncestorForms::OpenUsedFormUnit(std::string_view className) const {
    if (!FUsedUnits || FUnitFile.empty())
        return nullptr;
    const TStrings units = FUsedUnits();
    // The form's unit comes after the library's units in most uses clauses.
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        const std::string found = FindModuleSource(*unit, FUnitFile);
        if (found.empty() || SameFileName(found, FUnitFile))
            continue;
        if (!SameText(StoredRoot(ChangeFileExt(found, FormExt)).ClassName, className))
            continue;
        if (TDocModule* opened = OpenProjectFile(found, false))
            return FindDocModule(opened->GetFileName());
    }
    return nullptr;
}

void TAncestorForms::OpenFrames(const std::string& formFile) const {
    // A frame is read from the frame as it is open, or from the project's: one of neither is opened from the used
    // units first, as an ancestor is.
    if (!FileExists(formFile))
        return;
    TStrings frames;
    try {
        frames = FramesOfForm(formFile);
    } catch (const Exception&) {
        return;  // reading the form says why
    }
    const auto project = Supports<IProject>(ActiveProjectModule());
    for (const std::string& frame : frames) {
        const std::string name = WithoutClassPrefix(frame);
        if (FindFormModule(name) || (project && project->FindUsesEntry(name, TUsesNameType::Form)))
            continue;
        OpenUsedFormUnit(frame);
    }
}

}  // namespace pellam
