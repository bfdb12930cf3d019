// Writing the working header and tracks as a Standard MIDI File, followed by the song's XF
// chunks unchanged.
#include "smf/SmfWriter.h"

#include <algorithm>

#include "memory/BigMemory.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"

void ChunkMThd::WriteSMF(ByteWriter& stream) const {
    stream.Write("MThd");
    stream.WriteUInt32(6);
    stream.WriteInt16(Format);
    stream.WriteInt16(NumOfTracks);
    stream.WriteInt16(SMPTE);
}

namespace {

// "track 2, tick 480": where in a track written an event stands.
std::string PlaceInTrack(const std::string& type, int32_t trackNumber, int64_t tick) {
    return (type == "MTrk" ? "track " + std::to_string(int64_t(trackNumber) + 1) : type) +
           ", tick " + std::to_string(tick);
}

// The time the delta of an event at tick is counted from: previous, or where the two are
// further apart than a delta of an SMF holds (0FFFFFFF ticks), the time that gives the largest
// delta, said with a caution: the event then comes that much after the one before it, and the
// events keep their order.
int32_t DeltaFrom(int32_t previous, int32_t tick, const std::string& type, int32_t trackNumber,
                  const Song& song) {
    if (int64_t(tick) - previous <= Utility::kLargestVariableLength) return previous;
    song.Caution(Tr("前のイベントからの時間がSMFに書ける最大（0FFFFFFFティック）を超えています。"),
                 Tr("0FFFFFFFティック後として書き出します。イベントの順序は変わりません。(%1)",
                    PlaceInTrack(type, trackNumber, tick)));
    return static_cast<int32_t>(tick - Utility::kLargestVariableLength);
}

}  // namespace

void ChunkMTrk::WriteSMF(ByteWriter& stream, const Song& song) const {
    stream.Write(std::string_view(Type).substr(0, 4));
    for (size_t i = Type.size(); i < 4; ++i)
        stream.WriteUInt8(' ');
    stream.WriteUInt32(0);
    const size_t start = stream.Position();
    int32_t previous = 0;
    for (const EventPtr& event : Events) {
        if (event->Time < previous) {
            // A delta time is never negative: an event out of time order is written at the time
            // of the one before it.
            song.Caution(Tr("前のイベントより時間が前のイベントがあります。"),
                         Tr("前のイベントと同じ時間として書き出します。(%1)",
                            PlaceInTrack(Type, TrackNumber, event->Time)));
            event->WriteSMF(stream, event->Time, song);
        } else {
            event->WriteSMF(stream, DeltaFrom(previous, event->Time, Type, TrackNumber, song),
                            song);
            previous = event->Time;
        }
        song.Yield();
    }
    stream.PatchUInt32(start - 4, static_cast<uint32_t>(stream.Position() - start));
}

namespace {

// Builds the file chunk by chunk and hands each piece on once it has grown, so a long song's
// bytes are never held whole (each chunk's length is patched while it is still in the piece).
template <class Flush>
void BuildSMF(const Converter& conv, Flush flush) {
    ByteWriter out;
    if (conv.MThd) conv.MThd->WriteSMF(out);
    const Song& song = conv.song;
    auto chunk = [&](const ChunkMTrk& track) {
        track.WriteSMF(out, song);
        if (out.Position() >= (1 << 20)) {
            flush(out.Bytes());
            out.Clear();
        }
    };
    for (const TrackPtr& track : conv.MTrk)
        chunk(*track);
    if (song.gXFIH) chunk(*song.gXFIH);
    if (song.gXFKM) chunk(*song.gXFKM);
    flush(out.Bytes());
}

}  // namespace

std::string Converter::SMFBytes() const {
    std::string bytes;
    BuildSMF(*this, [&bytes](const std::string& piece) { bytes.append(piece); });
    return bytes;
}

namespace {

const char kCannotWrite[] = TrNoop("ファイルに書き込むことができません。");

}  // namespace

bool TooManyTracks(size_t tracks, const Song& song) {
    if (tracks <= 0xFFFF) return false;
    song.Stop(Tr("トラックが多すぎます。処理を中止します。"),
              Tr("SMFに書き出せるのは65535トラックまでです。"));
    return true;
}

SmfStreamWriter::SmfStreamWriter(std::string outputPath, const OutputRequest& request,
                                 OutputPlace place)
    : path_(std::move(outputPath)), request_(request), place_(place) {}

