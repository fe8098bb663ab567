#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavrin/editor-core/buffer/Source.h"

namespace tavrin {

enum class TSourceSection { Decl, Impl };
/// The order of texts added at one position. First and last ones stay in the order they were added; the others are
/// sorted by their sort text, or without one by the text itself.
enum class TAddType { First, Second, Any, Last };
enum class TCommitKind { Permanent, Undoable };

/// Collects insertions and deletions and makes them in one pass, so every position is one of the unchanged text.
/// Deletions must not overlap. Line breaks in added text become the source's own.
class TCodeUpdater : public virtual IInterface {
public:
    /// A language without separate declarations needs only the first.
    explicit TCodeUpdater(Ref<ISource> implementationSource, Ref<ISource> declarationSource = nullptr);

    void Add(int position, std::string_view text, TAddType addType = TAddType::Any, std::string_view sortText = {});
    void Delete(int startPos, int endPos);
    void DeleteLen(int position, int length) { Delete(position, position + length); }

    void AddBySection(TSourceSection section, int position, std::string_view text, TAddType addType = TAddType::Any,
                      std::string_view sortText = {});
    void DeleteBySection(TSourceSection section, int startPos, int endPos);
    void DeleteLenBySection(TSourceSection section, int position, int length) {
        DeleteBySection(section, position, position + length);
    }

    void Clear() { FUpdates.clear(); }
    /// Leaves nothing pending, even when it throws.
    void CommitUpdates(TCommitKind commitKind = TCommitKind::Permanent);
    bool GetReadOnly() const;

private:
    struct TModifyText {
        TSourceSection Section;
        int Position;
        /// How many were collected before it.
        size_t Index;
        bool IsAddition = false;
        int EndPos = 0;
        TAddType AddType = TAddType::First;
        std::string Text;
        std::string SortKey;
    };

    TSourceSection SectionFor(TSourceSection section) const;

    Ref<ISource> FImplementationSource;
    Ref<ISource> FDeclarationSource;
    std::vector<TModifyText> FUpdates;
};

}  // namespace tavrin
