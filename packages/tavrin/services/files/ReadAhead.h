#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/Encodings.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "edit-engine/text/TextStore.h"

/// Large files are read before they are opened: on a thread of their own, behind a window that shows how far the
/// reading has come and offers Cancel. The main thread goes on meanwhile, and the document is made only when every
/// byte is in memory, so that nothing half-made is ever reachable.
namespace tavrin {

/// From this size on a file is read ahead, and a source gets only the lighter services of the editor.
inline constexpr int64_t LargeSourceSize = int64_t{16} << 20;
/// A larger file is not held in memory beside its text: it is read as it is opened.
inline constexpr int64_t LargestReadAhead = int64_t{1} << 30;

/// Reads those of the files that are large, then calls `open` from the main thread's loop; while `open` runs, the
/// file systems take their bytes from memory. A file that opens with a form has the forms' opening readied first (see
/// SetFormsOpenedWith). With no large file and nothing to ready, calls `open` at once. After Cancel, or when a
/// file cannot be read, only `otherwise` is called, if given, and the failure is shown. Called on the main thread.
void ReadAheadThenOpen(const TStrings& fileNames, std::function<void()> open, std::function<void()> otherwise = {});

/// The same for files opened to show a place in them (a message's line, a search result, a stop of the debugger, a
/// declaration), which the user wants to see at once: their forms are not readied first, nor read ahead. While
/// `open` runs, OpensCodeFirst() holds, and a unit's form then opens after its code, once what shows it is ready.
void ReadAheadThenOpenCode(const TStrings& fileNames, std::function<void()> open);
/// Whether the open that runs now shows the code of what it opens first, and leaves their forms to follow.
bool OpensCodeFirst();

/// Told, on the work's own thread, how far it has come, as a share from 0 to 1; answers false once the user has
/// cancelled, and the work then stops, by throwing EAbort or by returning.
using TWorkProgress = std::function<bool(double done)>;

/// Does work that would hold the window, such as converting a large file, on a thread of its own behind the same
/// window, its progress and Cancel, which says what the work is `doing` ("Converting Form1.sfm to text"); then calls `then`
/// from the main thread's loop. After Cancel nothing is called; a failure of the work is shown. Called on the main
/// thread.
void WorkThenGoOn(std::string_view doing, std::function<void(const TWorkProgress& progress)> work,
                  std::function<void()> then);

/// Names the form files that open with a file, as a unit's form opens with its unit. Those that are large are read
/// ahead with it, and a form kept as text is converted to its binary stream on the reading thread, behind the same
/// progress and Cancel. Set at start-up by whoever knows which files have forms, with what readies the forms' opening
/// when one of them exists: `ready` calls its argument from the main thread's loop once that is done, such as the
/// library that shows forms mapped off the main thread, or at once.
void SetFormsOpenedWith(std::function<TStrings(std::string_view fileName)> forms,
                        std::function<void(std::function<void()> then)> ready = {});

/// The text of a file read ahead that starts with a byte order mark or is not plain UTF-8, converted on the reading
/// thread from the encoding that its mark names, else from ANSI, as the filter of that encoding would convert it on
/// the main thread as the file opens.
struct TReadAheadConversion {
    TEncoding Encoding;
    /// In UTF-8, without the mark. None where it does not convert back to the same bytes: then the filter of that
    /// encoding does not take the file.
    std::shared_ptr<const std::string> Text;
};

/// What was read ahead of a file: its bytes, and the editor's text of them, made on the reading thread so that the
/// main thread only adopts it. No text where the bytes are not plain UTF-8 text, or hold a line too long for it.
struct TReadAheadFile {
    /// Shared with the text, whose lines are parts of them.
    std::shared_ptr<const std::string> Bytes;
    std::optional<qvreditu::TTextStore> Text;
    /// Whether the bytes are plain UTF-8, for a file that is not a form.
    std::optional<bool> Utf8;
    /// For a file that is not a form and whose bytes start with a byte order mark or are not plain UTF-8.
    std::optional<TReadAheadConversion> Converted;
    /// The editor's text of the converted text, whose lines are parts of it.
    std::optional<qvreditu::TTextStore> ConvertedText;
    /// For a form file: its binary stream, or why its bytes are no form.
    std::optional<std::string> Form;
    std::exception_ptr FormError;
};

/// The bytes of a file read ahead, whether they are plain UTF-8 as the reading thread found, and their text as it
/// converted it: the filters that look for that or convert the bytes need not read the whole file again, nor convert
/// it, on the main thread as it opens.
class TReadAheadStream : public TSharedBytesStream {
public:
    TReadAheadStream(std::shared_ptr<const std::string> bytes, bool utf8,
                     std::optional<TReadAheadConversion> converted = std::nullopt)
        : TSharedBytesStream(std::move(bytes)), Utf8(utf8), Converted(std::move(converted)) {}

    const bool Utf8;
    const std::optional<TReadAheadConversion> Converted;
};

/// The classes of the frames that the form read ahead places, as InlineClassNames names them in its binary stream,
/// if the form was not changed since it was read; answered for as long as the `open` runs, after its bytes were
/// handed out too. None for a form that could not be read.
std::optional<TStrings> ReadAheadFormFrames(std::string_view fileName, TTimeStamp modified);

/// What was read ahead of the file, if the file was not changed since it was read; handed out once.
std::optional<TReadAheadFile> TakeReadAhead(std::string_view fileName, TTimeStamp modified);

/// Lets go of bytes read ahead on another thread, where the last holder on the main thread would give back the pages
/// of a large file there (a few milliseconds for 20 MB): the bytes of a file whose text was converted from them.
void LetGoAside(std::shared_ptr<const std::string> bytes);

}  // namespace tavrin
