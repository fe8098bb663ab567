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
    FPrinter->setDocName(ToQt(title));
    FPrinter->setCreator(ToQt(Application().Title()));
    const std::string target = FromQt(FPrinter->outputFileName());
    if (target.empty())
        return DrawPages(pageCount, drawPage);

    const TTempDirectory folder;
    const std::string draft = folder / "draft.pdf";
    SetOutputFile(draft);
    const TFinally putBack([&] { SetOutputFile(target); });
    DrawPages(pageCount, drawPage);
    CopyFile(draft, target, TOverwrite::Yes);
}

void TPrinter::DrawPages(int pageCount, const std::function<void(QPainter&, int)>& drawPage) {
    const auto check = [](bool succeeded) {
        if (!succeeded)
            throw Exception("Cannot print on the selected printer");
    };
    auto painter = std::make_unique<QPainter>();
    check(painter->begin(FPrinter.get()));
    // Qt cannot abort a job on this platform: ending its painter hands it to the spooler. So it is left unended.
    TFinally abandon([&] {
        if (FPrinter->outputFileName().isEmpty() && !FPrinter->abort()) {
            std::ignore = painter.release();
            std::ignore = std::exchange(FPrinter, DefaultPrinter()).release();
        }
    });
    for (int page = 0; page < pageCount; ++page) {
        check(page == 0 || FPrinter->newPage());
        drawPage(*painter, page);
    }
    abandon.Dismiss();
    check(painter->end());
}

TPrinter& Printer() {
    // Never destroyed: it would outlive the application object that it needs.
    static auto& printer = *new TPrinter;
    return printer;
}

}  // namespace tessel
