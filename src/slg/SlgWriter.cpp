#include "slg/SlgWriter.h"

#include <optional>

#include "memory/BigMemory.h"
#include "model/Converter.h"
#include "model/MusicalTime.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"
#include "slg/SlgText.h"

namespace {
constexpr std::string_view gSeparator = EventType::gSeparator;
}  // namespace

namespace {

const char kRule[] = ";======================================";

// The size of the pieces a document is handed on in.
constexpr size_t kPiece = 1 << 20;

void Line(std::string& out, std::string_view text) {
    out.append(text);
    out.push_back('\n');
}

bool IsTimeSignature(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x58;
}

}  // namespace

SlgTimeContext::SlgTimeContext(const Song& song)
    : current_(MusicalTime::DefaultFrame(song.gTimeBase)),
      fallback_(current_),
      timeBase_(song.gTimeBase) {}

SlgTimeContext::SlgTimeContext(const SlgTimeContext& other)
    : building_(other.building_),
      mapping_(other.mapping_),
      map_(other.map_),
      current_(other.current_),
      fallback_(other.fallback_),
      timeBase_(other.timeBase_) {}

void SlgTimeContext::BeginSection(bool first, bool track) {
    building_ = first;
    mapping_ = track;
    cached_ = false;
    if (first) {
        map_ = std::make_shared<std::vector<BeatFrame>>();
        current_ = fallback_;
        cursor_.reset();
    } else {
        cursor_ = std::make_unique<MusicalTime::CompleteMapCursor>(*map_, fallback_);
    }
}

LineTimes SlgTimeContext::Times(const EventType& e) {
    BeatFrame frame;
    char* end;
    const bool entersMap = building_ && mapping_ && IsTimeSignature(e);
    if (cached_ && e.Time == cachedTick_ && !entersMap) {
        // Events of one tick (a chord, a controller set-up) share their time text.
        frame = cachedFrame_;
        end = time_ + cachedLength_;
    } else if (building_) {
        frame = current_;
        end = MusicalTime::PutTickText(time_, frame, e.Time);
        if (entersMap) {
            // Reading this line adds an entry to the map, as the reader's SetBeat does.
            const auto& beat = static_cast<const EventMeta&>(e);
            if (map_.use_count() > 1) map_ = std::make_shared<std::vector<BeatFrame>>(*map_);
            std::vector<BeatFrame>& map = *map_;
            const BeatFrame entry = MusicalTime::NextEntry(
                timeBase_, map.empty() ? nullptr : &map.back(), e.Time, beat.Byte(1), beat.Byte(2));
            map.push_back(entry);
            current_ = entry;
        }
    } else {
        end = cursor_->Put(time_, e.Time, frame);
    }
    cachedTick_ = e.Time;
    cachedFrame_ = frame;
    cachedLength_ = static_cast<size_t>(end - time_);
    // A time signature read while the map is built numbers what follows it differently.
    cached_ = !entersMap;
    LineTimes times{std::string_view(time_, static_cast<size_t>(end - time_)), {}};
    if (e.Type1 == 0x90) {
        const auto& note = static_cast<const EventNoteOn&>(e);
        // A note that never met its note-off keeps its empty length.
        if (note.HasDuration) {
            char* d = MusicalTime::PutDurationText(duration_, note.Duration, frame.BeatReso);
            times.duration = std::string_view(duration_, static_cast<size_t>(d - duration_));
        }
    }
    return times;
}

void ChunkMThd::WriteSLG(std::string& out, const Song& song, const SlgSettings& settings) const {
    if (Length > 6)
        song.Caution(Tr("ヘッダーの長さが標準と異なります。"),
                     Tr("出力されたファイルは不完全な場合があります。"));
    Line(out, "%MIDIFILE");
    Line(out, ";Converted by Kadenzo");
    Line(out, kRule);
    Line(out, "@MThd");
    out.append("@FORMAT");
    out.append(gSeparator);
    Utility::AppendInt(out, Format);
    if (!settings.pNoComment) {
        out.append(gSeparator);
        out.append(";Number of Tracks ");
        Utility::AppendInt(out, NumOfTracks);
    }
    out.push_back('\n');
    out.append("@TIMEBASE");
    out.append(gSeparator);
    // An SMPTE division has no ticks per quarter note: its division word is written instead,
    // so that reading the document back restores the song's timing.
    Utility::AppendInt(out, SMPTE & 0x8000 ? SMPTE & 0xFFFF : song.gTimeBase);
    out.push_back('\n');
    Line(out, "@END");
}

