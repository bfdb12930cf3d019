// The selector of --list: a track number from 1, "all", "xfih" or "xfkm".
#pragma once

#include <string>

#include "model/Browser.h"

class Song;

struct ListChoice {
    bool valid = false;
    Browser::Choice choice = Browser::Choice::All;
    size_t track = 0;  // index from 0, for Browser::Choice::Track

    static ListChoice Parse(const std::string& text);
    // What the loaded song offers, for a selector that names nothing ("1～3、all、xfkm").
    static std::string Offered(const Song& song);
};
