#include "ui/Printing.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "base/Files.h"
#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/Forms.h"

inline namespace tessel {
namespace {

constexpr int DotsPerInch = 600;
constexpr qreal MarginMillimetres = 15;

std::unique_ptr<QPrinter> DefaultPrinter() {
    auto printer = std::make_unique<QPrinter>();
    printer->setResolution(DotsPerInch);
    printer->setPageMargins(QMarginsF() + MarginMillimetres, QPageLayout::Millimeter);
    return printer;
}

}  // namespace

TPrinter::TPrinter() : FPrinter(DefaultPrinter()) {}
TPrinter::~TPrinter() = default;

bool TPrinter::Setup() {
    QPrintDialog dialog(FPrinter.get());
    SetComponentName(&dialog, "PrintDialog");
    dialog.setOptions(QPrintDialog::PrintToFile | QPrintDialog::PrintShowPageSize | QPrintDialog::PrintCollateCopies);
    const TModalScope modal(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void TPrinter::SetOutputFile(std::string_view fileName) {
    FPrinter->setOutputFileName(ToQt(fileName));
}

bool TPrinter::IsMonochrome() const {
    return FPrinter->colorMode() == QPrinter::GrayScale;
}

const QPaintDevice& TPrinter::Device() const {
    return *FPrinter;
}

QSize TPrinter::PageSize() const {
    return {FPrinter->width(), FPrinter->height()};
}

void TPrinter::Print(std::string_view title, int pageCount, const std::function<void(QPainter&, int)>& drawPage) {
    TPrintJob job(*this, title);
    for (int page = 0; page < pageCount; ++page)
        job.DrawPage([&](QPainter& painter) { drawPage(painter, page); });
    job.Finish();
}

namespace {

void Check(bool succeeded) {
    if (!succeeded)
        throw Exception("Cannot print on the selected printer");
}

}  // namespace

TPrintJob::TPrintJob(TPrinter& printer, std::string_view title)
    : FPrinter(printer), FTarget(FromQt(printer.FPrinter->outputFileName())) {
    QPrinter& device = *printer.FPrinter;
    device.setDocName(ToQt(title));
    device.setCreator(ToQt(Application().Title()));
    if (!FTarget.empty()) {
        FDraftFolder = std::make_unique<TTempDirectory>();
        FDraft = *FDraftFolder / "draft.pdf";
        printer.SetOutputFile(FDraft);
    }
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(&device)) {
        PutBackTarget();
        Check(false);
    }
}

TPrintJob::~TPrintJob() {
    if (!FEnded)
        Abandon();
}

void TPrintJob::DrawPage(const std::function<void(QPainter&)>& draw) {
    Check(FPages == 0 || FPrinter.FPrinter->newPage());
    ++FPages;
    draw(*FPainter);
}

void TPrintJob::Finish() {
    FEnded = true;
    const TFinally putBack([this] { PutBackTarget(); });
    Check(FPainter->end());
    if (!FDraft.empty())
        CopyFile(FDraft, FTarget, TOverwrite::Yes);
}

void TPrintJob::Abandon() {
    FEnded = true;
    // Qt cannot abort a job on this platform: ending its painter hands it to the spooler. So it is left unended.
    if (FDraft.empty() && !FPrinter.FPrinter->abort()) {
        std::ignore = FPainter.release();
        std::ignore = std::exchange(FPrinter.FPrinter, DefaultPrinter()).release();
    }
    FPainter.reset();  // a draft goes with its folder
    PutBackTarget();
}

void TPrintJob::PutBackTarget() {
    if (!FDraft.empty())
        FPrinter.SetOutputFile(FTarget);
}

TPrinter& Printer() {
    // Never destroyed: it would outlive the application object that it needs.
    static auto& printer = *new TPrinter;
    return printer;
}

}  // namespace tessel
