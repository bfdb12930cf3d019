#include "model/Converter.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "model/MyGlobal.h"
#include "model/SongOrder.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"
#include "slg/LineInput.h"

using namespace MyGlobal;

void SortEventsByKey(EventList& events, EventList* scratch) {
    // A song read track by track is a few ascending runs (one per track): merging neighbouring
    // runs until one is left sorts it in a few passes, and merging is stable, so equal keys
    // keep their order.
    const size_t n = events.size();
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < n; ++i)
        if (KeyLess(events[i], events[i - 1])) runs.push_back(i);
    if (runs.size() == 1) return;  // already in song order
    if (runs.size() == 2) {
        // A list in song order with a few events appended (lyrics for format 0), or a song of two
        // tracks: one merge in place, without a second copy of the lists.
        std::inplace_merge(events.begin(), events.begin() + static_cast<ptrdiff_t>(runs[1]),
                           events.end(), KeyLess);
        return;
    }
    runs.push_back(n);
    // A caller that sorts one list after another lends the room, already touched, for the merges.
    EventList own;
    EventList& buffer = scratch ? *scratch : own;
    buffer.resize(n);
    while (runs.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t r = 0; r + 1 < runs.size(); r += 2) {
            const size_t lo = runs[r], mid = runs[r + 1];
            const size_t hi = r + 2 < runs.size() ? runs[r + 2] : mid;
            std::merge(events.begin() + lo, events.begin() + mid, events.begin() + mid,
                       events.begin() + hi, buffer.begin() + lo, KeyLess);
            merged.push_back(hi);
            Platform::Yield();
        }
        events.swap(buffer);
        runs = std::move(merged);
    }
}

void SongEvents::Merge() const {
    std::vector<TrackPtr> chunks = std::move(pending_);
    pending_.clear();
    size_t total = list_.size();
    for (const TrackPtr& c : chunks)
        total += c->Events.size();
    list_.reserve(total);
    if (!pendingSorted_) {
        // In chunk order, so that the stable sort keeps the earlier chunk's event first.
        for (const TrackPtr& c : chunks)
            list_.insert(list_.end(), c->Events.begin(), c->Events.end());
        SortEventsByKey(list_);
        return;
    }
    MergeChunks(chunks, [this](EventPtr e) { list_.push_back(e); });
}

size_t SongEvents::size() const {
    size_t n = list_.size();
    for (const TrackPtr& c : pending_)
        n += c->Events.size();
    return n;
}

void SongEvents::Sort() {
    // A merge still to be made gives song order by itself.
    if (pending_.empty()) SortEventsByKey(list_);
}

void SongEvents::clear() {
    pending_.clear();
    list_.clear();
    list_.shrink_to_fit();
}

void Converter::Clear() {
    MyGlobal::Clear();
}

