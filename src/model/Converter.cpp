#include "model/Converter.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"
#include "slg/LineInput.h"

using namespace MyGlobal;

void SortEventsByKey(std::vector<SortKey>& keys, std::vector<EventPtr>& events) {
    // A song read track by track is a few ascending runs (one per track): merging neighbouring
    // runs until one is left sorts it in a few passes, and merging is stable, so equal keys
    // keep their order.
    const size_t n = keys.size();
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < n; ++i)
        if (keys[i] < keys[i - 1]) runs.push_back(i);
    if (runs.size() == 1) return;  // already in song order
    runs.push_back(n);
    std::vector<uint32_t> order(n), buffer(n);
    std::iota(order.begin(), order.end(), 0u);
    auto less = [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
    while (runs.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t r = 0; r + 1 < runs.size(); r += 2) {
            const size_t lo = runs[r], mid = runs[r + 1];
            const size_t hi = r + 2 < runs.size() ? runs[r + 2] : mid;
            std::merge(order.begin() + lo, order.begin() + mid, order.begin() + mid,
                       order.begin() + hi, buffer.begin() + lo, less);
            merged.push_back(hi);
            Platform::Yield();
        }
        order.swap(buffer);
        runs = std::move(merged);
    }
    std::vector<SortKey> sortedKeys;
    std::vector<EventPtr> sortedEvents;
    sortedKeys.reserve(n);
    sortedEvents.reserve(n);
    for (uint32_t i : order) {
        sortedKeys.push_back(keys[i]);
        sortedEvents.push_back(std::move(events[i]));
    }
    keys = std::move(sortedKeys);
    events = std::move(sortedEvents);
}

void Converter::Clear() {
    MyGlobal::Clear();
}

namespace {

const char kNotMidi[] = "このファイルはSMF或いはSLGではありません。";
const char kNoMemory[] = "メモリが足りません。処理を中止します。";

bool IsSMF(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 4) == "MThd";
}
bool IsSLG(std::string_view bytes) {
    return bytes.size() >= 9 && bytes.substr(0, 9) == "%MIDIFILE";
}

}  // namespace

bool Converter::Read(const std::string& path) {
    Clear();
    gF = path;
    std::string bytes, detail;
    FileIO::ReadError error;
    try {
        // The first bytes decide before the rest is read, so a device that never ends is
        // refused at once.
        error = FileIO::ReadWholeFile(
            path, bytes, detail, FileIO::kInputLimit,
            [](std::string_view first) { return IsSMF(first) || IsSLG(first); }, 9);
    } catch (const std::bad_alloc&) {
        Message::DialogStopShow(kNoMemory);
        return false;
    }
    switch (error) {
        case FileIO::ReadError::None:
            return ReadBytes(std::move(bytes));
        case FileIO::ReadError::Refused:
            Message::DialogStopShow(kNotMidi);
            return false;
        case FileIO::ReadError::TooLarge:
            Message::DialogStopShow("ファイルが大きすぎます。処理を中止します。",
                                    "読み込めるファイルは" +
                                        Utility::IntText(FileIO::kInputLimit >> 20) +
                                        "MBまでです。");
            return false;
        default:
            Message::DialogStopShow("ファイルを開くことができません。",
                                    FileIO::ReadErrorText(error, detail));
            return false;
    }
}

bool Converter::ReadBytes(std::string bytes) {
    Clear();
    // The working copies describe the song just cleared; drop them so its events go too.
    MThd.reset();
    MTrk.clear();
    XFrk.clear();
    Events.clear();
    SortOrder.clear();
    if (!IsSMF(bytes) && !IsSLG(bytes)) {
        Message::DialogStopShow(kNotMidi);
        return false;
    }
    gB = std::make_shared<ByteReader>(std::move(bytes));
    gProgress = 0;
    gProgressCanceled = false;
    Message::CurrentSink().ProgressShow("Kadenzo:読込中", 0, 0, "");
    try {
        return ReadThread();
    } catch (const std::bad_alloc&) {
        // Whatever was read is let go before the message, which may need memory itself.
        gProgressCanceled = true;
        Clear();
        Message::DialogStopShow(kNoMemory);
        return false;
    }
}

bool Converter::ReadThread() {
    ByteReader& stream = *gB;
    stream.SetPosition(0);
    const bool isSMF = stream.Read(4) == "MThd";
    bool ok;
    if (!isSMF) {
        // The document is read from the line after its identification line.
        gT = gB;
        gB.reset();
        gT->SetPosition(0);
        MyReadWrite::SkipLine(*gT);
        Message::CurrentSink().ProgressSetParameter(0, static_cast<int64_t>(gT->Length()),
                                                    "SLGファイルを読込中");
        ok = ReadSLG(*gT);
    } else {
        Message::CurrentSink().ProgressSetParameter(0, static_cast<int64_t>(stream.Length()),
                                                    "SMFファイルを読込中");
        ok = ReadSMF(stream);
    }
    gProgressCanceled = true;
    if (!ok) {
        Clear();
        return false;
    }
    SortEventsByKey(gSortOrder, gEvents);
    return true;
}

bool Converter::Prepare(const WriteOptions& options) {
    SortOrder.clear();
    Events.clear();
    MTrk.clear();
    XFrk.clear();
    MThd.reset();
    if (!gMThd) return false;

    SortOrder = gSortOrder;
    Events = gEvents;
    const bool format0 = options.format == 0;
    const bool format1 = options.format == 1;

    if (options.xfsm && format1) XFAppendSM();
    if (options.lyric) {
        if (format1) {
            XFAppendLyric();
        } else if (format0) {
            XFAppend0Lyric();
            SortWorkingCopies();
        }
    }
    if (format0) {
        if (gMThd->Format != 0) {
            EraseEndOfTrack();
            ChangeTo0();
        } else {
            KeepTrack();
        }
        if (options.xfsm) XFReplaceSM();
    } else {
        if (options.reConstruct) {
            EraseEndOfTrack();
            ChangeTo1();
        } else {
            KeepTrack();
        }
        if (options.xfsm || options.lyric) {
            for (TrackPtr& track : XFrk) {
                track->TrackNumber = static_cast<int32_t>(MTrk.size());
                MTrk.push_back(track);
            }
        }
    }
    MThd->NumOfTracks = static_cast<int32_t>(MTrk.size());
    return true;
}

bool Converter::Write(const WriteOptions& options, const std::string& outputPath) {
    try {
        if (!Prepare(options)) return false;
        return options.fileType == WriteOptions::FileType::SMF ? WriteSMF(outputPath)
                                                               : WriteSLG(outputPath);
    } catch (const std::bad_alloc&) {
        MThd.reset();
        MTrk.clear();
        XFrk.clear();
        Events.clear();
        SortOrder.clear();
        Message::DialogStopShow(kNoMemory);
        return false;
    }
}

void Converter::SortWorkingCopies() {
    SortEventsByKey(SortOrder, Events);
}

// The XF conversions of style messages and karaoke lyrics come with the XF support.
void Converter::XFAppendSM() {}
void Converter::XFReplaceSM() {}
void Converter::XFAppendLyric() {}
void Converter::XFAppend0Lyric() {}
