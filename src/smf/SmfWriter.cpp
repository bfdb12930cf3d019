// Writing the working header and tracks as a Standard MIDI File, followed by the song's XF
// chunks unchanged.
#include "smf/SmfWriter.h"

#include "model/Converter.h"
#include "model/Song.h"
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
            song.Caution(
                Tr("前のイベントより時間が前のイベントがあります。"),
                Tr("前のイベントと同じ時間として書き出します。(%1)",
                   (Type == "MTrk" ? "track " + std::to_string(int64_t(TrackNumber) + 1) : Type) +
                       ", tick " + std::to_string(event->Time)));
            event->WriteSMF(stream, event->Time, song);
        } else {
            event->WriteSMF(stream, previous, song);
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

SmfStreamWriter::SmfStreamWriter(std::string outputPath, const OutputRequest& request)
    : path_(std::move(outputPath)), request_(request) {
    chunk_.Type = "MTrk";
}

bool SmfStreamWriter::Begin(ByteReader& /*stream*/, Song& song) {
    song_ = &song;
    if (!song.gMThd || path_ == "-" || !KeepsItsTracks(song, request_)) return false;
    if (!file_.Open(path_)) return false;  // told when the song is written as a whole
    if (!file_.Staged()) {
        file_.Abandon();
        return false;
    }
    // The number of tracks is put in once they are all read.
    OutputHeader(*song.gMThd, song.gMThd->Format, 0).WriteSMF(out_);
    return true;
}

void SmfStreamWriter::Spill() {
    if (out_.Position() < (1 << 20)) return;
    file_.Write(out_.Bytes());
    out_.Clear();
}

void SmfStreamWriter::WriteChunk(const ChunkMTrk& chunk) {
    // What writing has to say waits for the end of the read.
    Message::Sink& sink = song_->Sink();
    song_->SetSink(said_);
    chunk.WriteSMF(out_, *song_);
    song_->SetSink(sink);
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

void SmfStreamWriter::Track(const ChunkMTrk& track) {
    InSongOrder(track, chunk_, scratch_, ends_);
    WriteChunk(chunk_);
    chunk_.Events.clear();
    ++tracks_;
}

TrackStream::Pieces SmfStreamWriter::Render(const ChunkMTrk& track, Song& local,
                                            TrackRoom& room) const {
    ChunkMTrk chunk;
    chunk.Type = "MTrk";
    chunk.Events = std::move(room.events);
    InSongOrder(track, chunk, room.scratch, room.ends);
    // Made in room already touched, then copied into the pieces handed on.
    ByteWriter out;
    out.Buffer().swap(room.text);
    out.Clear();
    chunk.WriteSMF(out, local);
    room.events = std::move(chunk.Events);
    room.events.clear();
    Pieces pieces;
    room.pieces->Append(pieces, out.Bytes());
    out.Buffer().swap(room.text);
    return pieces;
}

void SmfStreamWriter::Put(const Pieces& bytes, const Message::RecordingSink& said) {
    // What writing has to say waits for the end of the read, as for the tracks written here.
    said_.entries.insert(said_.entries.end(), said.entries.begin(), said.entries.end());
    file_.Write(out_.Bytes());
    out_.Clear();
    for (const Piece& piece : bytes)
        file_.Write(piece.View());
    ++tracks_;
}

bool SmfStreamWriter::Finish() {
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
    file_.Write(out_.Bytes());
    out_.Clear();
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
    if (!file.Open(outputPath)) {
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