namespace {

const char kNotMidi[] = "このファイルはSMF或いはSLGではありません。";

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
    // The first bytes decide before the rest is read, so a device that never ends is refused at
    // once.
    const auto accept = [](std::string_view first) { return IsSMF(first) || IsSLG(first); };
    // A long file is mapped rather than copied into memory.
    constexpr size_t kMapFrom = size_t(1) << 20;
    std::unique_ptr<FileIO::MappedFile> mapped =
        FileIO::MappedFile::Open(path, error, detail, kMapFrom, FileIO::kInputLimit, accept, 9);
    if (mapped) return ReadFrom(std::make_shared<ByteReader>(std::move(mapped)));
    try {
        if (error == FileIO::ReadError::None)
            error = FileIO::ReadWholeFile(path, bytes, detail, FileIO::kInputLimit, accept, 9);
    } catch (const std::bad_alloc&) {
        Message::OutOfMemory();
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
    if (!IsSMF(bytes) && !IsSLG(bytes)) {
        Clear();
        ClearWorkingCopies();
        Message::DialogStopShow(kNotMidi);
        return false;
    }
    return ReadFrom(std::make_shared<ByteReader>(std::move(bytes)));
}

bool Converter::ReadFrom(std::shared_ptr<ByteReader> input) {
    Clear();
    // The working copies describe the song just cleared; drop them so its events go too.
    ClearWorkingCopies();
    gB = std::move(input);
    streamed_ = false;
    gProgress = 0;
    gProgressCanceled = false;
    Message::CurrentSink().ProgressShow("Kadenzo:読込中", 0, 0, "");
    try {
        return ReadThread();
    } catch (const std::bad_alloc&) {
        // Whatever was read is let go before the message, which may need memory itself.
        gProgressCanceled = true;
        Clear();
        Message::OutOfMemory();
        return false;
    }
}

namespace {

// A file cut short by someone else while it was read: what was read of it is not the file.
bool InputLost(const ByteReader& stream) {
    if (!stream.Lost()) return false;
    Message::DialogStopShow("ファイルを開くことができません。",
                            "読み込み中にファイルが短くなりました。");
    return true;
}

}  // namespace

bool Converter::ReadThread() {
    // Messages of the readers may say where they arose while this read runs.
    struct Position {
        Position() { Message::gReadPosition.Start(); }
        ~Position() { Message::gReadPosition.active = false; }
    } position;
    ByteReader& stream = *gB;
    inputLength_ = static_cast<int64_t>(stream.Length());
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
        ok = ok && !InputLost(*gT);
        // Every text was copied into the song: the document is not needed any more.
        gT.reset();
    } else {
        Message::CurrentSink().ProgressSetParameter(0, static_cast<int64_t>(stream.Length()),
                                                    "SMFファイルを読込中");
        ok = ReadSMF(stream);
        ok = ok && !InputLost(stream);
        // Every byte was copied into the song: the file's bytes are not needed any more.
        gB.reset();
    }
    gProgressCanceled = true;
    if (!ok) {
        Clear();
        return false;
    }
    gEvents.Sort();
    return true;
}

void Converter::ClearWorkingCopies() {
    fromSong_ = endsErased_ = shareTracks_ = false;
    Events.clear();
    Events.shrink_to_fit();
    MTrk.clear();
    XFrk.clear();
    MThd.reset();
    WorkArena.Reset();
    StyleMessagesConverted = 0;
    LyricsExtracted = 0;
}

const EventList& Converter::gEventsRef() {
    return gEvents.List();
}

bool Converter::Erased(const EventType& e) const {
    return endsErased_ && e.TrackNumber >= 0 && e.Type1 == 0xFF && e.Type2 == 0x2F;
}

void Converter::Materialize() {
    if (!fromSong_) return;
    Events.reserve(gEvents.size() + (gXFKM ? gXFKM->Events.size() : 0));
    for (const EventPtr e : gEvents.List())
        if (!Erased(*e)) Events.push_back(e);
    fromSong_ = false;
    endsErased_ = false;
}

bool Converter::Prepare(const WriteOptions& options) {
    ClearWorkingCopies();
    if (!gMThd) return false;

    const bool format0 = options.format == 0;
    const bool format1 = options.format == 1;
    // The steps read the song's own list until one of them changes it.
    fromSong_ = true;
    shareTracks_ = !(format0 && options.xfsm);

    if (options.xfsm && format1) XFAppendSM();
    if (options.lyric) {
        if (format1) {
            XFAppendLyric();
        } else if (format0) {
            Materialize();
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
    shareTracks_ = false;
    return true;
}

EventList Converter::WorkingEvents() const {
    if (!fromSong_) return Events;
    EventList list;
    for (const EventPtr e : gEvents)
        if (!Erased(*e)) list.push_back(e);
    return list;
}

bool Converter::Write(const WriteOptions& options, const std::string& outputPath) {
    try {
        if (!Prepare(options)) return false;
        return options.fileType == WriteOptions::FileType::SMF ? WriteSMF(outputPath)
                                                               : WriteSLG(outputPath);
    } catch (const std::bad_alloc&) {
        ClearWorkingCopies();
        Message::OutOfMemory();
        return false;
    }
}

void Converter::SortWorkingCopies() {
    SortEventsByKey(Events);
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

bool KeepsItsTracks(const OutputRequest& request) {
    WriteOptions options;
    std::string why;
    if (!ResolveOutput(request, options, why) || options.xfsm || options.lyric ||
        options.reConstruct)
        return false;
    // Format 0 merges the tracks of any other song.
    return options.format != 0 || gMThd->Format == 0;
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
        const bool inSong = std::any_of(gEvents.begin(), gEvents.end(), [&](const EventPtr e) {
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
