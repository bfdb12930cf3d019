// Bytes of the song shown for the eye. Event data have no encoding of their own: a field is shown
// as UTF-8 when it is valid UTF-8, otherwise as Shift_JIS. Nothing here changes a byte of the
// song; only what is drawn.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QRect;

namespace Gui {

QString DecodeForEye(std::string_view bytes);

// A row of tab-separated fields, each decoded on its own (a row may join the program's UTF-8
// comment with Shift_JIS event text).
QString RowText(std::string_view row);

// Rows as bytes in one block: a million rows cost two allocations, not a million.
class RowStore {
public:
    void Append(std::string_view row) {
        bytes_.append(row);
        ends_.push_back(bytes_.size());
    }
    size_t Size() const { return ends_.size(); }
    std::string_view Row(size_t i) const {
        const size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

private:
    std::string bytes_;
    std::vector<size_t> ends_;
};
using Rows = std::shared_ptr<const RowStore>;

// The columns of a listing as drawn in one font: the time; the event, its channel right-aligned
// before the keyword so that the colons line up; the values, each numeric one right-aligned in a
// column of its own; the comment. Widths are measured from the rows themselves. A field wider
// than its column (a system-exclusive dump, a text) pushes the rest of its row to the right.
struct RowColumns {
    static constexpr int kValues = 4;
    double time = 0;
    double channel = 0;  // the widest channel with its colon ("16:")
    double keyword = 0;  // the widest keyword after a channel
    double event = 0;    // the widest other event field without blanks inside it
    double value[kValues] = {};
    int width = 0;  // the widest row as drawn, margins included
    bool operator==(const RowColumns&) const = default;
};

// How rows are measured and drawn in one font. Usable on any thread (one instance per thread).
class RowLayout {
public:
    explicit RowLayout(const QFont& font);
    // First pass over a listing: widens the columns to hold the row.
    void Widen(RowColumns& columns, std::string_view row) const;
    // Second pass: the width of the row drawn in the columns, margins included.
    int Width(const RowColumns& columns, std::string_view row) const;
    // Both passes over a listing; stops early (giving empty columns) when stop is set.
    RowColumns Measure(const RowStore& rows, const std::atomic<bool>* stop = nullptr) const;
    void Draw(QPainter& painter, const QRect& rect, const QString& text,
              const RowColumns& columns) const;
    // Where the pieces of a row are drawn (a channel and its keyword are two), from its left.
    struct Piece {
        double x;
        QString text;
    };
    std::vector<Piece> Pieces(const QString& text, const RowColumns& columns) const;
    double Gap() const { return gap_; }
    static constexpr int kMargin = 3;  // on each side of a row

private:
    double Advance(std::string_view bytes) const;
    double Advance(QStringView text) const;
    // Places the pieces of a row in the columns: draw(x, piece) for each, from the row's left
    // edge; returns where the row ends.
    template <class View, class Emit>
    double Place(View row, const RowColumns& columns, Emit draw) const;

    QFont font_;
    QFontMetricsF metrics_;
    double gap_ = 0;
    double ascii_[128] = {};
};

}  // namespace Gui
