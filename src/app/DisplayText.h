// Bytes of the song shown for the eye. Event data have no encoding of their own: a field is shown
// as UTF-8 when it is valid UTF-8, otherwise as Shift_JIS. Nothing here changes a byte of the
// song; only what is drawn.
#pragma once

#include <QFont>
#include <QString>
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

// How rows are drawn and measured in one font: tabs expanded to stops of eight spaces, so that
// the width measured is the width drawn. Usable on any thread.
class RowLayout {
public:
    explicit RowLayout(const QFont& font);
    int Width(std::string_view row) const;
    void Draw(QPainter& painter, const QRect& rect, const QString& text) const;
    static constexpr int kMargin = 3;  // on each side of a row

private:
    QFont font_;
    double tab_ = 0;
    double ascii_[128] = {};
};

}  // namespace Gui
