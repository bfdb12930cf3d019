// The SLG output settings as the window keeps them. The core's own settings belong to the song
// thread: every job that writes or lists takes a copy of these and applies it there first.
#pragma once

#include <cstdint>
#include <string>

namespace Gui {

struct SlgSettings {
    bool noComment = false;
    bool appendTimeToEnd = false;
    std::string creator;
    int32_t centerC = 0;  // 0: middle C is C3, 1: C4

    // Puts the values into Parametor and MusicNote; only on the song thread.
    void Apply() const;
    bool operator==(const SlgSettings&) const = default;
};

}  // namespace Gui
