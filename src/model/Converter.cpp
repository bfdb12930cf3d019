#include "model/Converter.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "model/SongOrder.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"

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
        }
        events.swap(buffer);
        runs = std::move(merged);
    }
}

ChunkMThd OutputHeader(const ChunkMThd& song, int32_t format, int32_t tracks, int32_t length) {
    ChunkMThd header(static_cast<uint32_t>(length), static_cast<uint16_t>(format),
                     static_cast<uint16_t>(tracks), static_cast<uint16_t>(song.SMPTE));
    // Kept whole: an unknown format number or a count beyond 16 bits is the writer's to cut.
    header.Format = format;
    header.NumOfTracks = tracks;
    header.SMPTE = song.SMPTE;
    return header;
}

void EndOfTrackLast(EventList& events,
                    const std::function<EventPtr(int32_t lastTime, EventPtr end)>& make) {
    ptrdiff_t at = -1;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i]->IsEndOfTrack()) at = static_cast<ptrdiff_t>(i);
    if (at >= 0 && at == static_cast<ptrdiff_t>(events.size()) - 1) return;
    EventPtr end = nullptr;
    if (at >= 0) {
        end = events[static_cast<size_t>(at)];
        events.erase(events.begin() + at);
    }
    if (EventPtr last = make(events.empty() ? 0 : events.back()->Time, end)) events.push_back(last);
}

Converter::ChunkReading::ChunkReading(Converter& converter, ByteReader& stream, ReadOn read)
    : converter_(converter), stream_(stream), read_(std::move(read)) {
    converter.streamed_ =
        converter.StreamTracks != nullptr && converter.StreamTracks->Begin(stream, converter.song);
    scratch_.pieces = &pieces_;
}

bool Converter::ChunkReading::MayGoAhead() const {
    const Converter& c = converter_;
    return c.streamed_ && c.TrackThreads > 1 && !noWorkers_ && stream_.Length() >= c.ParallelFrom &&
           !c.song.gMTrk.empty();
}

bool Converter::ChunkReading::Ahead(size_t bytes) {
    if (!MayGoAhead() || bytes < converter_.TrackAheadFrom) return false;
    if (workers_) return true;
    Converter& c = converter_;
    const TrackStream& stream = *c.StreamTracks;
    const std::string_view input = stream_.Bytes();
    workers_ = std::make_unique<TrackWorkers>(
        c.song, c.TrackThreads, pieces_,
        [this, &stream, input](TrackWorkers::Job& job, ChunkMTrk& track, Song& local,
                               TrackScratch& scratch) {
            ByteReader reader(ByteReader::View{}, input);
            reader.SetPosition(job.start);
            const bool ok = read_(track, local, reader);
            job.end = reader.Position();
            if (!ok) return false;
            // What making the output says is said as a write says it, without the read's place.
            local.gReadPosition.active = false;
            local.SetSink(job.writeSaid);
            stream.Make(
                track, local, scratch,
                [this, &job](Piece&& piece) { workers_->HandOn(job, std::move(piece)); }, job.made);
            return true;
        });
    if (workers_->Started() > 0) return true;
    workers_.reset();
    noWorkers_ = true;
    return false;
}

void Converter::ChunkReading::HandOff(size_t start, size_t expectedEnd, int64_t startLine) {
    auto job = std::make_unique<TrackWorkers::Job>();
    job->trackNumber = static_cast<int32_t>(converter_.song.gMTrk.size() + workers_->InFlight());
    job->start = start;
    job->expectedEnd = expectedEnd;
    job->startLine = startLine;
    workers_->Submit(std::move(job));
}

