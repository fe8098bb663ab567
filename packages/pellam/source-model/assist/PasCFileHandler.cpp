/*
 * Hands the comments of a Pascal source to a callback for the to-do list, and registers the
 * classes involved. The single registered creator is held in a file-level pointer that
 * RegisterHandler fills and the creator's destructor clears, so registering again after
 * unregistering works.
 */
#include "pellam/source-model/assist/PasCFileHandler.h"

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam {
namespace {

TPasSourceManagerCreator* Creator = nullptr;

}  // namespace

void TPasCFileHandler::ParseItems(const TCommentParseProc& report) {
    Ref<ISource> source = FSource;
    if (!source) {
        if (FFilename.empty() || !FileExists(FFilename))
            return;
        // The file can vanish after the check above, so a failed open also counts as having no
        // comments.
        try {
            source = New<tavrin::TIStreamToISourceAdapter>(FFilename);
        } catch (const tavrin::EFOpenError&) {
            return;
        }
    }
    TPascalToDoScanner scanner;
    scanner.StartScanner(source);
    // With a byte-order mark, a comment at offset 3 is reported at 0.
    const bool utf8 = source->GetReader()->GetText(0, 3) == Preamble(TEncoding::Utf8);
    const int bomLength = utf8 ? 3 : 0;
    while (scanner.NextTokenComment() != tk::EndOfFile) {
        if (scanner.Token() != tk::Comment)
            continue;
        // The system's code page is UTF-8; a file that is not valid as that is read as Ansi.
        std::string text = scanner.GetTokenIdent();
        report(utf8 ? text : DecodeText(text), scanner.GetTokenPos() - bomLength);
    }
}

bool TPasCFileHandler::CanHandleFile(std::string_view fileName) {
    return IndexText(ExtractFileExt(fileName), {".pas", ".spr"}) >= 0;
}

TPasSourceManagerCreator::~TPasSourceManagerCreator() {
    // Destroying some other instance must not clear the pointer to the registered one.
    if (Creator == this)
        Creator = nullptr;
}

bool TPasSourceManagerCreator::CanHandleFile(std::string_view fileName) {
    return IndexText(ExtractFileExt(fileName), {".pas", ".spk", ".spkw", ".spr"}) >= 0;
}

void RegisterHandler() {
    if (Creator)
        return;
    tavrin::RegisterCFileHandler(tavrin::CFileHandlerClassOf<TPasCFileHandler>());
    Creator = new TPasSourceManagerCreator;
    tavrin::RegisterToDoManagerCreator(*Creator);
}

void UnregisterHandler() {
    if (!Creator)
        return;
    tavrin::UnRegisterToDoManagerCreator(*Creator);
    tavrin::UnregisterCFileHandler(tavrin::CFileHandlerClassOf<TPasCFileHandler>());
    // Comes last, since the creator is still needed for unregistering; its destructor resets the
    // pointer.
    delete Creator;
}

}  // namespace pellam
