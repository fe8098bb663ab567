// What a compiler tells the user.
#include "plugin-api/Personalities.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/compiling/MakeObjs.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "ui/Application.h"

namespace tavrin {
namespace {

struct TProgressReport {
    TProgKind Kind = TProgKind::None;
    std::string FileName;
    int Line = 0, TotalLines = 0;
};

bool IsNewReport(TProgKind kind, std::string_view fileName, int line, int totalLines) {
    thread_local TProgressReport last;
    if (kind == last.Kind && line == last.Line && totalLines == last.TotalLines && fileName == last.FileName)
        return false;
    last = {kind, std::string(fileName), line, totalLines};
    return true;
}

TOTAMessageRef AddPlainMessage(const TCompilerMessage& message) {
    if (!message.ParentMsg)
        ProgressMonitor().IncErrorCount(message.Kind);
    return Service<IOTAMessageServices>()->AddCompilerMessage({.FileName = message.FileName,
                                                               .MessageStr = message.Message,
                                                               .LineNumber = message.Line,
                                                               .ColumnNumber = message.StartCol,
                                                               .Parent = message.ParentMsg},
                                                              message.Kind);
}

}  // namespace

std::atomic<bool> CompilerPreparing = false, Preloading = false, InfoMsgs = false;

TOTAMessageRef BMSG(const TCompilerMessage& message) {
    auto trait = PersonalityServices()->FindTrait<ICompilerMessageLineTrait>();
    if (trait && MessageCallBack())
        return trait->CreateMessageLine(message);
    TOTAMessageRef line;
    Synchronize([&] { line = trait ? trait->CreateMessageLine(message) : AddPlainMessage(message); });
    return line;
}

void BSETERRORCOUNT(int count) {
    ProgressMonitor().SetErrorCount(TMsgKind::Error, count);
    ProgressMonitor().UpdateErrorCounts();
}

bool BPROGRESS(TProgKind kind, std::string_view fileName, int line, int totalLines) {
    // A compile beside the build, as for code insight, leaves the build's monitor and its cancel request alone.
    if (!IsBuildingThread())
        return (!BuildInProgress() && CancelPrepare.exchange(false)) || TKibitzingMonitor::Canceled();
    if (IsNewReport(kind, fileName, line, totalLines) && !CompilerPreparing)
        CompilerUpdateProgress(kind, fileName, line, totalLines);
    return ProgressMonitor().CheckCancelled();
}

bool BPOSTFILEDEPENDENCIES(std::string_view header, TTimeStamp age, TCppProjUnit* unit) {
    if (unit)
        unit->AddHdrFile(header, age);
    return unit;
}

}  // namespace tavrin
