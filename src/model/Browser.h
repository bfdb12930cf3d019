// The rows of the event browser: the track menu, the header row of a listing and one row per
// event (note-offs give none, an end of track only as the last row).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Events.h"
#include "model/SlgSettings.h"

class Song;

namespace Browser {

// The rows of the track menu; "-" stands for a separator.
std::vector<std::string> TrackMenu(const Song& song);

enum class Choice { Track, XFIH, XFKM, All };

// The listing of one choice, its rows written with the settings: the header row, then the event
// rows. A track index out of range, or an XF chunk the song does not have, gives no rows.
std::vector<std::string> Listing(const Song& song, const SlgSettings& settings, Choice choice,
                                 size_t trackIndex = 0);

// Appends the event rows of a list of events.
void ShowEvents(const Song& song, const SlgSettings& settings, const EventList& events,
                std::vector<std::string>& rows);

// The same listing handed over row by row, for a window that keeps the rows in its own form.
// Stops as soon as stop is set (checked once per event) and then returns false.
using RowOutput = std::function<void(std::string_view row)>;
bool Listing(const Song& song, const SlgSettings& settings, Choice choice, size_t trackIndex,
             const RowOutput& output, const std::atomic<bool>& stop);

}  // namespace Browser
