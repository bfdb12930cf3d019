/*
 * Decodes row bytes for display and lays rows out in aligned columns. DecodeForEye tries UTF-8,
 * then Shift_JIS, then Latin-1, and RowText applies it to each tab-separated field on its own.
 * RowLayout::Place is the one placement routine: run over raw bytes it gives the width a row needs
 * (Width, Measure), run over decoded text it gives where each piece is drawn (Draw, Pieces), so
 * drawing lands where measuring said. Measure first widens the columns over all rows with Widen,
 * then takes the widest placed row.
 */
#include "app/DisplayText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace Gui {

QString DecodeForEye(std::string_view bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) return text;
    // A decoder per thread: the browser decodes on the song thread and on the window's.
    thread_local QStringDecoder shiftJis("Shift_JIS", QStringDecoder::Flag::Stateless);
    // Shift_JIS output is not checked for errors; when that codec is unavailable, Latin-1 maps
    // each byte to one character, so decoding always yields text.
    if (shiftJis.isValid()) return shiftJis.decode(view);
    return QString::fromLatin1(view);
}

QString RowText(std::string_view row) {
    QString text;
    size_t start = 0;
    for (;;) {
        const size_t tab = row.find('\t', start);
        // Each field is decoded alone, so one field that is not UTF-8 falls back without changing
        // how the others decode; substr with npos takes the rest of the row.
        text += DecodeForEye(row.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return text;
        text += QLatin1Char('\t');
        start = tab + 1;
    }
}

namespace {

// The views a row is handled in: its bytes while it is measured, its decoded text while it is
// drawn.
bool IsBlank(char c) {
    return c == ' ';
}
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ');
}
char16_t Unit(char c) {
    return static_cast<unsigned char>(c);
}
char16_t Unit(QChar c) {
    return c.unicode();
}
std::string_view Sub(std::string_view text, size_t begin, size_t size) {
    return text.substr(begin, size);
}
QStringView Sub(QStringView text, size_t begin, size_t size) {
    return text.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(size));
}

template <class View>
View Trimmed(View text) {
    // Only spaces are trimmed; callers pass single fields, already split on tabs.
    size_t begin = 0, end = static_cast<size_t>(text.size());
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return Sub(text, begin, end - begin);
}

template <class View>
bool HasBlank(View text) {
    for (auto c : text)
        if (IsBlank(c)) return true;
    return false;
}

// A value written for a column of figures: a number, a note length ("0|470"), a signed bend.
template <class View>
bool IsNumeric(View text) {
    if (text.empty()) return false;
    for (auto c : text) {
        const char16_t u = Unit(c);
        if (!((u >= '0' && u <= '9') || u == '|' || u == '-' || u == '+')) return false;
    }
    return true;
}

// The channel of a channel event with its colon (" 1:C3" gives "1:" and "C3"); false for other
// events.
template <class View>
bool SplitChannel(View field, View& channel, View& keyword) {
    const View text = Trimmed(field);
    size_t digits = 0;
    while (digits < static_cast<size_t>(text.size()) && digits < 3 && Unit(text[digits]) >= '0' &&
           Unit(text[digits]) <= '9')
        ++digits;
    // One to three digits, then a colon: "1:C3" splits after index 1, while "1234:x" fails because
    // its fourth character is not a colon, and "12" fails for lack of one.
    if (digits == 0 || digits >= static_cast<size_t>(text.size()) || Unit(text[digits]) != ':')
        return false;
    channel = Sub(text, 0, digits + 1);
    keyword = Sub(text, digits + 1, static_cast<size_t>(text.size()) - digits - 1);
    return true;
}

// Calls f(index, field) for each tab-separated field of a row.
template <class View, class F>
void ForEachField(View row, F f) {
    size_t start = 0;
    const size_t size = static_cast<size_t>(row.size());
    for (int index = 0;; ++index) {
        size_t tab = start;
        while (tab < size && Unit(row[tab]) != '\t')
            ++tab;
        // Empty fields are passed on too, so field indexes stay matched to columns; a row without
        // tabs is a single field.
        f(index, Sub(row, start, tab - start));
        if (tab >= size) return;
        start = tab + 1;
    }
}

}  // namespace

RowLayout::RowLayout(const QFont& font) : font_(font), metrics_(font_) {
    for (int c = 32; c < 127; ++c)
        ascii_[c] = metrics_.horizontalAdvance(QLatin1Char(static_cast<char>(c)));
    // Two figures' worth between columns: clearly apart, yet a row of a note still reads as one.
    gap_ = 1.5 * ascii_[static_cast<int>('0')];
}

double RowLayout::Advance(std::string_view bytes) const {
    // Rows are mostly ASCII (times, keywords, numbers, hexadecimal): those fields are added up
    // from a table; only a field with other bytes is decoded and measured.
    double width = 0;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127) return metrics_.horizontalAdvance(DecodeForEye(bytes));
        width += ascii_[byte];
    }
    return width;
}

double RowLayout::Advance(QStringView text) const {
    // Measured as the row's bytes were, so that a row is drawn where it was measured.
    double width = 0;
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() >= 127)
            return metrics_.horizontalAdvance(text.toString());
        width += ascii_[c.unicode()];
    }
    return width;
}

