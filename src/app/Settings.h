// The SLG output settings as the window keeps them; every job that writes or lists is given the
// core's form of them.
#pragma once

#include <cstdint>
#include <string>

#include "model/SlgSettings.h"

namespace Gui {

struct SlgSettings {
    bool noComment = false;
    bool appendTimeToEnd = false;
    std::string creator;
    int32_t centerC = 0;  // 0: middle C is C3, 1: C4

    // The settings as the core takes them.
    ::SlgSettings Core() const { return {noComment, appendTimeToEnd, creator, centerC}; }
    bool operator==(const SlgSettings&) const = default;
};

}  // namespace Gui
