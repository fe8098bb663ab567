#include "tavrin/insight/completion/CompletionRow.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <vector>

#include "base/Utf8.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int Indent = 2;
constexpr int MeasureFlags = Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;

bool UseEditorFont() {
    return EnvironmentOptions().CodeInsightUseEditorFontPropField.Value();
}

TEditorFont& EditorFont() {
    return EnvironmentOptions().GetEdFont();
}

/// The editor font's size makes a row no lower than it.
void FitEditorFont(QRect& rect) {
    if (UseEditorFont() && EditorFont().Size() > rect.height())
        rect.setBottom(rect.top() + EditorFont().Size() - 1);
}

std::string TopBufferFileName() {
    const Ref<IOTAEditorServices> editors = Service<IOTAEditorServices>();
    const Ref<IOTAEditBuffer> buffer = editors ? editors->GetTopBuffer() : nullptr;
    return buffer ? buffer->GetFileName() : std::string();
}

Ref<IOTAHighlighter> TopViewHighlighter() {
    const Ref<IOTAEditorServices> editors = Service<IOTAEditorServices>();
    const TEditView* view = editors ? TEditView::Of(editors->GetTopView()) : nullptr;
    const auto highlighters = Service<THighlightManager>();
    if (!view || !highlighters)
        return nullptr;
    const int index = highlighters->LookupHighlighter(view->GetSyntaxLang());
    return index >= 0 ? highlighters->GetHighlighter(index) : nullptr;
}

/// Paints one row's texts with the fonts and colours that its state asks for.
class TRowPainter {
public:
    TRowPainter(QPainter& canvas, bool doDraw, bool drawingHintText, bool greyed)
        : FCanvas(canvas),
          FDoDraw(doDraw),
          FHint(drawingHintText),
          FGreyed(greyed),
          FSelected(canvas.pen().color() == QApplication::palette().color(QPalette::HighlightedText)) {}

    bool Selected() const { return FSelected; }

    void SetItemFont(int attribute, bool bold) {
        QFont font = FCanvas.font();
        font.setBold(bold);
        font.setItalic(false);
        font.setUnderline(false);
        FCanvas.setFont(font);
        FCanvas.setPen(ToQColor(ItemColor(attribute)));
    }

    /// Measures the text at the pen's left and top, and draws it there.
    QRect Text(const QRect& at, std::string_view text) {
        const QString shown = ToQt(text);
        const QRect measured = FCanvas.fontMetrics().boundingRect(at, MeasureFlags | Qt::TextDontClip, shown);
        const QRect extent(at.topLeft(), QSize(FCanvas.fontMetrics().horizontalAdvance(shown), measured.height()));
        if (FDoDraw)
            FCanvas.drawText(extent, MeasureFlags, shown);
        return extent;
    }

private:
    TColor ItemColor(int attribute) const {
        const TSyntaxAttributes& colors = EnvironmentOptions().GetEdColors();
        if (FHint)
            return clWindowText;
        if (FSelected)
            return colors[aiMarkedBlock].Foreground();
        if (FGreyed)
            return clGrayText;
        if (attribute == aiPlainText)
            attribute = aiIdentifier;
        return attribute >= 0 && attribute < static_cast<int>(colors.size()) ? colors[attribute].Foreground()
                                                                             : colors[aiIdentifier].Foreground();
    }

    QPainter& FCanvas;
    bool FDoDraw, FHint, FGreyed, FSelected;
};

/// The text cut into stretches of one syntax code, each with its code.
std::vector<std::pair<std::string_view, int>> HighlightedRuns(IOTAHighlighter& highlighter, std::string_view text) {
    std::vector<uint8_t> codes(text.size());
    highlighter.Tokenize(0, text, codes);
    std::vector<std::pair<std::string_view, int>> runs;
    for (size_t start = 0; start < text.size();) {
        size_t end = start + 1;
        while (end < text.size() && codes[end] == codes[start])
            ++end;
        // A run never ends inside a character.
        while (end < text.size() && IsUtf8Continuation(text[end]))
            ++end;
        runs.emplace_back(text.substr(start, end - start), codes[start]);
        start = end;
    }
    return runs;
}

}  // namespace

int CompletionClassWidth(QPainter& canvas, std::string_view fileName) {
    const Ref<IOTACodeInsightServices> services = Service<IOTACodeInsightServices>();
    int width = 0;
    for (int index = 0; services && index < services->GetCodeInsightManagerCount(); ++index) {
        const Ref<IOTACodeInsightManager> manager = services->GetCodeInsightManager(index);
        if (manager && (fileName.empty() || manager->HandlesFile(fileName)))
            width = std::max(width, canvas.fontMetrics().horizontalAdvance(ToQt(manager->GetLongestItem())));
    }
    return width;
}

