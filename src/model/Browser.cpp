#include "model/Browser.h"

#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/Platform.h"

using namespace MyGlobal;

namespace Browser {

std::vector<std::string> TrackMenu() {
    std::vector<std::string> rows;
    for (size_t i = 0; i < gMTrk.size(); ++i)
        rows.push_back("Track: " + Utility::IntText(int64_t(i) + 1) + ":" + gMTrk[i]->SeqName);
    if (gXFIH || gXFKM) {
        rows.push_back("-");
        if (gXFIH) rows.push_back("Track:XFIH");
        if (gXFKM) rows.push_back("Track:XFKM");
    }
    rows.push_back("-");
    rows.push_back("All Tracks");
    return rows;
}

static bool EndsWithEnd(const std::string& text) {
    return text.size() >= 4 && text.compare(text.size() - 4, 4, "@END") == 0;
}

// Note-offs give no row, and an end of track only when it is the last event.
static bool ShowEvents(const EventList& events, const RowOutput& output,
                       const std::atomic<bool>* stop) {
    if (events.empty()) return true;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        std::string text = events[i]->MakeBrowserString();
        if (!text.empty() && !EndsWithEnd(text)) output(text);
        Platform::Yield();
    }
    output(events.back()->MakeBrowserString());
    return true;
}

void ShowEvents(const EventList& events, std::vector<std::string>& rows) {
    ShowEvents(
        events, [&rows](std::string_view row) { rows.emplace_back(row); }, nullptr);
}

static bool List(Choice choice, size_t trackIndex, const RowOutput& output,
                 const std::atomic<bool>* stop) {
    const ChunkMTrk* chunk = nullptr;
    switch (choice) {
        case Choice::All:
            output("@MTrk" + gSeparator + "All");
            return ShowEvents(gEvents, output, stop);
        case Choice::Track:
            if (trackIndex >= gMTrk.size()) return true;
            chunk = gMTrk[trackIndex].get();
            output("@" + chunk->Type + gSeparator +
                   Utility::IntText(int64_t(chunk->TrackNumber) + 1));
            break;
        case Choice::XFIH:
        case Choice::XFKM:
            chunk = (choice == Choice::XFIH ? gXFIH : gXFKM).get();
            if (!chunk) return true;
            output("@" + chunk->Type);
            break;
    }
    return ShowEvents(chunk->Events, output, stop);
}

std::vector<std::string> Listing(Choice choice, size_t trackIndex) {
    std::vector<std::string> rows;
    List(
        choice, trackIndex, [&rows](std::string_view row) { rows.emplace_back(row); }, nullptr);
    return rows;
}

bool Listing(Choice choice, size_t trackIndex, const RowOutput& output,
             const std::atomic<bool>& stop) {
    return List(choice, trackIndex, output, &stop);
}

}  // namespace Browser