Converter::ChunkReading::Taken Converter::ChunkReading::TakeBack(size_t keep, size_t& movedTo) {
    Song& song = converter_.song;
    while (workers_ && workers_->InFlight() > keep) {
        TrackStream& stream = *converter_.StreamTracks;
        std::unique_ptr<TrackWorkers::Job> job =
            workers_->TakeOldest([&stream](const Piece& piece) { stream.PutAhead(piece); });
        job->readSaid.ReplayOn(song.Sink());
        // Out of memory on another thread is out of memory of the read.
        if (job->outOfMemory) throw std::bad_alloc();
        if (!job->ok) {
            workers_->AbandonAll();
            return Taken::Stopped;
        }
        song.gMTrk.push_back(job->track);
        song.IsXFIH = song.IsXFIH || job->isXFIH;
        song.IsXFKM = song.IsXFKM || job->isXFKM;
        stream.Put(job->made, job->writeSaid);
        pieces_.Give(std::move(job->made.bytes));
        song.gProgress.store(static_cast<int64_t>(job->end), std::memory_order_relaxed);
        stream_.ReleaseBefore(std::min(workers_->OldestStart(), stream_.Position()));
        song.Yield();
        if (job->end != job->expectedEnd) {
            workers_->AbandonAll();
            movedTo = job->end;
            return Taken::Moved;
        }
    }
    return Taken::Fine;
}

bool Converter::ChunkReading::Read(const std::string& type, bool keepFirst,
                                   const std::function<bool(ChunkMTrk&)>& read) {
    Song& song = converter_.song;
    auto track = std::make_shared<ChunkMTrk>();
    track->Type = type;
    if (type == "XFIH") {
        track->TrackNumber = -1;
        song.gXFIH = track;
    } else if (type == "XFKM") {
        track->TrackNumber = -2;
        song.gXFKM = track;
    } else {
        track->TrackNumber = static_cast<int32_t>(song.gMTrk.size());
        song.gMTrk.push_back(track);
    }
    chunks_.push_back(track);
    const bool pass = converter_.streamed_ && type == "MTrk";
    const Arena::Mark mark = song.gArena.Top();
    if (pass) track->Events = std::move(spare_);
    if (!read(*track)) return false;
    // What the track was read from is not needed again.
    stream_.ReleaseBefore(stream_.Position());
    song.gReadPosition.track = Message::ReadPosition::kNoTrack;
    if (!pass) return true;
    {
        // Made and written here as on any other thread: what making it says comes with it.
        TrackStream& stream = *converter_.StreamTracks;
        Message::RecordingSink said;
        MadeTrack made;
        {
            // Said as a write says it, without the read's place; the read's sink and place
            // come back however this ends.
            struct Quiet {
                Song& song;
                Message::Sink& sink = song.Sink();
                const bool active = song.gReadPosition.active;
                ~Quiet() {
                    song.SetSink(sink);
                    song.gReadPosition.active = active;
                }
            } quiet{song};
            song.gReadPosition.active = false;
            song.SetSink(said);
            stream.Make(
                *track, song, scratch_,
                [this, &stream](Piece&& piece) {
                    stream.PutAhead(piece);
                    pieces_.Give(std::move(piece));
                },
                made);
        }
        stream.Put(made, said);
        pieces_.Give(std::move(made.bytes));
    }
    if (keepFirst && track->TrackNumber == 0) return true;
    spare_ = std::move(track->Events);
    spare_.clear();
    track->Events = EventList();
    // The map's entries go with the track's events; later tracks are read without them, as
    // they are without any.
    if (!keepFirst) song.ClearMap();
    song.gArena.RewindTo(mark);
    return true;
}

