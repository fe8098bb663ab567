#pragma once

#include <memory>
#include <string_view>

class QIODevice;
class QPagedPaintDevice;
class QPicture;
class QSize;

inline namespace tessel {

/// A printer of the system's, or a PDF file, with its paper.
class IPrinterDevice {
public:
    virtual ~IPrinterDevice() = default;

    /// What the pages are drawn on.
    virtual QPagedPaintDevice& Device() = 0;
    /// Lets the user choose, in a window named "PrintDialog". Answers whether they accepted.
    virtual bool Setup() = 0;
    /// Empty for a printer.
    virtual std::string OutputFile() const = 0;
    virtual void SetOutputFile(std::string_view fileName) = 0;
    virtual bool IsMonochrome() const = 0;
    /// What the job is called, and by whom it is printed.
    virtual void SetDocument(std::string_view title, std::string_view creator) = 0;
    /// Drops the job that painting has begun. Answers false where the job cannot be dropped.
    virtual bool Abort() = 0;
};

/// What needs Qt's printing and SVG modules, which a start does not: they live in a library of their own, which is
/// loaded at its first use and answers this through its one exported entry, `PrintingLibrary`. (Icons are drawn from
/// their SVG files by Qt's image plugin, which needs no printing.) Main thread only.
class IPrintingLibrary {
public:
    virtual std::unique_ptr<IPrinterDevice> NewPrinter(int dotsPerInch, double marginMillimetres) = 0;
    /// Writes the picture as an SVG document of that size, in pixels of that resolution. Answers false when it
    /// could not be painted.
    virtual bool WriteSvg(QIODevice& output, std::string_view title, int dotsPerInch, QSize size,
                          const QPicture& picture) = 0;

protected:
    ~IPrintingLibrary() = default;
};

/// The library, loaded at the first call. Throws EPackageError when it cannot be loaded.
IPrintingLibrary& QtPrinting();

}  // namespace tessel

extern "C" tessel::IPrintingLibrary* PrintingLibrary();
