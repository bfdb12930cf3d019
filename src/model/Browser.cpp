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

void ShowEvents(const std::vector<EventPtr>& events, std::vector<std::string>& rows) {
    if (events.empty()) return;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        std::string text = events[i]->MakeBrowserString();
        if (!text.empty() && !EndsWithEnd(text)) rows.push_back(std::move(text));
        Platform::Yield();
    }
    rows.push_back(events.back()->MakeBrowserString());
}

std::vector<std::string> Listing(Choice choice, size_t trackIndex) {
    std::vector<std::string> rows;
    const ChunkMTrk* chunk = nullptr;
    switch (choice) {
        case Choice::All:
            rows.push_back("@MTrk" + gSeparator + "All");
            ShowEvents(gEvents, rows);
            return rows;
        case Choice::Track:
            if (trackIndex >= gMTrk.size()) return rows;
            chunk = gMTrk[trackIndex].get();
            rows.push_back("@" + chunk->Type + gSeparator +
                           Utility::IntText(int64_t(chunk->TrackNumber) + 1));
            break;
        case Choice::XFIH:
        case Choice::XFKM:
            chunk = (choice == Choice::XFIH ? gXFIH : gXFKM).get();
            if (!chunk) return rows;
            rows.push_back("@" + chunk->Type);
            break;
    }
    ShowEvents(chunk->Events, rows);
    return rows;
}

}  // namespace Browser
