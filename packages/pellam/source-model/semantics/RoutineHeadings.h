#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "compiler/insight/CodeSymbols.h"
#include "pellam/source-model/semantics/SourceTokens.h"
#include "tavrin/projects/code/MethodRecord.h"
#include "pellam/source-model/symbols/TypeSymbols.h"

// The headings of a unit's routines in completion's model, and the parameters that they leave in the text.
namespace pellam::semantics {

/// Where a position of the text stands as a line and a column.
using TSpotOf = std::function<ormic::insight::TSourceSpot(int position)>;

/// The parameters of a heading as completion's model holds them: each with its mode, its type and default as `text`
/// writes them (where `written` says, its positions `shift` bytes before the text's) and where its name stands.
std::vector<ormic::insight::TCodeParam> ParamsAsWritten(const std::vector<tavrin::TMethodParam>& params,
                                                        const std::vector<TWrittenParam>& written, int shift,
                                                        std::string_view text, const TSpotOf& spot);

/// The parameters of the list whose "(" stands at `open`, read again from `text` as the parse read them. Nothing where
/// a plain scan may read them otherwise than the parse did: where a comment or a directive stands in the list, or no
/// ")" closes it.
std::optional<std::vector<ormic::insight::TCodeParam>> ReadParamList(std::string_view text, int open,
                                                                     const TSpotOf& spot);

/// The headings of a unit's routines, side by side in one block that lives for as long as any of them. A routine whose
/// parameters read again from the text as they were first read (`LeaveInText`) keeps none of its own: they are read
/// where they are asked (`Params`), from the tokens that the model was made with, which hold the text. A unit of a
/// million lines kept 13 MB of parameters that its text already held.
class TRoutineHeadings final : public ormic::insight::THeadingText {
public:
    TRoutineHeadings(size_t count, std::string_view fileName);

    /// A new heading in the block; null once the block holds as many as it was made for, so that none ever moves.
    ormic::insight::TCodeRoutine* Make();
    /// Lets go of the parameters of `routine`, one of the block's, where the list at `open` in `text` reads as they
    /// are, so that they are read from there where they are asked.
    void LeaveInText(ormic::insight::TCodeRoutine& routine, int open, std::string_view text, const TSpotOf& spot);

    std::vector<ormic::insight::TCodeParam> Params(const ormic::insight::TCodeRoutine& routine) const override;

    /// The tokens of the text that the parameters stand in (each where its heading's `ParamsAt` says): once the model
    /// is made, before it is shared, and after an edit that keeps the model, while nobody reads it, once the places of
    /// the headings were moved with the text.
    void ReadFrom(std::shared_ptr<const TSourceTokens> tokens) const;

private:
    std::vector<ormic::insight::TCodeRoutine> FRoutines;
    mutable std::shared_ptr<const TSourceTokens> FTokens;
    /// Which text and places the parameters are read from, never the same for two of them in this process: what a
    /// thread read last is kept by it for as long as that holds.
    mutable uint64_t FReading = 0;
    ormic::insight::TSpotFile FFile;

    static uint64_t NextReading();
    /// The place of a heading in the block, nothing for one outside it.
    std::optional<size_t> IndexOf(const ormic::insight::TCodeRoutine& routine) const;
};

}  // namespace pellam::semantics