namespace {

// The rule and the section's first line.
void AppendSectionHead(std::string& out, const ChunkMTrk& track, const SlgSettings& settings) {
    Line(out, kRule);
    out.push_back('@');
    out.append(track.Type);
    out.push_back(' ');
    if (track.Type == "MTrk") {
        out.append(gSeparator);
        Utility::AppendInt(out, int64_t(track.TrackNumber) + 1);
    }
    if (!settings.pNoComment && !track.SeqName.empty()) {
        out.append(gSeparator);
        out.push_back(';');
        out.append(SlgText::CommentText(track.SeqName));
    }
    out.push_back('\n');
}

// The line of e, if it has one; false when it has none. Made inline: it is the loop of every
// writer of a section.
[[gnu::always_inline]] inline bool AppendEventLine(std::string& out, const EventType& e,
                                                   SlgTimeContext& context,
                                                   const SlgSettings& settings) {
    // A note-off has no line of its own (its note-on carries the length): no time text.
    if (e.IsNoteOff()) return false;
    const LineTimes times = context.Times(e);
    const size_t before = out.size();
    e.AppendSLG(out, times, settings);
    if (out.size() == before) return false;
    out.push_back('\n');
    return true;
}

}  // namespace

bool AppendTrackSection(std::string& out, const ChunkMTrk& track, SlgTimeContext& context,
                        const Song& song, const SlgSettings& settings,
                        const std::function<void()>& spill, bool cancellable) {
    AppendSectionHead(out, track, settings);
    for (const EventPtr e : track.Events) {
        song.Yield();
        if (cancellable && song.gProgressCanceled.load(std::memory_order_relaxed)) return false;
        if (AppendEventLine(out, *e, context, settings) && out.size() >= kPiece && spill) spill();
    }
    return true;
}

namespace {

// Builds the document piece by piece and hands each piece on once it has grown, so a long
// song is never held twice in memory.
template <class Flush>
void BuildDocument(const Converter& conv, const SlgSettings& settings, Flush flush) {
    const Song& song = conv.song;
    std::string out;
    out.reserve(kPiece + 4096);
    const std::function<void()> spill = [&] {
        flush(out);
        out.clear();
    };
    if (conv.MThd) conv.MThd->WriteSLG(out, song, settings);
    SlgTimeContext context(song);
    bool first = true;
    auto section = [&](const ChunkMTrk& track) {
        context.BeginSection(first, track.Type == "MTrk");
        first = false;
        AppendTrackSection(out, track, context, song, settings, spill);
    };
    for (const TrackPtr& track : conv.MTrk)
        section(*track);
    // The XF chunks come from the song itself and always follow the ordinary tracks.
    if (song.gXFIH) section(*song.gXFIH);
    if (song.gXFKM) section(*song.gXFKM);
    flush(out);
}

}  // namespace

std::string Converter::SLGText(const SlgSettings& settings) const {
    std::string text;
    BuildDocument(*this, settings, [&text](const std::string& piece) { text.append(piece); });
    return text;
}

namespace {

const char kCannotWrite[] = TrNoop("ファイルが書き込めません。");

// The number of MTrk chunks found by going from chunk to chunk by their stated lengths, from the
// start of the first chunk; a track whose events end elsewhere makes it a guess.
int32_t TrackChunks(std::string_view bytes, size_t at) {
    int32_t count = 0;
    while (bytes.size() - at >= 8) {
        const std::string_view id = bytes.substr(at, 4);
        uint32_t length = 0;
        for (size_t i = 4; i < 8; ++i)
            length = (length << 8) | static_cast<uint8_t>(bytes[at + i]);
        at += 8;
        if (id == "MTrk") ++count;
        if (length > bytes.size() - at) break;
        at += length;
    }
    return count;
}

}  // namespace

SlgStreamWriter::SlgStreamWriter(std::string outputPath, const OutputRequest& request,
                                 const SlgSettings& settings, OutputPlace place)
    : path_(std::move(outputPath)), request_(request), settings_(settings), place_(place) {}

std::string SlgStreamWriter::HeaderText(int32_t tracks) const {
    const ChunkMThd& read = *song_->gMThd;
    std::string text;
    OutputHeader(read, read.Format, tracks, read.Length).WriteSLG(text, *song_, settings_);
    return text;
}

