// Finding rows of a listing: by a text as the rows are shown, and by measure. Works on the rows'
// bytes, so that it can run on any thread while the window shows the same rows.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DisplayText.h"

namespace Gui {

// A text to find: letters of either case match, and a blank (or a run of them) matches any run
// of blanks and tabs, so that "1:C3 96" finds the row whose fields are shown as columns.
class RowFinder {
public:
    explicit RowFinder(const QString& text);
    bool Empty() const { return units_.empty(); }
    // Whether the row, as it is shown (decoded for the eye), holds the text.
    bool Matches(std::string_view row) const;

private:
    bool MatchesText(const QString& row) const;

    static constexpr char16_t kBlankRun = 0xFFFF;  // stands for one or more blanks
    std::vector<char16_t> units_;                  // folded to lower case
    std::string ascii_;  // the same in bytes, when every unit is ASCII (else empty)
};

// The rows that hold the text, in order; empty when stop was set before the end.
std::vector<int32_t> FindRows(const RowStore& rows, const RowFinder& finder,
                              const std::atomic<bool>* stop = nullptr);

// The measure of a row's time ("012|3|240" is 12), when its first field is a time.
std::optional<int32_t> RowMeasure(std::string_view row);

// The first row of a measure: the first row of that measure, else the first of the nearest later
// measure, else the last row with a time; nullopt when no row has a time.
std::optional<size_t> FirstRowOfMeasure(const RowStore& rows, int32_t measure);

}  // namespace Gui
