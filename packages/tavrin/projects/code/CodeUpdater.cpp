/*
 * Collects edits to one or two sources and applies them in a single forward pass over each. Add
 * and Delete are the implementation-section forms of AddBySection and DeleteBySection, which only
 * append to FUpdates. Nothing reaches a source until CommitUpdates sorts the list by section and
 * position and plays it through the writers. Callers may therefore collect edits in any order.
 */
#include "tavrin/projects/code/CodeUpdater.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/Text.h"

namespace tavrin {
namespace {

/// Orders texts the same in every locale: controls, blank, punctuation, digits, letters; case does not count.
std::string SortKeyOf(std::string_view text) {
    // Each character becomes two, its class and its lower-case form, so the class decides first:
    // "a_b" gives "3a1_3b" and sorts before "a1", which gives "3a21". Bytes above ASCII count as
    // letters.
    std::string key;
    for (char c : LowerCase(text)) {
        const bool isLetter = IsAsciiLetter(c) || (c & 0x80);
        key += isLetter ? '3' : IsDigit(c) ? '2' : IsBlank(c) ? '0' : '1';
        key += c;
    }
    return key;
}

}  // namespace

TCodeUpdater::TCodeUpdater(Ref<ISource> implementationSource, Ref<ISource> declarationSource)
    : FImplementationSource(std::move(implementationSource)), FDeclarationSource(std::move(declarationSource)) {}

void TCodeUpdater::Add(int position, std::string_view text, TAddType addType, std::string_view sortText) {
    AddBySection(TSourceSection::Impl, position, text, addType, sortText);
}

void TCodeUpdater::Delete(int startPos, int endPos) {
    DeleteBySection(TSourceSection::Impl, startPos, endPos);
}

void TCodeUpdater::AddBySection(TSourceSection section, int position, std::string_view text, TAddType addType,
                                std::string_view sortText) {
    // First and Last texts get an empty key, which leaves their order to Index.
    const bool sorted = addType == TAddType::Second || addType == TAddType::Any;
    FUpdates.push_back({.Section = SectionFor(section),
                        .Position = position,
                        .Index = FUpdates.size(),
                        .IsAddition = true,
                        .AddType = addType,
                        .Text = std::string(text),
                        .SortKey = sorted ? SortKeyOf(sortText.empty() ? text : sortText) : ""});
}

void TCodeUpdater::DeleteBySection(TSourceSection section, int startPos, int endPos) {
    FUpdates.push_back(
        {.Section = SectionFor(section), .Position = startPos, .Index = FUpdates.size(), .EndPos = endPos});
}

TSourceSection TCodeUpdater::SectionFor(TSourceSection section) const {
    // Two passes over one source would shift the positions of the second.
    return FDeclarationSource && FDeclarationSource != FImplementationSource ? section : TSourceSection::Impl;
}

void TCodeUpdater::CommitUpdates(TCommitKind commitKind) {
    auto updates = std::exchange(FUpdates, {});
    if (updates.empty())
        return;
    // At one position deletions come before additions, as false sorts before true. After
    // Delete(10, 20), Add(10, "b") and Add(10, "a"), the pass copies up to 10, skips to 20, then
    // inserts "a" and "b". Index settles ties, since this sort is not stable.
    std::ranges::sort(updates, {}, [](const TModifyText& update) {
        return std::tie(update.Section, update.Position, update.IsAddition, update.AddType, update.SortKey,
                        update.Index);
    });

    // Both writers are claimed before either writes, so that a source which refuses leaves the other unchanged.
    struct TPass {
        std::string_view LineBreak;
        Ref<IWriter> Writer;
    };
    std::map<TSourceSection, TPass> passes;
    // The list is sorted by section and there are only two, so its ends name every section in use.
    // The list must not be empty here.
    for (TSourceSection section : {updates.back().Section, updates.front().Section}) {
        if (passes.contains(section))
            continue;
        ISource& source = section == TSourceSection::Impl ? *FImplementationSource : *FDeclarationSource;
        TPass& pass = passes[section];
        pass.LineBreak = LineBreakOf(*source.GetReader());
        pass.Writer = commitKind == TCommitKind::Undoable ? source.GetUndoableWriter() : source.GetWriter();
        pass.Writer->DeleteTo(0);
    }

    const TModifyText* previous = nullptr;
    for (const TModifyText& update : updates) {
        const auto& [lineBreak, writer] = passes[update.Section];
        // Copying happens once per position: after a deletion there, the writer already stands
        // beyond it.
        if (!previous || previous->Section != update.Section || previous->Position != update.Position)
            writer->CopyTo(update.Position);
        if (update.IsAddition)
            writer->Insert(AdjustLineBreaks(update.Text, lineBreak));
        else
            writer->DeleteTo(update.EndPos);
        previous = &update;
    }
}

// One read-only source is enough, even if no pending update touches it.
bool TCodeUpdater::GetReadOnly() const {
    return (FDeclarationSource && FDeclarationSource->GetReadOnly()) ||
           (FImplementationSource && FImplementationSource->GetReadOnly());
}

}  // namespace tavrin
