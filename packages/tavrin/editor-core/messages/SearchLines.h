#pragma once

#include "edit-engine/Types.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EditorOptions.h"

/// The results of a search in files.
namespace tavrin {

/// Stands above the results in one file.
class TFindTitleLine : public TTitleLine {
public:
    TFindTitleLine(std::string title, std::string fileName)
        : TTitleLine(std::move(title)), FFileName(std::move(fileName)) {}
    ~TFindTitleLine() override;

    std::string GetFileName() const override { return FFileName; }

    TEvent<TFindTitleLine&> OnLineRemoved;

private:
    std::string FFileName;
};

/// Shows a line of a file, with the match in bold.
class TFileFindLine : public TFileMessageLine {
public:
    /// The match is given in bytes of `text`, counted from 0.
    TFileFindLine(TMessagePlace place, std::string text, size_t matchOffset, size_t matchLength);

    std::string GetLineText() const override;
    /// Always on one line.
    void Draw(QPainter& painter, const QRect& rect, bool wrap) const override;
    QRect CalcRect(const QFont& font, int maxWidth, bool wrap) const override;

    struct TPieces {
        std::string Before, Match, After;
    };
    /// What is drawn. Under a title the file's directory is left out, and a very long text is cut.
    TPieces Pieces() const;

private:
    size_t FMatchOffset, FMatchLen;
};

/// All that is needed to search again.
struct TSearchInFiles {
    std::string SearchString;
    qvreditu::TEdSearchFlags SearchFlags;
    TAdvancedSearch AdvancedSearch = asNone;
    TAdvancedSearchFlags AdvancedSearchFlags;
    std::string FileMasks, Directory;
};

struct ISearchMessageGroup : virtual IMessageGroup {
    virtual const TSearchInFiles& GetSearch() = 0;
    virtual void SetSearch(TSearchInFiles search) = 0;
};

class TSearchLineBuffer : public TLineBuffer, public ISearchMessageGroup {
public:
    using TLineBuffer::TLineBuffer;

    const TSearchInFiles& GetSearch() override { return FSearch; }
    void SetSearch(TSearchInFiles search) override { FSearch = std::move(search); }
    void CustomizeLocalMenu(QMenu& menu, TLine* line) override;

private:
    TSearchInFiles FSearch;
};

/// What a search group's "Repeat Search" asks: Find in Files hears it and runs the search again. The message lines
/// offer it as `Service<IRepeatSearchEvents>()` from their start to their end; while nobody hears it, no group offers
/// to repeat its search.
struct IRepeatSearchEvents : virtual IInterface {
    TEvent<const TSearchInFiles&> EvRepeatSearch;
};

void InitSearchLines();
void DoneSearchLines();

}  // namespace tavrin
