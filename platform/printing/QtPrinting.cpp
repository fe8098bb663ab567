/*
 * Puts Qt's print support behind the printing interfaces. PrintingLibrary hands out one shared
 * object, which makes printer devices and writes recorded pictures as SVG. A printer device wraps
 * a single QPrinter, so the dialog, the output file and the document names all change the same
 * object that Device returns for painting. SVG output needs no printer and goes to the caller's
 * QIODevice.
 */
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgGenerator>

#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/PrintingLibrary.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

class TQtPrinter final : public IPrinterDevice {
public:
    TQtPrinter(int dotsPerInch, double marginMillimetres) {
        FPrinter.setResolution(dotsPerInch);
        // Adding a number to empty margins sets all four sides, so 10 gives 10 mm on each.
        FPrinter.setPageMargins(QMarginsF() + marginMillimetres, QPageLayout::Millimeter);
    }

    QPagedPaintDevice& Device() override { return FPrinter; }

    bool Setup() override {
        QPrintDialog dialog(&FPrinter);
        SetComponentName(&dialog, "PrintDialog");
        dialog.setOptions(QPrintDialog::PrintToFile | QPrintDialog::PrintShowPageSize |
                          QPrintDialog::PrintCollateCopies);
        const TModalScope modal(dialog);
        return dialog.exec() == QDialog::Accepted;
    }

    std::string OutputFile() const override { return FromQt(FPrinter.outputFileName()); }
    void SetOutputFile(std::string_view fileName) override { FPrinter.setOutputFileName(ToQt(fileName)); }
    bool IsMonochrome() const override { return FPrinter.colorMode() == QPrinter::GrayScale; }

    void SetDocument(std::string_view title, std::string_view creator) override {
        FPrinter.setDocName(ToQt(title));
        FPrinter.setCreator(ToQt(creator));
    }

    bool Abort() override { return FPrinter.abort(); }

private:
    QPrinter FPrinter;
};

class TQtPrinting final : public IPrintingLibrary {
public:
    std::unique_ptr<IPrinterDevice> NewPrinter(int dotsPerInch, double marginMillimetres) override {
        return std::make_unique<TQtPrinter>(dotsPerInch, marginMillimetres);
    }

    bool WriteSvg(QIODevice& output, std::string_view title, int dotsPerInch, QSize size,
                  const QPicture& picture) override {
        QSvgGenerator generator;
        generator.setOutputDevice(&output);
        generator.setTitle(ToQt(title));
        generator.setResolution(dotsPerInch);
        generator.setSize(size);
        // One picture unit is one SVG unit; the resolution only sets the physical size: 960 units
        // at 96 dpi are 254 mm.
        generator.setViewBox(QRect(QPoint(), size));
        QPainter painter;
        if (!painter.begin(&generator))
            return false;
        painter.drawPicture(0, 0, picture);
        // Qt writes the SVG text to the output here, not while drawing.
        painter.end();
        return true;
    }
};

}  // namespace
}  // namespace tessel

tessel::IPrintingLibrary* PrintingLibrary() {
    // Built on the first call and kept until exit; callers must not delete it.
    static tessel::TQtPrinting library;
    return &library;
}