void DrawText(QRect& rect, QPainter& canvas, bool doDraw, bool drawingHintText, IOTACodeInsightSymbolList& symbolList,
              int index, std::string_view text, std::string_view typeText, std::string_view extraText) {
    if (symbolList.GetCount() <= 0)
        return;
    const bool greyed = (symbolList.GetViewerVisibilityFlags(index) & ViewerVisibility::Greyed) != 0;
    FitEditorFont(rect);
    int classWidth = 0;
    {
        const QFont saved = canvas.font();
        if (UseEditorFont()) {
            QFont font = saved;
            font.setFamily(ToQt(EditorFont().Name()));
            font.setPointSize(EditorFont().Size());
            canvas.setFont(font);
        }
        classWidth = CompletionClassWidth(canvas, TopBufferFileName());
        canvas.setFont(saved);
    }
    const Ref<ICodeInsightSymbolAttribute> attributes = Supports<ICodeInsightSymbolAttribute>(&symbolList);
    DrawText(rect, canvas, doDraw, drawingHintText, symbolList.GetSymbolClassText(index), text, typeText, extraText,
             greyed, classWidth, attributes ? attributes->GetSymbolAttribute(index) : -1);
}

void DrawText(QRect& rect, QPainter& canvas, bool doDraw, bool drawingHintText, std::string_view classText,
              std::string_view text, std::string_view typeText, std::string_view extraText, bool greyed, int classWidth,
              int typeAttribute) {
    FitEditorFont(rect);
    int maxBottom = rect.bottom();
    canvas.save();
    if (UseEditorFont()) {
        QFont font = canvas.font();
        font.setFamily(ToQt(EditorFont().Name()));
        font.setPointSize(EditorFont().Size());
        canvas.setFont(font);
    }
    TRowPainter row(canvas, doDraw, drawingHintText, greyed);
    if (doDraw && !drawingHintText) {
        const TSyntaxAttributes& colors = EnvironmentOptions().GetEdColors();
        canvas.fillRect(rect, ToQColor((row.Selected() ? colors[aiMarkedBlock] : colors[aiWhitespace]).Background()));
    }
    const Ref<IOTAHighlighter> highlighter = TopViewHighlighter();
    int total = 0;
    QRect pen = rect.adjusted(Indent, 0, 0, 0);
    const auto grow = [&](const QRect& extent) { maxBottom = std::max(maxBottom, extent.bottom()); };

    if (!classText.empty()) {
        row.SetItemFont(aiReservedWord, false);
        grow(row.Text(pen, classText));
        total = classWidth;
        pen.setLeft(pen.left() + classWidth);
    }
    if (!text.empty()) {
        row.SetItemFont(aiIdentifier, !UseEditorFont());
        const QRect extent = row.Text(pen, text);
        total += extent.width();
        pen.setLeft(extent.right() + 1);
        grow(extent);
    }
    QRect extra;
    if (!extraText.empty()) {
        row.SetItemFont(aiIdentifier, false);
        const int width = canvas.fontMetrics().horizontalAdvance(ToQt(extraText));
        extra = QRect(rect.right() + 1 - width, pen.top(), width, canvas.fontMetrics().height());
    }
    if (typeAttribute >= 0) {
        row.SetItemFont(typeAttribute, false);
        const QRect extent = row.Text(pen, typeText);
        total += extent.width();
        pen.setLeft(extent.right() + 1);
        grow(extent);
    } else if (highlighter && !typeText.empty()) {
        for (const auto& [run, code] : HighlightedRuns(*highlighter, typeText)) {
            row.SetItemFont(code, false);
            QRect at = pen;
            if (!extraText.empty() && extra.left() < at.left() + canvas.fontMetrics().horizontalAdvance(ToQt(run)))
                at.setRight(extra.left() - 1);
            const QRect extent = row.Text(at, run);
            total += extent.width();
            pen.setLeft(extent.right() + 1);
            grow(extent);
        }
    }
    if (highlighter && !extraText.empty()) {
        for (const auto& [run, code] : HighlightedRuns(*highlighter, extraText)) {
            row.SetItemFont(code, false);
            const QRect extent = row.Text(extra, run);
            total += extent.width();
            extra.setLeft(extent.right() + 1);
            grow(extent);
        }
    }
    canvas.restore();
    rect.setRight(rect.left() + total - 1);
    rect.setBottom(maxBottom);
}

}  // namespace tavrin
