#pragma once

#include <QSize>
#include <functional>
#include <memory>
#include <string_view>

class QPaintDevice;
class QPainter;
class QPrinter;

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
    void DrawPages(int pageCount, const std::function<void(QPainter&, int)>& drawPage);

    std::unique_ptr<QPrinter> FPrinter;
};

/// Keeps the user's choice while the program runs. Made on first use, which asks the system for its printers.
TPrinter& Printer();

}  // namespace tessel
