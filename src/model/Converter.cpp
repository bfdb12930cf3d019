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

namespace {

// Merges the ascending runs [0, mid) and [mid, end) of both lists in place, stably (at equal keys
// the first run's elements come first), through a buffer that holds the shorter run.
void MergeTwoRuns(std::vector<SortKey>& keys, std::vector<EventPtr>& events, size_t mid) {
    const size_t n = keys.size();
    if (n - mid <= mid) {
        // The second run into the buffer; merge from the back.
        std::vector<SortKey> bufferKeys(keys.begin() + static_cast<ptrdiff_t>(mid), keys.end());
        std::vector<EventPtr> bufferEvents(
            std::make_move_iterator(events.begin() + static_cast<ptrdiff_t>(mid)),
            std::make_move_iterator(events.end()));
        size_t first = mid, second = bufferKeys.size(), to = n;
        while (second > 0) {
            --to;
            if (first > 0 && bufferKeys[second - 1] < keys[first - 1]) {
                --first;
                keys[to] = keys[first];
                events[to] = std::move(events[first]);
            } else {
                --second;
                keys[to] = bufferKeys[second];
                events[to] = std::move(bufferEvents[second]);
            }
        }
    } else {
        // The first run into the buffer; merge from the front.
        std::vector<SortKey> bufferKeys(keys.begin(), keys.begin() + static_cast<ptrdiff_t>(mid));
        std::vector<EventPtr> bufferEvents(
            std::make_move_iterator(events.begin()),
            std::make_move_iterator(events.begin() + static_cast<ptrdiff_t>(mid)));
        size_t first = 0, second = mid, to = 0;
        while (first < bufferKeys.size()) {
            if (second < n && keys[second] < bufferKeys[first]) {
                keys[to] = keys[second];
                events[to] = std::move(events[second]);
                ++second;
            } else {
                keys[to] = bufferKeys[first];
                events[to] = std::move(bufferEvents[first]);
                ++first;
            }
            ++to;
        }
    }
    Platform::Yield();
}

}  // namespace

void SortEventsByKey(std::vector<SortKey>& keys, std::vector<EventPtr>& events) {
    // A song read track by track is a few ascending runs (one per track): merging neighbouring
    // runs until one is left sorts it in a few passes, and merging is stable, so equal keys
    // keep their order.
    const size_t n = keys.size();
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < n; ++i)
        if (keys[i] < keys[i - 1]) runs.push_back(i);
    if (runs.size() == 1) return;  // already in song order
    if (runs.size() == 2) {
        // A list in song order with a few events appended (lyrics for format 0), or a song of two
        // tracks: one merge in place, without a second copy of the lists.
        MergeTwoRuns(keys, events, runs[1]);
        return;
    }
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
    // Messages of the readers may say where they arose while this read runs.
    struct Position {
        Position() { Message::gReadPosition.Start(); }
        ~Position() { Message::gReadPosition.active = false; }
    } position;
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
    StyleMessagesConverted = 0;
    LyricsExtracted = 0;
    if (!gMThd) return false;

    const bool format0 = options.format == 0;
    const bool format1 = options.format == 1;
    if (options.lyric && format0 && gXFKM) {
        // Room for the lyrics that XFAppend0Lyric appends, so the lists are not moved for them.
        SortOrder.reserve(gSortOrder.size() + gXFKM->Events.size());
        Events.reserve(gEvents.size() + gXFKM->Events.size());
    }
    SortOrder = gSortOrder;
    Events = gEvents;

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

bool ResolveOutput(const OutputRequest& request, WriteOptions& options, std::string& why) {
    why.clear();
    if (!gMThd) {
        why = "no song is loaded";
        return false;
    }
    if (request.format < -1 || request.format > 1) {
        why = "the SMF format to write must be 0 or 1";
        return false;
    }
    if (request.format == 0 && request.byChannel) {
        why = "rebuilding the tracks by channel needs format 1 output";
        return false;
    }
    const int32_t song = gMThd->Format;
    const bool ownTracks = song != 0 && song != 1;  // format 2 (or an unknown format number)
    WriteOptions resolved;
    resolved.fileType = request.fileType;
    if (request.format >= 0)
        resolved.format = request.format;
    else if (request.byChannel)
        resolved.format = 1;
    else
        resolved.format = ownTracks ? -1 : song;
    // Splitting a one-track song into tracks always rebuilds them by channel.
    resolved.reConstruct = request.byChannel || (resolved.format == 1 && song == 0);
    if (ownTracks && resolved.format == 1 && !resolved.reConstruct) {
        why = "a format " + std::to_string(song) +
              " song written as format 1 would keep its tracks and stay format " +
              std::to_string(song) + "; rebuild it by channel to write format 1";
        return false;
    }
    if (ownTracks && resolved.format == -1 && (request.xfText || request.lyrics)) {
        why = "a format " + std::to_string(song) +
              " song keeps its own tracks, where the XF conversions do not apply; write it as "
              "format 0 or rebuild it by channel";
        return false;
    }
    resolved.xfsm = request.xfText;
    resolved.lyric = request.lyrics;
    options = resolved;
    return true;
}

std::vector<OutputNote> Converter::NothingConverted(const WriteOptions& options) const {
    std::vector<OutputNote> notes;
    if (options.format != 0 && options.format != 1) {
        // The song keeps its tracks: the XF steps run for format 0 and format 1 only.
        if (options.xfsm || options.lyric)
            notes.push_back(
                {"XFの変換は行いません。", "フォーマット0か1で書き出すときに行います。"});
        return notes;
    }
    if (options.xfsm && StyleMessagesConverted == 0) {
        int32_t kind = 0;
        std::string text;
        const bool inSong = std::any_of(gEvents.begin(), gEvents.end(), [&](const EventPtr& e) {
            return e->XFExportSM(kind, text);
        });
        if (!inSong || options.format == 1)
            notes.push_back(
                {"XFのスタイルメッセージがありません。", "スタイルメッセージの変換は行いません。"});
        else
            notes.push_back({"書き出すトラックにXFのスタイルメッセージがありません。",
                             "フォーマット0では、書き出すトラックの中のスタイルメッセージだけを"
                             "変換します。"});
    }
    if (options.lyric) {
        if (!gXFKM)
            notes.push_back({"XFカラオケチャンクがありません。", "歌詞の抽出は行いません。"});
        else if (options.format == 0 && LyricsExtracted == 0)
            notes.push_back({"XFカラオケチャンクに歌詞がありません。", "歌詞の抽出は行いません。"});
    }
    return notes;
}