bool SmfStreamWriter::ShapeFor(const Song& song, const OutputRequest& request, Shape& shape) {
    if (KeepsItsTracks(song, request)) {
        shape = Shape::OwnTracks;
        return true;
    }
    // The tracks of an SMF are each in song order as read (their times never go back, their
    // serial numbers rise), so merging them as they come gives the song's order; the sections of
    // an SLG document need not be.
    WriteOptions options;
    std::string why;
    if (!song.gMThd->IsSMFFile || request.fileType != WriteOptions::FileType::SMF ||
        !ResolveOutput(song, request, options, why) || options.xfsm || options.lyric)
        return false;
    if (options.format == 0) {
        shape = Shape::Merged;  // (a format 0 song keeps its track, above)
        return true;
    }
    if (options.reConstruct) {
        shape = Shape::ByChannel;
        return true;
    }
    return false;
}

bool SmfStreamWriter::Begin(ByteReader& /*stream*/, Song& song) {
    song_ = &song;
    if (!song.gMThd || path_ == "-" || !ShapeFor(song, request_, shape_)) return false;
    if (!file_.Open(path_, place_)) return false;  // told when the song is written as a whole
    if (!file_.Staged()) {
        file_.Abandon();
        return false;
    }
    if (shape_ == Shape::OwnTracks) {
        // The number of tracks is put in once they are all read.
        OutputHeader(*song.gMThd, song.gMThd->Format, 0).WriteSMF(out_);
    } else {
        lanes_.assign(shape_ == Shape::Merged ? 1 : kChannelLayout, {});
    }
    return true;
}

namespace {
// Room for a track's bytes in a buffer that keeps it whole: most events take fewer bytes than
// eight (room at that much an event spares the buffer its regrowth), and most tracks about four
// an event (as much is mapped in at once; memory mapped in and never used costs as much).
void RoomForTrack(std::string& buffer, size_t events) {
    BigMemory::Reserve(buffer, events * 8, events * 4);
}
}  // namespace

void SmfStreamWriter::Spill() {
    if (out_.Position() >= (1 << 20)) Flush();
}

void SmfStreamWriter::Flush() {
    file_.Write(out_.Bytes());
    handed_ += out_.Position();
    out_.Clear();
}

namespace {

// Sends what a song says to another sink while it lives.
class SaidTo {
public:
    SaidTo(Song& song, Message::Sink& to) : song_(song), sink_(song.Sink()) { song.SetSink(to); }
    ~SaidTo() { song_.SetSink(sink_); }
    SaidTo(const SaidTo&) = delete;
    SaidTo& operator=(const SaidTo&) = delete;

private:
    Song& song_;
    Message::Sink& sink_;
};

}  // namespace

void SmfStreamWriter::WriteChunk(const ChunkMTrk& chunk) {
    {
        // What writing has to say waits for the end of the read.
        const SaidTo later(*song_, said_);
        chunk.WriteSMF(out_, *song_);
    }
    Spill();
}

void SmfStreamWriter::InSongOrder(const ChunkMTrk& track, ChunkMTrk& chunk, EventList& scratch,
                                  Arena& ends) {
    EventList& events = chunk.Events;
    events.assign(track.Events.begin(), track.Events.end());
    SortEventsByKey(events, &scratch);
    ends.Reset();
    EndOfTrackLast(events, [&](int32_t time, EventPtr) {
        auto* made = EventType::New<EventMetaEnd>(ends);
        made->SetProperty(track.TrackNumber, -1, time, 0);
        return made;
    });
    chunk.TrackNumber = track.TrackNumber;
}

