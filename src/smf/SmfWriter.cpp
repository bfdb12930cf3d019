// Writing the working header and tracks as a Standard MIDI File, followed by the song's XF
// chunks unchanged.
#include "smf/SmfWriter.h"

#include "model/Converter.h"
#include "model/MyGlobal.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"

using namespace MyGlobal;

void ChunkMThd::WriteSMF(ByteWriter& stream) const {
    stream.Write("MThd");
    stream.WriteUInt32(6);
    stream.WriteInt16(Format);
    stream.WriteInt16(NumOfTracks);
    stream.WriteInt16(SMPTE);
}

void ChunkMTrk::WriteSMF(ByteWriter& stream) const {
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
            Message::DialogCautionShow(
                "前のイベントより時間が前のイベントがあります。",
                "前のイベントと同じ時間として書き出します。(" +
                    (Type == "MTrk" ? "track " + std::to_string(int64_t(TrackNumber) + 1) : Type) +
                    ", tick " + std::to_string(event->Time) + ")");
            event->WriteSMF(stream, event->Time);
        } else {
            event->WriteSMF(stream, previous);
            previous = event->Time;
        }
        Platform::Yield();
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
    auto chunk = [&](const ChunkMTrk& track) {
        track.WriteSMF(out);
        if (out.Position() >= (1 << 20)) {
            flush(out.Bytes());
            out.Clear();
        }
        Platform::Yield();
    };
    for (const TrackPtr& track : conv.MTrk)
        chunk(*track);
    if (gXFIH) chunk(*gXFIH);
    if (gXFKM) chunk(*gXFKM);
    flush(out.Bytes());
}

}  // namespace

std::string Converter::SMFBytes() const {
    std::string bytes;
    BuildSMF(*this, [&bytes](const std::string& piece) { bytes.append(piece); });
    return bytes;
}

namespace {

const char kCannotWrite[] = "ファイルに書き込むことができません。";

// The header counts tracks in 16 bits: more would be written with a wrong count.
bool TooManyTracks(size_t tracks) {
    if (tracks <= 0xFFFF) return false;
    Message::DialogStopShow("トラックが多すぎます。処理を中止します。",
                            "SMFに書き出せるのは65535トラックまでです。");
    return true;
}

bool IsEndOfTrack(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x2F;
}

}  // namespace

SmfStreamWriter::SmfStreamWriter(std::string outputPath, const OutputRequest& request)
    : path_(std::move(outputPath)), request_(request) {
    chunk_.Type = "MTrk";
}

bool SmfStreamWriter::Begin(ByteReader& /*stream*/) {
    if (!gMThd || path_ == "-" || !KeepsItsTracks(request_)) return false;
    if (!file_.Open(path_)) return false;  // told when the song is written as a whole
    if (!file_.Staged()) {
        file_.Abandon();
        return false;
    }
    // The number of tracks is put in once they are all read.
    ChunkMThd(6, static_cast<uint16_t>(gMThd->Format), 0, static_cast<uint16_t>(gMThd->SMPTE))
        .WriteSMF(out_);
    return true;
}

void SmfStreamWriter::Spill() {
    if (out_.Position() < (1 << 20)) return;
    file_.Write(out_.Bytes());
    out_.Clear();
}

void SmfStreamWriter::WriteChunk(const ChunkMTrk& chunk) {
    Message::ScopedSink scoped(said_);
    chunk.WriteSMF(out_);
    Spill();
}

void SmfStreamWriter::Track(const ChunkMTrk& track) {
    // The track as the song's own tracks are written: its events in song order, and one end
    // of track, last (made at its last event when it had none there).
    EventList& events = chunk_.Events;
    events.assign(track.Events.begin(), track.Events.end());
    SortEventsByKey(events, &scratch_);
    ptrdiff_t end = -1;
    for (size_t i = 0; i < events.size(); ++i)
        if (IsEndOfTrack(*events[i])) end = static_cast<ptrdiff_t>(i);
    if (end >= 0 && end != static_cast<ptrdiff_t>(events.size()) - 1) {
        events.erase(events.begin() + end);
        end = -1;
    }
    ends_.Reset();
    if (end < 0) {
        auto* made = EventType::New<EventMetaEnd>(ends_);
        made->SetProperty(track.TrackNumber, -1, events.empty() ? 0 : events.back()->Time, 0);
        events.push_back(made);
    }
    chunk_.TrackNumber = track.TrackNumber;
    WriteChunk(chunk_);
    events.clear();
    ++tracks_;
    Platform::Yield();
}

bool SmfStreamWriter::Finish() {
    if (TooManyTracks(tracks_)) {
        file_.Abandon();
        return false;
    }
    for (const TrackPtr& chunk : {gXFIH, gXFKM})
        if (chunk) WriteChunk(*chunk);
    for (const auto& said : said_.entries)
        Message::CurrentSink().Show(said.kind, said.message, said.explanation);
    file_.Write(out_.Bytes());
    out_.Clear();
    ByteWriter header;
    ChunkMThd(6, static_cast<uint16_t>(gMThd->Format), static_cast<uint16_t>(tracks_),
              static_cast<uint16_t>(gMThd->SMPTE))
        .WriteSMF(header);
    if (!file_.ReplaceStart(header.Bytes().size(), header.Bytes()) || !file_.Commit()) {
        file_.Abandon();
        Message::DialogStopShow(kCannotWrite, FileIO::WriteFailureHint(FileIO::LastOutputError()));
        return false;
    }
    return true;
}

bool Converter::WriteSMF(const std::string& outputPath) {
    if (TooManyTracks(MTrk.size())) return false;
    OutputFile file;
    if (!file.Open(outputPath)) {
        Message::DialogStopShow(kCannotWrite, FileIO::WriteFailureHint(FileIO::LastOutputError()));
        return false;
    }
    BuildSMF(*this, [&file](const std::string& piece) { file.Write(piece); });
    if (!file.Commit()) {
        Message::DialogStopShow(kCannotWrite, FileIO::WriteFailureHint(FileIO::LastOutputError()));
        return false;
    }
    return true;
}