bool SlgStreamWriter::Begin(ByteReader& stream, Song& song) {
    song_ = &song;
    // A longer header is cautioned about when written, after everything the read has to say.
    if (!song.gMThd || !song.gMThd->IsSMFFile || song.gMThd->Length > 6 || path_ == "-" ||
        !KeepsItsTracks(song, request_))
        return false;
    if (!file_.Open(path_, place_)) return false;  // told when the song is written as a whole
    if (!file_.Staged()) {
        file_.Abandon();
        return false;
    }
    header_ = HeaderText(TrackChunks(stream.Bytes(), stream.Position()));
    file_.Write(header_);
    context_ = std::make_unique<SlgTimeContext>(song);
    return true;
}

void SlgStreamWriter::Make(const ChunkMTrk& track, Song& local, TrackScratch& scratch,
                           const HandOn& handOn, MadeTrack& made) const {
    // The first track makes the map that numbers the lines of every later one; each later one
    // is numbered through a context of its own, which shares that map.
    std::optional<SlgTimeContext> later;
    SlgTimeContext* context = context_.get();
    if (track.TrackNumber == 0) {
        context->BeginSection(true, true);
    } else {
        later.emplace(*context_);
        later->BeginSection(false, true);
        context = &*later;
    }
    // Made in room already touched, then copied into pieces; the full ones are handed on.
    std::string& text = scratch.text;
    text.clear();
    BigMemory::Reserve(text, kPiece + 4096);
    Pieces& pieces = made.bytes;
    const auto spill = [&] {
        scratch.pieces->Append(pieces, text);
        text.clear();
        const size_t full = pieces.size() - (!pieces.empty() && pieces.back().Room() > 0 ? 1 : 0);
        for (size_t i = 0; i < full; ++i)
            handOn(std::move(pieces[i]));
        pieces.erase(pieces.begin(), pieces.begin() + static_cast<ptrdiff_t>(full));
    };
    if (AppendTrackSection(text, track, *context, local, settings_, spill, true))
        scratch.pieces->Append(pieces, text);
    text.clear();
}

void SlgStreamWriter::PutAhead(const Piece& piece) {
    file_.Write(piece.View());
}

void SlgStreamWriter::Put(MadeTrack& made, const Message::RecordingSink& said) {
    said.ReplayOn(song_->Sink());
    for (const Piece& piece : made.bytes)
        file_.Write(piece.View());
}

bool SlgStreamWriter::Finish() {
    // The XF chunks follow the tracks, numbered as the whole document numbers them.
    std::string out;
    bool first = song_->gMTrk.empty();
    for (const TrackPtr& chunk : {song_->gXFIH, song_->gXFKM}) {
        if (!chunk) continue;
        context_->BeginSection(first, false);
        first = false;
        AppendTrackSection(out, *chunk, *context_, *song_, settings_, [&] {
            file_.Write(out);
            out.clear();
        });
    }
    file_.Write(out);
    // A track whose events ended before or after its stated length leads elsewhere than the
    // chunks promised: the header then says what was read.
    const std::string header = HeaderText(static_cast<int32_t>(song_->gMTrk.size()));
    const bool written =
        (header == header_ || file_.ReplaceStart(header_.size(), header)) && file_.Commit();
    if (!written) {
        file_.Abandon();
        song_->Stop(Tr(kCannotWrite), FileIO::WriteFailureText(file_.Error()));
        return false;
    }
    if (!settings_.pCreator.empty()) Platform::SetMacFileCodes(path_, "TEXT", settings_.pCreator);
    return true;
}

bool Converter::WriteSLG(const std::string& outputPath, const SlgSettings& settings) {
    OutputFile file;
    if (!file.Open(outputPath, Outputs)) {
        song.Stop(Tr(kCannotWrite), FileIO::WriteFailureText(file.Error()));
        return false;
    }
    BuildDocument(*this, settings, [&file](const std::string& piece) { file.Write(piece); });
    if (!file.Commit()) {
        song.Stop(Tr(kCannotWrite), FileIO::WriteFailureText(file.Error()));
        return false;
    }
    if (!settings.pCreator.empty() && outputPath != "-")
        Platform::SetMacFileCodes(outputPath, "TEXT", settings.pCreator);
    return true;
}