size_t SmfStreamWriter::Encode(const ChunkMTrk& track, Shape shape, Song& song, Lanes& lanes,
                               int32_t& latest) {
    const size_t count = shape == Shape::Merged ? 1 : kChannelLayout;
    lanes.resize(count);
    std::vector<ByteWriter> bodies(count);
    for (size_t i = 0; i < count; ++i) {
        bodies[i].Buffer().swap(lanes[i]);
        bodies[i].Clear();
    }
    std::vector<int32_t> previous(count, 0);
    size_t events = 0;
    {
        // Nothing is said here: a delta time here is counted within the lane, not as it will be
        // written. What writing the events says is said as the merged tracks are written.
        Message::RecordingSink unheard;
        const SaidTo quiet(song, unheard);
        for (const EventPtr e : track.Events) {
            latest = std::max(latest, e->Time);
            if (IsMidiPort(*e) || e->IsEndOfTrack()) continue;
            const size_t to = shape == Shape::Merged ? 0 : ChannelLayoutIndex(*e);
            e->WriteSMF(bodies[to], previous[to], song);
            previous[to] = e->Time;
            ++events;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        bodies[i].Buffer().swap(lanes[i]);
        // The room of a lane this track left empty goes: the tracks of most songs each keep to a
        // channel or two, a different one each.
        if (lanes[i].empty()) std::string().swap(lanes[i]);
    }
    return events;
}

void SmfStreamWriter::Keep(Lanes& lanes) {
    for (size_t i = 0; i < lanes_.size() && i < lanes.size(); ++i)
        if (!lanes[i].empty()) lanes_[i].push_back({tracks_, std::move(lanes[i])});
    ++tracks_;
}

void SmfStreamWriter::Make(const ChunkMTrk& track, Song& local, TrackScratch& scratch,
                           const HandOn& /*handOn*/, MadeTrack& made) const {
    if (shape_ != Shape::OwnTracks) {
        made.events = Encode(track, shape_, local, scratch.lanes, made.latest);
        // Kept at their size; the room stays for the next track.
        made.lanes.assign(scratch.lanes.begin(), scratch.lanes.end());
        return;
    }
    // The chunk's length is known once it is made whole: it is made in room already touched,
    // then copied into the pieces put in the file.
    ChunkMTrk chunk;
    chunk.Type = "MTrk";
    chunk.Events = std::move(scratch.events);
    InSongOrder(track, chunk, scratch.scratch, scratch.ends);
    RoomForTrack(scratch.text, chunk.Events.size());
    ByteWriter out;
    out.Buffer().swap(scratch.text);
    out.Clear();
    chunk.WriteSMF(out, local);
    scratch.events = std::move(chunk.Events);
    scratch.events.clear();
    scratch.pieces->Append(made.bytes, out.Bytes());
    out.Buffer().swap(scratch.text);
}

void SmfStreamWriter::PutAhead(const Piece& piece) {
    Flush();
    file_.Write(piece.View());
    handed_ += piece.View().size();
}

void SmfStreamWriter::Put(MadeTrack& made, const Message::RecordingSink& said) {
    if (shape_ != Shape::OwnTracks) {
        // Encoding the lanes says nothing: what writing the events says is said as the merged
        // tracks are written.
        latest_ = std::max(latest_, made.latest);
        events_ += made.events;
        Keep(made.lanes);
        made.lanes.clear();
        return;
    }
    // What writing has to say waits for the end of the read.
    said_.entries.insert(said_.entries.end(), said.entries.begin(), said.entries.end());
    for (const Piece& piece : made.bytes)
        PutAhead(piece);
    ++tracks_;
}

namespace {

// A variable-length number of an SMF, taken from at on.
uint32_t TakeLength(const char*& at) {
    uint32_t value = 0;
    for (;;) {
        const auto b = static_cast<uint8_t>(*at++);
        value = (value << 7) | (b & 0x7F);
        if (b < 0x80) return value;
    }
}

// Copies the bytes of one event after its delta time, as the event wrote them, from at on;
// returns where the next event starts. The length of a meta or system-exclusive event is written
// again, so that what writing it says is said here.
const char* CopyEvent(const char* at, ByteWriter& out, const Song& song) {
    const auto status = static_cast<uint8_t>(*at);
    if (status < 0xF0) {
        // Program change and channel pressure have one data byte, the others two.
        const size_t size = (status & 0xE0) == 0xC0 ? 2 : 3;
        out.Write(std::string_view(at, size));
        return at + size;
    }
    // The status, and a meta event's type.
    const size_t head = status == 0xFF ? 2 : 1;
    out.Write(std::string_view(at, head));
    at += head;
    const uint32_t length = TakeLength(at);
    Utility::SaveVariableLength(out, static_cast<int32_t>(length), song);
    out.Write(std::string_view(at, length));
    return at + length;
}

}  // namespace

void SmfStreamWriter::WriteMerged(const std::vector<Lane>& lanes, int32_t trackNumber) {
    const Song& song = *song_;
    out_.Write("MTrk");
    out_.WriteUInt32(0);
    const size_t start = handed_ + out_.Position();
    // The next event of each lane; of one time, the earlier song track's event comes first.
    struct Cursor {
        uint32_t time;
        size_t track;
        const char* at;
        const char* end;
        void Load() { time += TakeLength(at); }
    };
    const auto later = [](const Cursor& a, const Cursor& b) {
        return a.time != b.time ? a.time > b.time : a.track > b.track;
    };
    std::vector<Cursor> heap;
    for (const Lane& lane : lanes) {
        heap.push_back({0, lane.track, lane.bytes.data(), lane.bytes.data() + lane.bytes.size()});
        heap.back().Load();
    }
    std::make_heap(heap.begin(), heap.end(), later);
    uint32_t previous = 0;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Cursor& c = heap.back();
        // A lane usually goes on for a while before another one's turn comes.
        do {
            const int32_t from = DeltaFrom(static_cast<int32_t>(previous),
                                           static_cast<int32_t>(c.time), "MTrk", trackNumber, song);
            Utility::SaveVariableLength(out_, static_cast<int32_t>(c.time - uint32_t(from)), song);
            previous = c.time;
            c.at = CopyEvent(c.at, out_, song);
            song.Yield();
            Spill();
            if (c.at == c.end) break;
            c.Load();
        } while (heap.size() == 1 || !later(c, heap.front()));
        if (c.at != c.end)
            std::push_heap(heap.begin(), heap.end(), later);
        else
            heap.pop_back();
    }
    EventMetaEnd end;
    end.SetProperty(trackNumber, -1, latest_, 0);
    end.WriteSMF(
        out_, DeltaFrom(static_cast<int32_t>(previous), latest_, "MTrk", trackNumber, song), song);
    // The length goes where room was left for it, in the file once it has been handed there (a
    // failure there fails the file).
    const auto length = static_cast<uint32_t>(handed_ + out_.Position() - start);
    if (start - 4 >= handed_) {
        out_.PatchUInt32(start - 4 - handed_, length);
    } else {
        ByteWriter field;
        field.WriteUInt32(length);
        file_.Overwrite(start - 4, field.Bytes());
    }
}