void Converter::ChunkReading::Done(bool inSongOrder) {
    if (converter_.streamed_)
        std::erase_if(chunks_, [](const TrackPtr& c) { return c->Type == "MTrk"; });
    converter_.song.gEvents.MergeLater(std::move(chunks_), inSongOrder);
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

Converter::Converter(Song& s)
    : song(s),
      MThd(s.Work.MThd),
      MTrk(s.Work.MTrk),
      XFrk(s.Work.XFrk),
      Events(s.Work.Events),
      WorkArena(s.Work.WorkArena),
      StyleMessagesConverted(s.Work.StyleMessagesConverted),
      LyricsExtracted(s.Work.LyricsExtracted) {}

SongFacts Facts(const Song& song) {
    SongFacts facts;
    facts.name = song.gF == "-" ? song.gF : FileIO::DisplayName(song.gF);
    if (!song.gMThd) return facts;
    facts.isSMF = song.gMThd->IsSMFFile;
    facts.format = song.gMThd->Format;
    facts.timeBase = song.gTimeBase;
    facts.events = song.gEvents.size();
    for (const TrackPtr& track : song.gMTrk)
        facts.trackNames.push_back(track->SeqName);
    facts.hasXFIH = song.gXFIH != nullptr;
    facts.hasXFKM = song.gXFKM != nullptr;
    facts.isXFIH = song.IsXFIH;
    facts.isXFKM = song.IsXFKM;
    return facts;
}

namespace {

const char kNotMidi[] = TrNoop("このファイルはSMF或いはSLGではありません。");

bool IsSMF(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.substr(0, 4) == "MThd";
}
// Some editors put a UTF-8 byte-order mark before the first line of a document they save; the
// SLG reader passes over it with the identification line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kPeek = 12;  // the mark and "%MIDIFILE"

bool IsSLG(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    return bytes.starts_with("%MIDIFILE");
}

}  // namespace

bool Converter::Read(const std::string& path, const SlgSettings& settings) {
    Clear();
    song.gF = path;
    std::string bytes, detail;
    FileIO::ReadError error;
    // The first bytes decide before the rest is read, so a device that never ends is refused at
    // once.
    const auto accept = [](std::string_view first) { return IsSMF(first) || IsSLG(first); };
    // A long file is mapped rather than copied into memory.
    constexpr size_t kMapFrom = size_t(1) << 20;
    std::unique_ptr<FileIO::MappedFile> mapped =
        FileIO::MappedFile::Open(path, error, detail, kMapFrom, FileIO::kInputLimit, accept, kPeek);
    if (mapped) return ReadFrom(std::make_shared<ByteReader>(std::move(mapped)), settings);
    try {
        if (error == FileIO::ReadError::None)
            error = FileIO::ReadWholeFile(path, bytes, detail, FileIO::kInputLimit, accept, kPeek);
    } catch (const std::bad_alloc&) {
        song.OutOfMemory();
        return false;
    }
    switch (error) {
        case FileIO::ReadError::None:
            return ReadBytes(std::move(bytes), settings);
        case FileIO::ReadError::Refused:
            song.Stop(Tr(kNotMidi));
            return false;
        case FileIO::ReadError::TooLarge:
            song.Stop(Tr("ファイルが大きすぎます。処理を中止します。"),
                      Tr("読み込めるファイルは%1MBまでです。", FileIO::kInputLimit >> 20));
            return false;
        default:
            song.Stop(Tr("ファイルを開くことができません。"), FileIO::ReadErrorText(error, detail));
            return false;
    }
}

bool Converter::ReadBytes(std::string bytes, const SlgSettings& settings) {
    if (!IsSMF(bytes) && !IsSLG(bytes)) {
        Clear();
        song.Stop(Tr(kNotMidi));
        return false;
    }
    return ReadFrom(std::make_shared<ByteReader>(std::move(bytes)), settings);
}

bool Converter::ReadFrom(std::shared_ptr<ByteReader> input, const SlgSettings& settings) {
    // The working copies go with the song: they may hold its tracks and events.
    Clear();
    song.SetReadSettings(settings);
    song.gB = std::move(input);
    if (song.gB->Length() >= ParallelFrom) song.ExpectMany();
    streamed_ = false;
    song.gProgress = 0;
    song.gProgressCanceled = false;
    song.Sink().ProgressShow(Tr("Kadenzo:読込中"), 0, 0, "");
    try {
        return ReadThread();
    } catch (const std::bad_alloc&) {
        // Whatever was read is let go before the message, which may need memory itself.
        song.gProgressCanceled = true;
        song.gReadPosition.active = false;
        Clear();
        song.OutOfMemory();
        return false;
    }
}

namespace {

// A file cut short by someone else while it was read: what was read of it is not the file.
bool InputLost(const ByteReader& stream, const Song& song) {
    if (!stream.Lost()) return false;
    song.Stop(Tr("ファイルを開くことができません。"), Tr("読み込み中にファイルが短くなりました。"));
    return true;
}

}  // namespace

bool Converter::ReadThread() {
    // Messages of the readers may say where they arose while this read runs.
    struct Position {
        Message::ReadPosition& position;
        explicit Position(Message::ReadPosition& p) : position(p) { position.Start(); }
        ~Position() { position.active = false; }
    } position(song.gReadPosition);
    ByteReader& stream = *song.gB;
    inputLength_ = static_cast<int64_t>(stream.Length());
    stream.SetPosition(0);
    const bool isSMF = stream.Read(4) == "MThd";
    bool ok;
    if (!isSMF) {
        song.gT = song.gB;
        song.gB.reset();
        song.gT->SetPosition(0);
        song.Sink().ProgressSetParameter(0, static_cast<int64_t>(song.gT->Length()),
                                         Tr("SLGファイルを読込中"));
        ok = ReadSLG(*song.gT);
        ok = ok && !InputLost(*song.gT, song);
        // Every text was copied into the song: the document is not needed any more.
        song.gT.reset();
    } else {
        song.Sink().ProgressSetParameter(0, static_cast<int64_t>(stream.Length()),
                                         Tr("SMFファイルを読込中"));
        ok = ReadSMF(stream);
        ok = ok && !InputLost(stream, song);
        // Every byte was copied into the song: the file's bytes are not needed any more.
        song.gB.reset();
    }
    song.gProgressCanceled = true;
    if (!ok) {
        Clear();
        return false;
    }
    song.gEvents.Sort();
    return true;
}

bool Converter::Erased(const EventType& e) const {
    return song.Work.endsErased && e.TrackNumber >= 0 && e.IsEndOfTrack();
}

void Converter::Materialize() {
    if (!song.Work.fromSong) return;
    Events.reserve(song.gEvents.size() + (song.gXFKM ? song.gXFKM->Events.size() : 0));
    for (const EventPtr e : song.gEvents.List())
        if (!Erased(*e)) Events.push_back(e);
    song.Work.fromSong = false;
    song.Work.endsErased = false;
}

bool Converter::Prepare(const WriteOptions& options, const SlgSettings& settings) {
    song.Work.Clear();
    if (!song.gMThd) return false;

    const bool format0 = options.format == 0;
    const bool format1 = options.format == 1;
    // The steps read the song's own list until one of them changes it.
    song.Work.fromSong = true;
    song.Work.shareTracks = !(format0 && options.xfsm);

    if (options.xfsm && format1) XFAppendSM(settings.pCenterC);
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
        if (song.gMThd->Format != 0) {
            EraseEndOfTrack();
            ChangeTo0();
        } else {
            KeepTrack();
        }
        if (options.xfsm) XFReplaceSM(settings.pCenterC);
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
    song.Work.shareTracks = false;
    return true;
}

EventList Converter::WorkingEvents() const {
    if (!song.Work.fromSong) return Events;
    EventList list;
    for (const EventPtr e : song.gEvents)
        if (!Erased(*e)) list.push_back(e);
    return list;
}

bool Converter::Write(const WriteOptions& options, const SlgSettings& settings,
                      const std::string& outputPath) {
    try {
        if (!Prepare(options, settings)) return false;
        return options.fileType == WriteOptions::FileType::SMF ? WriteSMF(outputPath)
                                                               : WriteSLG(outputPath, settings);
    } catch (const std::bad_alloc&) {
        song.Work.Clear();
        song.OutOfMemory();
        return false;
    }
}

void Converter::SortWorkingCopies() {
    SortEventsByKey(Events);
}

bool ResolveOutput(const Song& song, const OutputRequest& request, WriteOptions& options,
                   std::string& why) {
    why.clear();
    if (!song.gMThd) {
        why = Tr("曲が読み込まれていません。");
        return false;
    }
    if (request.format < -1 || request.format > 1) {
        why = Tr("書き出すSMFのフォーマットは0か1です。");
        return false;
    }
    if (request.format == 0 && request.byChannel) {
        why = Tr("チャンネルごとのトラックの再構成は、フォーマット1で書き出すときに行います。");
        return false;
    }
    const int32_t format = song.gMThd->Format;
    const bool ownTracks = format != 0 && format != 1;  // format 2 (or an unknown format number)
    // The number as the file holds it (an SMF's is 16 bits without sign), as its reader said it.
    const int64_t number = song.gMThd->IsSMFFile ? static_cast<uint16_t>(format) : format;
    WriteOptions resolved;
    resolved.fileType = request.fileType;
    if (request.format >= 0)
        resolved.format = request.format;
    else if (request.byChannel)
        resolved.format = 1;
    else
        resolved.format = ownTracks ? -1 : format;
    // Splitting a one-track song into tracks always rebuilds them by channel.
    resolved.reConstruct = request.byChannel || (resolved.format == 1 && format == 0);
    if (ownTracks && resolved.format == 1 && !resolved.reConstruct) {
        why =
            Tr("フォーマット%1の曲はフォーマット1で書き出してもトラックがそのままで、フォーマット%1"
               "のままです。フォーマット1にするにはチャンネルごとに再構成してください。",
               number);
        return false;
    }
    if (ownTracks && resolved.format == -1 && (request.xfText || request.lyrics)) {
        why =
            Tr("フォーマット%1の曲はトラックをそのまま書き出すので、XFの変換は行えません。"
               "フォーマット0で書き出すか、チャンネルごとに再構成してください。",
               number);
        return false;
    }
    resolved.xfsm = request.xfText;
    resolved.lyric = request.lyrics;
    options = resolved;
    return true;
}

bool KeepsItsTracks(const Song& song, const OutputRequest& request) {
    WriteOptions options;
    std::string why;
    if (!ResolveOutput(song, request, options, why) || options.xfsm || options.lyric ||
        options.reConstruct)
        return false;
    // Format 0 merges the tracks of any other song.
    return options.format != 0 || song.gMThd->Format == 0;
}

std::vector<OutputNote> Converter::NothingConverted(const WriteOptions& options) const {
    std::vector<OutputNote> notes;
    if (options.format != 0 && options.format != 1) {
        // The song keeps its tracks: the XF steps run for format 0 and format 1 only.
        if (options.xfsm || options.lyric)
            notes.push_back(
                {Tr("XFの変換は行いません。"), Tr("フォーマット0か1で書き出すときに行います。")});
        return notes;
    }
    if (options.xfsm && StyleMessagesConverted == 0) {
        int32_t kind = 0;
        std::string text;
        const bool inSong =
            std::any_of(song.gEvents.begin(), song.gEvents.end(),
                        [&](const EventPtr e) { return e->XFExportSM(kind, text, 0); });
        if (!inSong || options.format == 1)
            notes.push_back({Tr("XFのスタイルメッセージがありません。"),
                             Tr("スタイルメッセージの変換は行いません。")});
        else
            notes.push_back({Tr("書き出すトラックにXFのスタイルメッセージがありません。"),
                             Tr("フォーマット0では、書き出すトラックの中のスタイルメッセージだけを"
                                "変換します。")});
    }
    if (options.lyric) {
        if (!song.gXFKM)
            notes.push_back(
                {Tr("XFカラオケチャンクがありません。"), Tr("歌詞の抽出は行いません。")});
        else if (options.format == 0 && LyricsExtracted == 0)
            notes.push_back(
                {Tr("XFカラオケチャンクに歌詞がありません。"), Tr("歌詞の抽出は行いません。")});
    }
    return notes;
}
