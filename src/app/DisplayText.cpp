#include "app/DisplayText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringDecoder>
#include <cmath>

namespace Gui {

QString DecodeForEye(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) return text;
    // A decoder per thread: the browser decodes on the song thread and on the window's.
    thread_local QStringDecoder shiftJis("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (shiftJis.isValid()) return shiftJis.decode(view);
    return QString::fromLatin1(view);
}

QString RowText(std::string_view row) {
    QString text;
    size_t start = 0;
    for (;;) {
        const size_t tab = row.find('\t', start);
        text += DecodeForEye(row.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return text;
        text += QLatin1Char('\t');
        start = tab + 1;
    }
}

RowLayout::RowLayout(const QFont& font) : font_(font) {
    const QFontMetricsF metrics(font_);
    tab_ = 8 * metrics.horizontalAdvance(QLatin1Char(' '));
    for (int c = 32; c < 127; ++c)
        ascii_[c] = metrics.horizontalAdvance(QLatin1Char(static_cast<char>(c)));
}

int RowLayout::Width(std::string_view row) const {
    // Rows are mostly ASCII (times, keywords, numbers, hexadecimal): those fields are added up
    // from a table; only a field with other bytes is decoded and measured.
    std::unique_ptr<QFontMetricsF> metrics;
    double x = 0;
    size_t start = 0;
    for (;;) {
        const size_t tab = row.find('\t', start);
        const std::string_view field =
            row.substr(start, tab == std::string_view::npos ? tab : tab - start);
        bool ascii = true;
        double width = 0;
        for (char c : field) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 || byte >= 127) {
                ascii = false;
                break;
            }
            width += ascii_[byte];
        }
        if (!ascii) {
            if (!metrics) metrics = std::make_unique<QFontMetricsF>(font_);
            width = metrics->horizontalAdvance(DecodeForEye(field));
        }
        x += width;
        if (tab == std::string_view::npos) break;
        x = tab_ > 0 ? (std::floor(x / tab_) + 1) * tab_ : x;
        start = tab + 1;
    }
    return static_cast<int>(std::ceil(x)) + 2 * kMargin;
}

void RowLayout::Draw(QPainter& painter, const QRect& rect, const QString& text) const {
    // Each field at the tab stop after the previous one, as Width counts it.
    const QFontMetricsF metrics(font_);
    const double baseline = rect.top() + (rect.height() + metrics.ascent() - metrics.descent()) / 2;
    double x = 0;
    painter.setFont(font_);
    for (const QString& field : text.split(QLatin1Char('\t'))) {
        if (!field.isEmpty()) painter.drawText(QPointF(rect.left() + kMargin + x, baseline), field);
        x += metrics.horizontalAdvance(field);
        x = tab_ > 0 ? (std::floor(x / tab_) + 1) * tab_ : x;
    }
}

}  // namespace Gui