bool SmfStreamWriter::FinishMerged() {
    Song& song = *song_;
    size_t tracks = 0;
    for (const std::vector<Lane>& lanes : lanes_)
        tracks += shape_ == Shape::Merged || !lanes.empty() ? 1 : 0;
    OutputHeader(*song.gMThd, shape_ == Shape::Merged ? 0 : 1, static_cast<int32_t>(tracks))
        .WriteSMF(out_);
    int32_t number = 0;
    for (std::vector<Lane>& lanes : lanes_) {
        // A merged song has its one track even without events; rebuilt by channel, a channel
        // without events has none.
        if (shape_ == Shape::ByChannel && lanes.empty()) continue;
        WriteMerged(lanes, number++);
        std::vector<Lane>().swap(lanes);
    }
    for (const TrackPtr& chunk : {song.gXFIH, song.gXFKM}) {
        if (!chunk) continue;
        chunk->WriteSMF(out_, song);
        Spill();
    }
    Flush();
    if (!file_.Commit()) {
        file_.Abandon();
        song.Stop(Tr(kCannotWrite), FileIO::WriteFailureText(file_.Error()));
        return false;
    }
    return true;
}

bool SmfStreamWriter::Finish() {
    if (shape_ != Shape::OwnTracks) return FinishMerged();
    Song& song = *song_;
    if (TooManyTracks(tracks_, song)) {
        file_.Abandon();
        return false;
    }
    for (const TrackPtr& chunk : {song.gXFIH, song.gXFKM})
        if (chunk) WriteChunk(*chunk);
    // Told as a write after the read says it: without the read's place.
    for (const auto& said : said_.entries)
        song.Sink().Show(said.kind, said.message, said.explanation, {});
    Flush();
    ByteWriter header;
    OutputHeader(*song.gMThd, song.gMThd->Format, static_cast<int32_t>(tracks_)).WriteSMF(header);
    if (!file_.ReplaceStart(header.Bytes().size(), header.Bytes()) || !file_.Commit()) {
        file_.Abandon();
        song.Stop(Tr(kCannotWrite), FileIO::WriteFailureText(file_.Error()));
        return false;
    }
    return true;
}

bool Converter::WriteSMF(const std::string& outputPath) {
    if (TooManyTracks(MTrk.size(), song)) return false;
    OutputFile file;
    if (!file.Open(outputPath, Outputs)) {
        song.Stop(Tr(kCannotWrite), FileIO::WriteFailureText(file.Error()));
        return false;
    }
    BuildSMF(*this, [&file](const std::string& piece) { file.Write(piece); });
    if (!file.Commit()) {
        song.Stop(Tr(kCannotWrite), FileIO::WriteFailureText(file.Error()));
        return false;
    }
    return true;
}
