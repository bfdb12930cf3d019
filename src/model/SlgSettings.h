// The SLG settings: comments, the end-of-track time, the creator code of written documents and
// the name of middle C. A value that each read, write or listing is given; the core keeps none.
#pragma once

#include <cstdint>
#include <string>

struct SlgSettings {
    bool pNoComment = false;        // no comments in SLG lines and browser rows
    bool pAppendTimeToEnd = false;  // the end-of-track line carries its time
    std::string pCreator;           // creator code given to written SLG files, when not empty
    int32_t pCenterC = 0;           // middle C (note 60) is C3 (0) or C4 (1)

    bool operator==(const SlgSettings&) const = default;
};
