#include "tavrin/tools/CommandMapCompiler.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "tavrin/editor-core/keymap/CmdConst.h"
#include "tavrin/tools/ImageBytes.h"

namespace tavrin::tools {
namespace {

// clang-format off
const std::string ProcNames[] = {
    "cpNoopCmdProc", "cpCodeCompletionProc", "cpEdOpProc", "cpEdCursorOpProc", "cpEdOpSkipProc", "cpEdGroupProc",
    "cpEdOpMarkProc", "cpMarkOpProc", "cpEdInqProc", "cpEdInqBlockTypeProc", "cpEdInqCharProc", "cpIDESyntaxProc",
    "cpEdCmdStrProc", "cpIndentBlockProc", "cpInsertTextProc", "cpLiteralCharProc", "cpRecordKeyMacro",
    "cpPlayKeyMacro", "cpSetEdFlagProc", "cpToggleEdFlagProc", "cpToggleCaseSensitiveProc", "cpToggleRegExpProc",
    "cpToggleMarginProc", "cpPairMatchProc", "cpClipAppendNextCutProc", "cpClipReplaceNextCutProc",
    "cpClipMaybeAppendCutProc", "cpISearchCmdProc", "cpSendWindowMsgProc", "cpPostWindowMsgProc",
    "cpSendParentWindowMsgProc", "cpPostParentWindowMsgProc", "cpPauseProc", "cpSetSearchCaseProc",
    "cpSetSearchDirectionProc", "cpSetSearchRegExpProc", "cpMenuProc", "cpRepeatSearchProc", "cpRepeatReplaceProc",
    "cpSmartTabProc", "cpElideProc", "cpSyncEditProc", "cpMethodNavigateProc", "cpMethodNavigateToggleClassLockProc",
    "cpToggleSearchDirection", "cpEdInqValidIndentBlockProc",
};
const std::string CmdStrNames[] = {
    "csNoContext", "csDeleteBlock", "csDeleteTempBlock", "csSetInclusiveBlock", "csSetLineBlock", "csSetColumnBlock",
    "csSetNonInclusiveBlock", "csUndo", "csRedo", "csBackTab", "csForeTab",
};
// clang-format on
static_assert(std::size(ProcNames) == CmdProcCount && std::size(CmdStrNames) == CmdStrCount);

uint32_t ParseArgument(const std::string& text) {
    const int commandString = IndexText(text, CmdStrNames);
    return commandString >= 0 ? CmdStrMark | commandString : StrToInt(text);
}

}  // namespace

TCompiledCommandMap CompileCommandMap(std::string_view source) {
    TMemIniFile file;
    file.SetText(source);
    TCompiledCommandMap result;
    for (const std::string& section : file.ReadSections()) {
        const int proc = IndexText(section, ProcNames);
        if (proc < 0)
            throw Exception(Format("Unknown command procedure %s", section));
        for (const auto& [name, argument] : file.ReadSectionValues(section)) {
            if (!result.Names.insert(name).second)
                throw Exception(Format("The command %s is listed twice", name));
            result.Image += Word(name.size()) + name + static_cast<char>(proc) + Long(ParseArgument(argument));
        }
    }
    result.Image.insert(0, Word(result.Names.size()));
    return result;
}

}  // namespace tavrin::tools
