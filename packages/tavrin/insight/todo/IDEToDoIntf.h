#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "base/Interfaces.h"
#include "base/Streams.h"
#include "plugin-api/ToDo.h"
#include "tavrin/editor-core/buffer/Source.h"

/// Where the to-do list meets the languages: personalities register scanners for their sources, and the to-do list
/// fills the hooks below when it starts. Until it does, every routine here does nothing and answers nothing.
namespace tavrin {

enum class TToDoSortOrder { tdsAlpha, tdsChecked, tdsKind, tdsPriority, tdsModule, tdsOwner, tdsCategory };
/// The comment forms that a to-do item can live in: none, braces, parenthesis-star, double slash, slash-star.
enum class TCommentType { ctNone, ctBrace, ctParenStar, ctSlash, ctSlashStar };

/// Called for each comment that a scanner finds: its whole text, delimiters included, and its position.
using TCommentParseProc = std::function<void(std::string_view commentText, int offset)>;

/// A scanner of the to-do comments of one kind of source.
struct ICFileHandler : virtual IToDoUpdater {
    virtual TCommentType CommentType() = 0;
};

struct IToDoManager : virtual IInterface {};
struct ISourceToDoManager : virtual IToDoManager {};

/// The base of a to-do scanner for the sources of one file, which a personality derives from.
class TCFileHandler : public virtual ICFileHandler {
public:
    explicit TCFileHandler(std::string_view fileName) : FFilename(fileName) {}

    virtual bool CanHandleFile(std::string_view /*fileName*/) { return false; }
    /// The file's text as the to-do list read it already, for the scan to read in place of the file, which is then
    /// read once.
    void SetSource(Ref<ISource> source) { FSource = std::move(source); }

protected:
    std::string FFilename;
    /// Null unless given: the scan then reads the file itself.
    Ref<ISource> FSource;
};

/// A kind of file handler, as a value: it makes one for a file.
using TCFileHandlerClass = Ref<TCFileHandler> (*)(std::string_view fileName);

template <class T>
TCFileHandlerClass CFileHandlerClassOf() {
    return [](std::string_view fileName) -> Ref<TCFileHandler> { return New<T>(fileName); };
}

/// Makes the to-do managers of the files it claims.
class TToDoManagerCreator : public virtual TObject {
public:
    virtual Ref<IToDoManager> CreateManager(std::string_view /*name*/, bool /*isManaged*/) { return {}; }
    virtual bool CanHandleFile(std::string_view /*fileName*/) { return false; }
};

/// Claims files for the to-do list's own source manager, which reads them as the editor holds them.
class TBaseSourceManagerCreator : public TToDoManagerCreator {
public:
    Ref<IToDoManager> CreateManager(std::string_view name, bool isManaged) override;
};

/// The scanners and managers of to-do comments, which the to-do list offers through `Service<IToDoRegistry>()` once
/// it has started; the functions below go through it, and do nothing before it is there.
struct IToDoRegistry : virtual IInterface {
    virtual void RegisterCFileHandler(TCFileHandlerClass handler) = 0;
    virtual void UnregisterCFileHandler(TCFileHandlerClass handler) = 0;
    /// The handler registered last that takes the file; null when none does.
    virtual TCFileHandlerClass GetCFileHandler(std::string_view fileName) = 0;
    virtual void RegisterToDoManagerCreator(TToDoManagerCreator& creator) = 0;
    virtual void UnRegisterToDoManagerCreator(TToDoManagerCreator& creator) = 0;
    virtual Ref<IToDoManager> CreateSourceToDoManager(std::string_view moduleFileName,
                                                      std::string_view sourceFileName, bool isManaged) = 0;
};

/// What a personality that keeps to-do items of its projects offers through `Service<IProjectToDoManagers>()`.
struct IProjectToDoManagers : virtual IInterface {
    virtual Ref<IToDoManager> CreateProjectToDoManager(std::string_view name) = 0;
};

void RegisterCFileHandler(TCFileHandlerClass handler);
void UnregisterCFileHandler(TCFileHandlerClass handler);
/// Null when no handler takes the file.
TCFileHandlerClass GetCFileHandler(std::string_view fileName);
void RegisterToDoManagerCreator(TToDoManagerCreator& creator);
void UnRegisterToDoManagerCreator(TToDoManagerCreator& creator);
Ref<IToDoManager> CreateSourceToDoManager(std::string_view moduleFileName, std::string_view sourceFileName,
                                          bool isManaged);
/// Null while no personality offers IProjectToDoManagers.
Ref<IToDoManager> CreateProjectToDoManager(std::string_view name);

/// The body of one to-do comment: "TODO 1 -oOwner -cCategory : text", or "DONE ..." when done. Priority 0, an empty
/// owner and an empty category are left out.
std::string FormatItem(std::string_view text, std::string_view owner, std::string_view category, int priority,
                       bool done);

struct EFOpenError : EStreamError {
    using EStreamError::EStreamError;
};
struct ENotImplemented : Exception {
    using Exception::Exception;
};

/// A file as a source that can only be read, as the build layer opens it: an open file as the editor holds it, after a
/// UTF-8 byte-order mark, and any other as it lies on the disk.
class TIStreamToISourceAdapter : public ISource, public IReader {
public:
    /// Throws EFOpenError when there is no such file.
    explicit TIStreamToISourceAdapter(std::string_view fileName);
    /// The file's bytes as they were read already.
    TIStreamToISourceAdapter(std::string_view fileName, std::string bytes);

    std::string GetFileName() override { return FFileName; }
    Ref<IReader> GetReader() override { return this; }
    std::string GetText(int position, int count) override;

    Ref<IWriter> GetWriter() override;
    Ref<IWriter> GetUndoableWriter() override;
    bool GetReadOnly() override;
    int GetRightMargin() override;
    std::string Indent(int count) override;
    void SaveTo(std::string_view fileName) override;
    void ShowSource(int position) override;
    void ShowText(int topPosition, int position) override;

private:
    Ref<TStream> FIStream;
    std::string FFileName;
};

}  // namespace tavrin
