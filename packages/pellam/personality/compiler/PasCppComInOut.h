#pragma once

#include <atomic>
#include <functional>

#include "compiler/Callbacks.h"
#include "pellam/personality/compiler/ComTypes.h"
#include "tavrin/editor-core/messages/MsgLines.h"

/// What the personality's tools see of the IDE: its files, saved or not, its message view and its progress dialog.
namespace pellam {

/// For the Pascal compiler, and for the tools of other personalities. Text from the editor comes as UTF-8.
const ormic::TCallbacks& GetOrmicCallbacks();
const ormic::TCallbacks& GetCppCallbacks();

using TCPPInitFunc = std::function<void(const ormic::TCallbacks&)>;
void CPPCompilerInit(const TCPPInitFunc& init);
/// For the resource compiler, which PostInitCallbacks does not stop.
void AnsiCompilerInit(const TCPPInitFunc& init);

/// Makes every later compile stop at its first file, with this fatal message.
void PostInitCallbacks(std::string_view message);

tavrin::TMsgKind MsgKindOf(ormic::TMessageKind kind);

/// Set while code insight has the compiler.
extern std::atomic<bool> CompilerKibbitzing;
/// Whether the messages of such a compile are shown.
extern bool ShowKibbitzErrors;
/// The tool to which new message lines are put down.
extern TCompType CompType;

/// A compiler's message with the name of its tool in front.
class TPasCppCompilerMessageLine : public tavrin::TCompilerMsgLine {
public:
    TPasCppCompilerMessageLine(TCompType tool, tavrin::TMsgKind kind, tavrin::TMessagePlace place, std::string message,
                               std::string prefix = {}, int errorIndex = -1);

    TCompType Tool() const { return FTool; }

private:
    TCompType FTool;
};

/// Lets the compiler read what exists only inside the IDE, such as a project's resource file.
void InitPasCppComInOut();
void DonePasCppComInOut();

}  // namespace pellam
