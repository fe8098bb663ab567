#pragma once

#include <QSize>
#include <functional>
#include <memory>
#include <string_view>

class QPaintDevice;
class QPainter;

inline namespace tessel {

/// Where printing goes: a printer or a PDF file, with its paper.
class TPrinter {
public:
    TPrinter();
    ~TPrinter();

    /// Lets the user choose, in a window named "PrintDialog". Answers whether they accepted.
    bool Setup();
    void SetOutputFile(std::string_view fileName);
    bool IsMonochrome() const;

    /// For making fonts.
    const QPaintDevice& Device() const;
    /// Within the margins, in the device's pixels.
    QSize PageSize() const;

    /// Has the pages drawn, counting from 0. If `drawPage` throws, nothing is printed and no file is touched.
    void Print(std::string_view title, int pageCount, const std::function<void(QPainter&, int page)>& drawPage);

private:
    friend class TPrintJob;
    /// Qt's printing module is loaded with the first printer.
    std::unique_ptr<class IPrinterDevice> FPrinter;
};

/// A print job whose pages are drawn one call at a time, so that the event loop can run between them. Ended without
/// Finish, it prints nothing and touches no file. One at a time on a printer.
class TPrintJob {
public:
    /// Throws when the printer cannot be printed on.
    TPrintJob(TPrinter& printer, std::string_view title);
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;
    ~TPrintJob();

    void DrawPage(const std::function<void(QPainter&)>& draw);
    /// Hands the pages to the printer, or writes the file.
    void Finish();

private:
    void Abandon();
    void PutBackTarget();

    TPrinter& FPrinter;
    std::unique_ptr<QPainter> FPainter;
    /// The file asked for, which the job writes as a draft in a private folder until Finish.
    std::string FTarget, FDraft;
    std::unique_ptr<class TTempDirectory> FDraftFolder;
    int FPages = 0;
    bool FEnded = false;
};

/// Keeps the user's choice while the program runs. Made on first use, which asks the system for its printers.
TPrinter& Printer();

}  // namespace tessel
