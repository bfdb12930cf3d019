// The rows of the event browser: the track menu, the header row of a listing and one row per
// event (note-offs give none, an end of track only as the last row).
#pragma once

#include <string>
#include <vector>

#include "model/Events.h"

namespace Browser {

// The rows of the track menu; "-" stands for a separator.
std::vector<std::string> TrackMenu();

enum class Choice { Track, XFIH, XFKM, All };

// The listing of one choice: the header row, then the event rows. A track index out of range,
// or an XF chunk the song does not have, gives no rows.
std::vector<std::string> Listing(Choice choice, size_t trackIndex = 0);

// Appends the event rows of a list of events.
void ShowEvents(const std::vector<EventPtr>& events, std::vector<std::string>& rows);

}  // namespace Browser
