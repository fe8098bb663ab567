#include "pellam/personality/compiler/SymPrgrs.h"

#include <QProgressBar>

#include "base/Paths.h"
#include "pellam/Pellam.h"
#include "tavrin/build/Compiler.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Application.h"
#include "ui/Forms.h"

namespace pellam {
namespace {

constexpr char SymbolFileExtension[] = ".ssm";

class TSymbolsProgressForm : public TDialog {
public:
    TSymbolsProgressForm(std::string_view caption, int maximum) : TDialog(caption) {
        setObjectName("SymbolsProgressForm");
        setWindowModality(Qt::ApplicationModal);
        SymbolsProgress->setMaximum(maximum);
        SymbolsProgress->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
        SetBody(Column{SymbolsProgress, Buttons(Cancel)});
        Closed.Add(this, [this] { Canceled = true; });
    }

    QProgressBar* const SymbolsProgress = Named<QProgressBar>("SymbolsProgress");
    bool Canceled = false;
};

int FileCountOfActiveProject() {
    const auto project = MainProjectGroup().GetActiveProject();
    const auto compiler = project ? Compiler(project->GetPersonality(), project->GetCurrentPlatform()) : nullptr;
    return compiler ? compiler->GetFileCount() : 0;
}

class TISymbolStream : public TFileStream {
public:
    TISymbolStream(std::string_view fileName, TMode mode)
        : TFileStream(fileName, mode),
          FScale(Size() >= 128 << 20 ? 4096 : 2048),
          FForm(mode == TMode::Create ? "Saving compiler symbols..." : "Loading compiler symbols...",
                mode == TMode::Create ? FileCountOfActiveProject() : static_cast<int>(Size() / FScale)) {
        FForm.show();
    }

    size_t Read(void* buffer, size_t count) override {
        CheckCanceled();
        count = TFileStream::Read(buffer, count);
        ShowProgress(static_cast<int>(Position() / FScale));
        return count;
    }

    void Write(std::string_view bytes) override {
        CheckCanceled();
        TFileStream::Write(bytes);
        ShowProgress(FForm.SymbolsProgress->value() + 1);
    }

private:
    void CheckCanceled() const {
        if (FForm.Canceled)
            throw EAbort();
    }
    void ShowProgress(int position) {
        FForm.SymbolsProgress->setValue(position);
        Application().ProcessMessages();
    }

    const int FScale;
    TSymbolsProgressForm FForm;
};

Ref<TStream> SymbolStream(std::string_view fileName, TFileStream::TMode mode) {
    return HasExtension(fileName, SymbolFileExtension) ? New<TISymbolStream>(fileName, mode) : nullptr;
}

}  // namespace

Ref<TStream> OpenCompilerSymbols(std::string_view fileName) {
    return SymbolStream(fileName, TFileStream::TMode::Read);
}
Ref<TStream> CreateCompilerSymbols(std::string_view fileName) {
    return SymbolStream(fileName, TFileStream::TMode::Create);
}

}  // namespace pellam