template <class View, class Emit>
double RowLayout::Place(View row, const RowColumns& columns, Emit draw) const {
    // Example: with a time column 64 wide and a gap of 12, events start at 76; with channel 16,
    // keyword 24 and event 30, values start at 76 + 40 + 12 = 128; value widths 24, 0, 16 put the
    // comment at 128 + 36 + 28 = 192.
    const double eventStart = columns.time + gap_;
    const double valueStart =
        eventStart + std::max(columns.channel + columns.keyword, columns.event) + gap_;
    double commentStart = valueStart;
    for (double value : columns.value)
        if (value > 0) commentStart += value + gap_;
    double end = 0;        // where the last piece drawn ends
    double column = 0;     // where the next value column starts
    bool comment = false;  // the comment has begun: the rest follows it
    auto put = [&](double x, View piece) {
        if (piece.empty()) return;
        draw(x, piece);
        end = x + Advance(piece);
    };
    ForEachField(row, [&](int index, View field) {
        // Each piece starts at least a gap after the previous one ends, so a field wider than its
        // column pushes the rest right instead of overlapping.
        const double after = end > 0 ? end + gap_ : 0;
        if (index == 0) {
            put(0, Trimmed(field));
            return;
        }
        if (index == 1) {
            column = valueStart;
            View channel, keyword;
            if (SplitChannel(field, channel, keyword)) {
                // The colon column is fixed, so channel numbers right-align against it and
                // keywords left-align after it.
                const double colon = std::max(eventStart + columns.channel, after);
                put(colon - Advance(channel), channel);
                put(colon, keyword);
            } else {
                put(std::max(eventStart, after), Trimmed(field));
            }
            return;
        }
        const View text = Trimmed(field);
        // A field starting with ';' opens the comment at the comment column; every later field
        // just follows the one before it.
        if (comment || (!text.empty() && Unit(text[0]) == ';')) {
            put(std::max(comment ? 0.0 : commentStart, after), text);
            comment = true;
            return;
        }
        const int value = index - 2;
        if (value >= RowColumns::kValues) {
            put(after, text);
            return;
        }
        const double width = columns.value[value];
        if (IsNumeric(text))
            put(std::max(column + width - Advance(text), after), text);
        else
            put(std::max(column, after), text);
        // A column no row had a figure for is 0 wide and takes no space.
        if (width > 0) column += width + gap_;
    });
    return end;
}

void RowLayout::Widen(RowColumns& columns, std::string_view row) const {
    ForEachField(row, [&](int index, std::string_view field) {
        const std::string_view text = Trimmed(field);
        if (index == 0) {
            columns.time = std::max(columns.time, Advance(text));
        } else if (index == 1) {
            std::string_view channel, keyword;
            if (SplitChannel(field, channel, keyword)) {
                columns.channel = std::max(columns.channel, Advance(channel));
                // Texts with blanks do not widen the keyword or event column, so one long text
                // does not push every row's values out; Place moves only that row past the column.
                if (!HasBlank(keyword))
                    columns.keyword = std::max(columns.keyword, Advance(keyword));
            } else if (!HasBlank(text)) {
                columns.event = std::max(columns.event, Advance(text));
            }
        } else if (index - 2 < RowColumns::kValues && IsNumeric(text)) {
            double& value = columns.value[index - 2];
            value = std::max(value, Advance(text));
        }
    });
}

int RowLayout::Width(const RowColumns& columns, std::string_view row) const {
    const double end = Place(row, columns, [](double, std::string_view) {});
    return static_cast<int>(std::ceil(end)) + 2 * kMargin;
}

RowColumns RowLayout::Measure(const RowStore& rows, const std::atomic<bool>* stop) const {
    RowColumns columns;
    const size_t size = rows.Size();
    for (size_t i = 0; i < size; ++i) {
        // The stop flag is read once every 4096 rows; a stopped measure returns empty columns.
        if (stop && (i & 0xFFF) == 0 && *stop) return {};
        Widen(columns, rows.Row(i));
    }
    // A second pass is needed: a row's width depends on the final column widths, known only after
    // the first pass.
    int widest = 0;
    for (size_t i = 0; i < size; ++i) {
        if (stop && (i & 0xFFF) == 0 && *stop) return {};
        widest = std::max(widest, Width(columns, rows.Row(i)));
    }
    columns.width = widest;
    return columns;
}

std::vector<RowLayout::Piece> RowLayout::Pieces(const QString& text,
                                                const RowColumns& columns) const {
    std::vector<Piece> pieces;
    Place(QStringView(text), columns, [&](double x, QStringView piece) {
        pieces.push_back({x, piece.toString()});
    });
    return pieces;
}

void RowLayout::Draw(QPainter& painter, const QRect& rect, const QString& text,
                     const RowColumns& columns) const {
    // Centres the text in the row: a 20-high row with ascent 12 and descent 4 puts the baseline 14
    // below its top.
    const double baseline =
        rect.top() + (rect.height() + metrics_.ascent() - metrics_.descent()) / 2;
    painter.setFont(font_);
    Place(QStringView(text), columns, [&](double x, QStringView piece) {
        painter.drawText(QPointF(rect.left() + kMargin + x, baseline), piece.toString());
    });
}

}  // namespace Gui
