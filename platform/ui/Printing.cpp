/*
 * Runs print jobs on a device that is either a printer or a PDF file. Print makes a TPrintJob, has
 * it draw the pages in order and calls Finish; an exception on the way skips Finish, and the job's
 * destructor abandons it. A job for a file paints into a draft in a temporary folder, so the
 * printer's output file is switched when the job starts and put back when it ends.
 */
#include "ui/Printing.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include "base/Files.h"
#include "base/Scope.h"
#include "ui/Application.h"
#include "ui/PrintingLibrary.h"

inline namespace tessel {
namespace {

constexpr int DotsPerInch = 600;
constexpr qreal MarginMillimetres = 15;

std::unique_ptr<IPrinterDevice> DefaultPrinter() {
    return QtPrinting().NewPrinter(DotsPerInch, MarginMillimetres);
}

}  // namespace

TPrinter::TPrinter() : FPrinter(DefaultPrinter()) {}
TPrinter::~TPrinter() = default;

bool TPrinter::Setup() {
    return FPrinter->Setup();
}

void TPrinter::SetOutputFile(std::string_view fileName) {
    FPrinter->SetOutputFile(fileName);
}

bool TPrinter::IsMonochrome() const {
    return FPrinter->IsMonochrome();
}

const QPaintDevice& TPrinter::Device() const {
    return FPrinter->Device();
}

QSize TPrinter::PageSize() const {
    const QPaintDevice& device = FPrinter->Device();
    return {device.width(), device.height()};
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
    : FPrinter(printer), FTarget(printer.FPrinter->OutputFile()) {
    printer.FPrinter->SetDocument(title, Application().Title());
    if (!FTarget.empty()) {
        FDraftFolder = std::make_unique<TTempDirectory>();
        FDraft = *FDraftFolder / "draft.pdf";
        printer.SetOutputFile(FDraft);
    }
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(&printer.FPrinter->Device())) {
        // A constructor that throws gets no destructor call, so the target is put back here,
        // before Check throws.
        PutBackTarget();
        Check(false);
    }
}

TPrintJob::~TPrintJob() {
    if (!FEnded)
        Abandon();
}

void TPrintJob::DrawPage(const std::function<void(QPainter&)>& draw) {
    // Beginning the painter has already opened the first page; only later ones need newPage.
    Check(FPages == 0 || FPrinter.FPrinter->Device().newPage());
    ++FPages;
    draw(*FPainter);
}

void TPrintJob::Finish() {
    // Set first, so that a failure below does not make the destructor abandon the job as well.
    FEnded = true;
    // Runs even when ending the painter or copying the draft throws.
    const TFinally putBack([this] { PutBackTarget(); });
    // The draft is complete only once its painter has ended, so this comes before the copy.
    Check(FPainter->end());
    if (!FDraft.empty())
        CopyFile(FDraft, FTarget, TOverwrite::Yes);
}

void TPrintJob::Abandon() {
    FEnded = true;
    // Qt cannot abort a job on this platform: ending its painter hands it to the spooler. So it is left unended.
    if (FDraft.empty() && !FPrinter.FPrinter->Abort()) {
        // Destroying an active painter would end it, so painter and device are both leaked on
        // purpose. The printer goes on with a new default device, and what was chosen in Setup is
        // lost.
        std::ignore = FPainter.release();
        std::ignore = std::exchange(FPrinter.FPrinter, DefaultPrinter()).release();
    }
    FPainter.reset();  // a draft goes with its folder
    PutBackTarget();
}

void TPrintJob::PutBackTarget() {
    // Without a draft the output file was not switched, and nothing needs putting back.
    if (!FDraft.empty())
        FPrinter.SetOutputFile(FTarget);
}

TPrinter& Printer() {
    // Never destroyed: it would outlive the application object that it needs.
    static auto& printer = *new TPrinter;
    return printer;
}

}  // namespace tessel
