/*
 * Walks Pascal text by recursive descent while keeping the scanner's stack of open blocks in step:
 * an opening word pushes an entry, its closer pops it, and UnclosedBlock reports what is left on
 * top. The whole walk runs in the constructor. Collect handles one nesting level and reaches
 * deeper ones through the other methods, most of which answer whether the level goes on. The mode
 * is passed by value and tells a level what surrounds it. A top-level routine or unit section
 * before the cursor empties the stack, so blocks left open earlier do not count.
 */
#include "pellam/source-model/assist/PasBlockParser.h"

#include "pellam/source-model/parsing/Headings.h"
#include "tavrin/projects/code/CodeManager.h"

namespace pellam {
namespace {

constexpr TTokenSet RoutineWords{tk::Procedure, tk::Function, tk::Constructor, tk::Destructor, tk::Operator};

}  // namespace

TPascalBlockParser::TPascalBlockParser(std::string text, int cursorPos) {
    // Set before the text is handed over, so that the scanner knows the cursor from its first
    // token.
    FScanner.Blocks.CursorPos = cursorPos;
    FScanner.StartScannerString(std::move(text));
    // Only a text that opens with "unit" starts in an interface part, where routine headings have
    // no bodies.
    FInInterface = FScanner.TokenIdentIs("unit");
    FScanner.TokenToSymbol();
    try {
        Collect({});
    } catch (const EParseError&) {
    }
}

std::optional<TBlockInfo> TPascalBlockParser::UnclosedBlock() const {
    const TBlockStack& blocks = FScanner.Blocks;
    if (blocks.Count() == 0 || blocks.ActiveBlock.Token == tk::EndOfFile || !FScanner.CursorState().Empty())
        return std::nullopt;
    return blocks.ActiveBlock;
}

void TPascalBlockParser::MoveForward() {
    // A "packed" after "=" is not remembered, so in "T = packed record" the word "record" still
    // finds "=" before it and counts as a type.
    if (FScanner.Token() != tk::Packed || FLastTok != '=')
        FLastTok = FScanner.Token();
    FScanner.NextSymbol();
}

TToken TPascalBlockParser::Innermost() const {
    return FScanner.Blocks.Count() > 0 ? FScanner.Blocks.Block(0).Token : tk::EndOfFile;
}

// A closer that does not fit leaves the stack as it is, with the unclosed block on top.
// StartAfresh turns Enabled on again.
void TPascalBlockParser::Close(bool fits, int position) {
    if (fits)
        FScanner.Blocks.Pop(position);
    else
        FScanner.Blocks.Enabled = false;
}

bool TPascalBlockParser::StartAfresh() {
    // A routine that starts exactly at the cursor counts as past it, so the blocks found before it
    // are kept.
    FScanner.Blocks.Enabled = FScanner.GetSymbolPos() < FScanner.Blocks.CursorPos;
    if (FScanner.Blocks.Enabled)
        FScanner.Blocks.Reset();
    return FScanner.Blocks.Enabled;
}

void TPascalBlockParser::Collect(TMode mode) {
    const auto nesting = FScanner.Nest();
    const bool inBody = mode.Has(TPlace::InBody);
    for (bool goOn = true; goOn;) {
        const TToken token = FScanner.Token();
        const int position = FScanner.GetTokenPos();
        if (token == tk::EndOfFile) {
            goOn = false;
        } else if (RoutineWords.Has(token)) {
            goOn = CollectRoutine(mode);
        } else if (TTokenSet{tk::Begin, tk::Try, tk::Repeat, tk::Asm}.Has(token) ||
                   (token == tk::Case && !mode.Has(TPlace::InRecord))) {
            // The "case" of a record's variant part does not get here: it shares the record's
            // "end", and an entry of its own would use that up.
            goOn = CollectBlock(mode);
        } else if (token == tk::End) {
            goOn = CollectEnd();
        } else if (token == tk::Until ||
                   (token == tk::Of && !inBody && FLastTok == tk::Class && Innermost() == tk::Class)) {
            // "class of TFoo" has no "end", so "of" closes the entry that ParseClassDecl pushed
            // for "class". An "until" fits only a "repeat".
            Close(token == tk::Of || Innermost() == tk::Repeat, position);
            MoveForward();
            goOn = false;
        } else if (token == tk::Initialization || token == tk::Finalization) {
            goOn = CollectSection(mode);
        } else if (TTokenSet{tk::Class, tk::Interface, tk::DispInterface, tk::Object, tk::Record}.Has(token) &&
                   FLastTok == '=' && !inBody) {
            // Without "=" before it, "class" may just introduce a "class procedure", which opens
            // no block.
            CollectType(mode);
        } else {
            // These words leave the "try" open, as its "end" is still to come; they are noted only
            // when they stand before the cursor.
            const bool dividesTry =
                Innermost() == tk::Try && (FScanner.TokenIdentIs("except") || FScanner.TokenIdentIs("finally"));
            if (dividesTry && FScanner.Blocks.Enabled && position < FScanner.Blocks.CursorPos)
                FScanner.Blocks.SetIntermediateSeen();
            FInInterface &= token != tk::Implementation;
            MoveForward();
        }
    }
}

// Inside a body only an anonymous method is walked. At the top level a routine starts a new stack,
// unless "=" or ":" before it shows a procedural type. Headings in an interface or a type are
// merely stepped over.
bool TPascalBlockParser::CollectRoutine(TMode mode) {
    if (mode.Has(TPlace::InBody)) {
        // An anonymous method belongs to the body. A named one shows that the body was left open.
        if (const auto next = FScanner.PeekText(); IsValidIdent(next) && IndexText(next, {"begin", "var"}) < 0)
            return false;
        CollectMethod(mode);
    } else if (mode.Empty() && !FInInterface && !TTokenSet{'=', ':'}.Has(FLastTok)) {
        // A named routine that cut off an open body arrives here unread, because each body level
        // stops at it. If it lies before the cursor, the open blocks are dropped; otherwise the
        // walk ends and they are the answer.
        if (!StartAfresh())
            return false;
        CollectMethod(mode);
    } else {
        MoveForward();
    }
    return true;
}

bool TPascalBlockParser::CollectBlock(TMode mode) {
    // CollectMethod sets InBody for a routine's "begin" and CollectSection sets both flags, so a
    // "begin" with neither is the main block.
    const bool isMain = FScanner.Token() == tk::Begin && !mode.HasAny({TPlace::InBody, TPlace::InInitFini});
    FScanner.BlockPush(isMain ? MainBlock : FScanner.Token(), FScanner.GetTokenPos());
    MoveForward();
    Collect(isMain ? mode | TPlace::InBody : mode);
    return true;
}

bool TPascalBlockParser::CollectEnd() {
    const int position = FScanner.GetTokenPos();
    const bool wasOpen = FScanner.Blocks.Count() > 0;
    MoveForward();
    // "end." fits only the main block. Any other block that is open here stays on the stack as the
    // unclosed one.
    if (FScanner.Token() == '.') {
        Close(Innermost() == MainBlock, position);
        return false;
    }
    if (wasOpen)
        Close(Innermost() != tk::Repeat, position);
    // An "end" with nothing open closes no level, so the walk goes on past it.
    return !wasOpen;
}

bool TPascalBlockParser::CollectSection(TMode mode) {
    // Within a body or another section the word is left unread, for a level further out to take.
    if (mode.HasAny({TPlace::InInitFini, TPlace::InBody}) || !StartAfresh())
        return false;
    MoveForward();
    Collect(mode | TMode{TPlace::InBody, TPlace::InInitFini});
    // The section may have stopped at "finalization". With blocks still open, the walk goes on
    // only if that word lies before the cursor.
    return FScanner.Blocks.Count() == 0 ||
           (FScanner.Token() == tk::Finalization && FScanner.GetTokenPos() < FScanner.Blocks.CursorPos);
}

void TPascalBlockParser::CollectType(TMode mode) {
    // This also clears the flag, so a class nested in a record is not taken for a record.
    mode.Set(TPlace::InRecord, FScanner.Token() == tk::Record);
    if (ParseClassDecl())
        Collect(mode | TPlace::InDecl);
}

bool TPascalBlockParser::ParseClassDecl() {
    const int position = FScanner.GetTokenPos();
    FScanner.BlockPush(FScanner.Token(), position);
    MoveForward();
    while (FScanner.AtWord("helper") || FScanner.AtWord("sealed") || FScanner.AtWord("abstract"))
        MoveForward();
    if (FScanner.Token() == '(')
        FScanner.SkipBrackets();
    if (FScanner.Accept(tk::For))
        ReadDottedName(FScanner);
    // "TFoo = class;" and "TFoo = class(TBar);" have no "end", so the entry is taken off again and
    // no body is walked.
    if (FScanner.Token() != ';')
        return true;
    FScanner.Blocks.Pop(position);
    return false;
}

bool TPascalBlockParser::SkipHeading() {
    const bool isNamed = FScanner.NextSymbol() == tk::Ident;
    // Brackets are skipped whole, because a ";" or "var" in a parameter list would end this loop
    // too early.
    while (!TTokenSet{';', tk::Begin, tk::Var, tk::EndOfFile}.Has(FScanner.Token())) {
        if (FScanner.Token() != '(')
            FScanner.NextSymbol();
        else if (!FScanner.SkipBrackets())
            return false;
    }
    // An anonymous method runs straight into "begin" or "var"; a ";" here means that no body
    // follows.
    if (!isNamed)
        return FScanner.Token() != ';';
    FScanner.Accept(';');
    return !ParseDirectiveRun(FScanner).HasAny({TProcedureDirective::Forward, TProcedureDirective::External});
}

void TPascalBlockParser::CollectMethod(TMode mode) {
    const auto nesting = FScanner.Nest();
    if (!SkipHeading())
        return;
    // Nested routines are walked by recursion, and each declaration is skipped through its ";". A
    // number can start one too, as in "label 10;". Any other token is left for Collect, and no
    // body is entered.
    while (!TTokenSet{tk::Begin, tk::Asm}.Has(FScanner.Token())) {
        if (RoutineWords.Has(FScanner.Token()))
            CollectMethod(mode);
        else if (TTokenSet{tk::Type, tk::Var, tk::Const, tk::Label}.Has(FScanner.Token()))
            FScanner.NextSymbol();
        else if (!TTokenSet{tk::Ident, tk::Number}.Has(FScanner.Token()) ||
                 !FScanner.SkipTo(';', TSkip::Decl, {TSkipOption::Past, TSkipOption::First, TSkipOption::RecordBodies}))
            return;
    }
    CollectBlock(mode | TPlace::InBody);
}

}  // namespace pellam
