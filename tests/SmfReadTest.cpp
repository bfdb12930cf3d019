// Reading Standard MIDI Files: the failure table (every message and outcome), framing and
// running status, note pairing, channel prefix, the beat map built from the first track, and
// the XF chunks.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "platform/MappedFile.h"

namespace {

using Entry = Message::RecordingSink::Entry;
using Kind = Message::Kind;
using test::Be16;
using test::Be32;
using test::Bytes;
using test::Chunk;
using test::Header;
using test::kFourFour;
using test::kGMReset;
using test::kTempo;
using test::Smf;
using test::Track;

// Tests the Standard MIDI File reader by feeding it byte strings through ReadBytes, or files on
// disk through converter_.Read, and comparing the recorded messages with expected Entry lists, one
// line per entry via Lines. ReadCases supplies a table of inputs, each with its expected outcome,
// messages and track count, which FailureTable checks. On success FailureTable also checks that
// the song's event list holds exactly its chunks' events in sort order; on failure the song must
// be empty. The other tests inspect events through Describe, bar|beat|tick text from TimeString,
// and note durations, and they clear Messages() and song_ between cases that share one fixture.
// The last test drives MappedFile and ByteReader over a file that is cut short while mapped.
const std::string kStopRunning = "無効なランニングステータスです。処理を中止します。";
const std::string kStopStatus = "不明なステータスコードが見つかりました。処理を中止します。";
const std::string kStopEnd =
    "トラックの終止に達せずにファイルの最後まで読み込みました。処理を中止します。";
const std::string kSmpte = "時間単位が絶対時間のファイルです。拍子単位のSLGへの書出はできません。";
const std::string kUnknownChunk = "不明なチャンクが見つかりました。";
const std::string kSkipChunk = "このチャンクをスキップします。";
const std::string kLengthDiffers = "ヘッダーに記録されたデータ長と実際のデータ長が異なります。";
const std::string kNoNoteOff = "ノートオフのないノートオンが見つかりました。";
const std::string kDamaged =
    "127として読み込みます。他のプログラムでは、ここからトラックが正しく読めない場合があります。";

// A stop carries no explanation, and Lines prints the empty field too, so an expected stop matches
// only a recorded one whose explanation is also empty.
Entry Stop(const std::string& m) {
    return {Kind::Stop, m, ""};
}
Entry Caution(const std::string& m, const std::string& e = "") {
    return {Kind::Caution, m, e};
}
Entry Note(const std::string& m) {
    return {Kind::Note, m, ""};
}
Entry Plain(const std::string& m) {
    return {Kind::Plain, m, ""};
}
// The explanation ends with the chunk type and its track number, so an XF chunk passes its own
// type and negative number, for example -2 with "XFKM".
Entry LengthDiffers(int track, const std::string& type = "MTrk") {
    return Caution(kLengthDiffers, "出力されたファイルは不完全な場合があります。トラック種別：" +
                                       type + "トラック番号：" + std::to_string(track));
}
// An unknown chunk is reported as two entries: the caution with its skip explanation, then a plain
// entry holding the ID as the reader renders it. That is four raw characters, escaped bytes such
// as "\x01\x02\x03\x04", or a text for an ID cut off by the end of the file.
std::vector<Entry> UnknownChunk(const std::string& id) {
    return {Caution(kUnknownChunk, kSkipChunk), Plain(id)};
}
// The header's track count against the tracks found.
Entry Count(int stated, int found) {
    // Both counts are printed in decimal inside the caution text; for example, a header of 5 with
    // 2 tracks found gives Count(5, 2).
    return Caution("ヘッダーに記録されたトラック数（" + std::to_string(stated) +
                       "）と実際のトラック数（" + std::to_string(found) + "）が異なります。",
                   "見つかったトラックをすべて読み込みました。");
}
// Takes the list by value, so appending leaves the caller's vector untouched and cases can be
// written as UnknownChunk(...) + Count(...).
std::vector<Entry> operator+(std::vector<Entry> a, const Entry& b) {
    a.push_back(b);
    return a;
}

// One line per message, so a mismatch shows both lists in full.
std::string Lines(const std::vector<Entry>& entries) {
    std::string s;
    // Every field is joined with "|", including an empty explanation, so a difference in kind,
    // message or explanation alone still changes the line.
    for (const Entry& e : entries)
        s += std::string(Message::KindText(e.kind)) + "|" + e.message + "|" + e.explanation + "\n";
    return s;
}

std::string Hex(uint8_t byte) {
    std::string s;
    // The expected strings in these tests show two uppercase digits per byte, for example 0x3C as
    // "3C".
    Hex::AppendHexByte(s, byte);
    return s;
}

// "time status data..." with the channel of meta and system-exclusive events after "c".
std::string Describe(const EventType& e) {
    std::string s = std::to_string(e.Time) + " ";
    // Each data byte gets a leading space, so a text meta with "a" prints as "FF01 61".
    auto bytes = [&s](const std::string& data) {
        for (char c : data)
            s += " " + Hex(static_cast<uint8_t>(c));
    };
    if (auto* n = dynamic_cast<const EventNote*>(&e)) {
        // Channel events print the status byte rebuilt as Type1 plus Channel, so a note-on on
        // channel 0 shows as 90 and one on channel 3 as 93.
        s += Hex(e.Type1 + e.Channel) + " " + Hex(n->Note) + " " + Hex(n->Velocity);
    } else if (auto* c = dynamic_cast<const EventCont*>(&e)) {
        s += Hex(e.Type1 + e.Channel) + " " + Hex(c->ControlNo) + " " + Hex(c->Data);
    } else if (auto* p = dynamic_cast<const EventProg*>(&e)) {
        s += Hex(e.Type1 + e.Channel) + " " + Hex(p->ProgNo);
    } else if (auto* b = dynamic_cast<const EventPitch*>(&e)) {
        s += Hex(e.Type1 + e.Channel) + " " + Hex(b->LSB) + " " + Hex(b->MSB);
    } else if (auto* m = dynamic_cast<const EventMeta*>(&e)) {
        // The meta type follows "FF" with no space, so end of track prints as "FF2F".
        s += "FF" + Hex(e.Type2);
        bytes(m->Data);
        // The channel of a meta event comes from the channel prefix in force; the tests expect
        // "c-1" when none applies.
        s += " c" + std::to_string(e.Channel);
    } else if (auto* x = dynamic_cast<const EventSysEx*>(&e)) {
        s += Hex(e.Type1);
        bytes(x->Data);
        s += " c" + std::to_string(e.Channel);
    } else {
        // Any event class not matched above prints "?", so an unexpected type shows up in the list
        // comparison.
        s += "?";
    }
    return s;
}

std::vector<std::string> Describe(const ChunkMTrk& track) {
    std::vector<std::string> out;
    // The track's events in file order, one Describe string each.
    for (const EventPtr& e : track.Events)
        out.push_back(Describe(*e));
    return out;
}

// Time signature meta data: numerator 3, denominator 2^2 = 4, 24 clocks per click, 8
// thirty-seconds per quarter. At 480 ticks per quarter a bar is 3 × 480 = 1440 ticks, the
// MeasureReso the beat map test expects.
const std::string kThreeFour = Bytes({3, 2, 24, 8});

Track Conductor() {
    Track t;
    // Track name, 4/4, then a tempo of 0x07A120 = 500000 microseconds per quarter note.
    t.Meta(0, 0x03, "Song").Meta(0, 0x58, kFourFour).Meta(0, 0x51, Bytes({7, 0xA1, 0x20}));
    return t.End(1920);
}

Track Notes(int ch) {
    Track t;
    // A program change to 5, then note 60 on channel ch held for 480 ticks, which is one quarter
    // at the division of 480 used throughout.
    t.Raw(0, {0xC0 | ch, 5}).On(0, ch, 60).Off(480, ch, 60);
    return t.End();
}

// A track chunk whose length field says length instead of the body's size.
std::string TrackWithLength(const Track& t, uint32_t length) {
    // A chunk header is 4 ID bytes plus 4 length bytes, the 8 that the prefix test adds for each
    // track.
    return "MTrk" + Be32(length) + t.Body();
}

std::string Repeat(int byte, size_t count) {
    // The tests fill runaway variable-length quantities with 0xFF or 0x81, bytes whose top bit
    // keeps the quantity going until the data runs out.
    return std::string(count, static_cast<char>(byte));
}

class SmfRead : public test::SongTest {
protected:
    // Scans gEvents in song order and keeps those of one track number; XF chunks use -1 for XFIH
    // and -2 for XFKM, as the XF test checks.
    std::vector<const EventType*> EventsOfTrack(int32_t track) const {
        std::vector<const EventType*> out;
        for (const EventPtr& e : gEvents)
            if (e->TrackNumber == track) out.push_back(e);
        return out;
    }
};

struct ReadCase {
    const char* name;
    std::string bytes;
    // Expected return value of the read.
    bool ok;
    // The exact messages, in the order they are recorded.
    std::vector<Entry> messages;
    int tracks = 0;  // tracks read, for a read that succeeds
};

std::vector<ReadCase> ReadCases() {
    // Raw chunk strings for the cases that build a file by hand with Header instead of Smf.
    const std::string conductor = Conductor().Chunk();
    const std::string notes = Notes(0).Chunk();
    // Lacks an end of track, so the reader runs off the end of the file.
    const Track noEnd = Track().On(0, 0, 60).Off(10, 0, 60);
    // Worked numbers behind the cases: the SMPTE division 0xE728 has a negative high byte, which
    // the reader notes while still reading both tracks. Nine deltas of 0x0FFFFFFF add up to
    // 2415919095, past 2^31 = 2147483648, whereas eight would stay below it at 2147483640. The
    // length 87 FF FF FF 7F decodes to 0x7FFFFFFF. The value 0xCC, read as 127, leaves note 60
    // open, which adds the missing-note-off caution.
    std::vector<ReadCase> cases = {
        {"clean format 1", Smf(1, 480, {Conductor(), Notes(0)}), true, {}, 2},
        {"SMPTE division", Smf(1, 0xE728, {Conductor(), Notes(0)}), true, {Note(kSmpte)}, 2},
        {"unknown chunk between tracks",
         Header(1, 2, 480) + conductor + Chunk("JUNK", "xyz") + notes, true, UnknownChunk("JUNK"),
         2},
        {"file ends after the header", Header(0, 1, 480), true,
         UnknownChunk("チャンクIDがありません（ファイルの終わり）") + Count(1, 0), 0},
        {"file ends inside a chunk ID", Header(0, 1, 480) + "MT", true,
         UnknownChunk("ファイルの終わりの2バイト: MT") + Count(1, 0), 0},
        {"header shorter than six bytes",
         "MThd" + Be32(2) + Be16(0) + Be16(1) + Be16(480) + notes,
         true,
         {},
         1},
        // A header that runs past the end is a file cut short.
        {"header length beyond the file",
         "MThd" + Be32(0x7FFFFFFF) + Be16(0) + Be16(1) + Be16(480) + notes,
         false,
         {Stop(kStopEnd)},
         0},
        {"header cut short", "MThd" + Be32(6) + Be16(1), false, {Stop(kStopEnd)}, 0},
        {"nothing after MThd", "MThd", false, {Stop(kStopEnd)}, 0},
        {"ticks past 2^31",
         Smf(1, 480,
             {Track()
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .Raw(0x0FFFFFFF, {0xC0, 1})
                  .End()}),
         false,
         {Stop("時間が長すぎます。処理を中止します。")},
         0},
        {"format 1 without a time signature",
         Smf(1, 480, {Track().Meta(0, 0x03, "x").End(), Notes(0)}),
         true,
         {},
         2},
        {"format 2", Smf(2, 480, {Conductor(), Notes(0), Notes(1)}), true, {}, 3},
        {"header announces more tracks",
         Header(1, 5, 480) + conductor + notes,
         true,
         {Count(5, 2)},
         2},
        {"header announces fewer tracks",
         Header(1, 1, 480) + conductor + notes + notes,
         true,
         {Count(1, 3)},
         3},
        {"format 3 is read as format 2",
         Smf(3, 480, {Conductor(), Notes(0)}),
         true,
         {Caution("ヘッダーのフォーマット番号3は不明です。",
                  "フォーマット2と同じように、トラックをそのまま読み込みます。")},
         2},
        {"data bytes of 128 or more in channel messages",
         Smf(0, 480, {Track().Raw(0, {0x90, 60, 0xCC}).Raw(0, {0xB0, 0x87, 1}).End()}),
         true,
         {Caution("チャンネルメッセージに128以上のデータバイト（CC）があります。", kDamaged),
          Caution("チャンネルメッセージに128以上のデータバイト（87）があります。", kDamaged),
          Caution(kNoNoteOff)},
         1},
        {"data byte at the start of a track",
         Smf(0, 480, {Track().Raw(0, {0x40, 0x40}).End()}),
         false,
         {Stop(kStopRunning)}},
        {"data byte after a meta event",
         Smf(0, 480, {Track().On(0, 0, 60).Meta(0, 0x01, "t").Raw(0, {60, 0}).End()}),
         false,
         {Stop(kStopRunning)}},
        {"data byte after a system exclusive",
         Smf(0, 480, {Track().On(0, 0, 60).SysEx(0, 0xF0, kGMReset).Raw(0, {60, 0}).End()}),
         false,
         {Stop(kStopRunning)}},
        {"data byte after a dropped time signature",
         Smf(1, 480,
             {Conductor(), Track().Raw(0, {0xC1, 1}).Meta(0, 0x58, kFourFour).Raw(0, {2}).End()}),
         false,
         {Stop(kStopRunning)}},
        {"status F1", Smf(0, 480, {Track().Raw(0, {0xF1, 0}).End()}), false, {Stop(kStopStatus)}},
        {"status F4", Smf(0, 480, {Track().Raw(0, {0xF4}).End()}), false, {Stop(kStopStatus)}},
        {"status F8", Smf(0, 480, {Track().Raw(0, {0xF8}).End()}), false, {Stop(kStopStatus)}},
        {"status FE after notes",
         Smf(0, 480, {Track().On(0, 0, 60).Raw(0, {0xFE}).End()}),
         false,
         {Stop(kStopStatus)}},
        {"track without end of track", Smf(0, 480, {noEnd}), false, {Stop(kStopEnd)}},
        {"second track without end of track",
         Smf(1, 480, {Conductor(), noEnd}),
         false,
         {Stop(kStopEnd)}},
        {"event cut short",
         Header(0, 1, 480) + Chunk("MTrk", Bytes({0, 0x90, 60})),
         false,
         {Stop(kStopEnd)}},
        {"empty track chunk", Header(0, 1, 480) + Chunk("MTrk", ""), false, {Stop(kStopEnd)}},
        {"track ID at the end of the file", Header(0, 1, 480) + "MTrk", false, {Stop(kStopEnd)}},
        {"track length larger than its body",
         Header(1, 3, 480) + conductor + TrackWithLength(Notes(1), 100) + Notes(2).Chunk(),
         true,
         {LengthDiffers(1)},
         3},
        {"track length smaller than its body",
         Header(0, 1, 480) + TrackWithLength(Notes(0), 3),
         true,
         {LengthDiffers(0)},
         1},
        {"end of track before the stated end",
         Header(1, 2, 480) +
             TrackWithLength(Conductor(), static_cast<uint32_t>(Conductor().Body().size() + 8)) +
             Chunk("PADX", "") + notes,
         true,
         {LengthDiffers(0), Caution(kUnknownChunk, kSkipChunk), Plain("PADX")},
         2},
        {"track length 7FFFFFFF",
         Header(0, 1, 480) + TrackWithLength(Notes(0), 0x7FFFFFFF),
         true,
         {LengthDiffers(0)},
         1},
        {"track length FFFFFFFF",
         Header(0, 1, 480) + TrackWithLength(Notes(0), 0xFFFFFFFF),
         true,
         {LengthDiffers(0)},
         1},
        {"unknown chunk length 7FFFFFFF",
         Header(0, 1, 480) + notes + "JUNK" + Be32(0x7FFFFFFF) + "abc", true, UnknownChunk("JUNK"),
         1},
        {"unknown chunk length FFFFFFFF", Header(0, 1, 480) + "JUNK" + Be32(0xFFFFFFFF) + notes,
         true, UnknownChunk("JUNK") + Count(1, 0), 0},
        // 88 80 80 80 00 reads as 80000000: a negative length takes the rest of the file.
        {"meta length 2 GB",
         Smf(0, 480, {Track().Raw(0, {0xFF, 0x01, 0x88, 0x80, 0x80, 0x80, 0x00, 'a'}).End()}),
         false,
         {Stop(kStopEnd)}},
        {"meta length 7FFFFFFF",
         Smf(0, 480, {Track().Raw(0, {0xFF, 0x01, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}).End()}),
         false,
         {Stop(kStopEnd)}},
        {"system exclusive length 2 GB",
         Smf(0, 480, {Track().Raw(0, {0xF0, 0x88, 0x80, 0x80, 0x80, 0x00, 0x7E}).End()}),
         false,
         {Stop(kStopEnd)}},
        {"endless meta length",
         Header(0, 1, 480) + Chunk("MTrk", Bytes({0, 0xFF, 0x01}) + Repeat(0xFF, 4096)),
         false,
         {Stop(kStopEnd)}},
        // The quantity runs into the end of the file: no event is there to read.
        {"endless delta time",
         Header(0, 1, 480) + Chunk("MTrk", Repeat(0xFF, 4096)),
         false,
         {Stop(kStopEnd)}},
        {"endless delta time under running status",
         Header(0, 1, 480) + Chunk("MTrk", Bytes({0, 0x90, 60, 100}) + Repeat(0x81, 4096)),
         false,
         {Stop(kStopEnd)}},
        {"garbage after the header", Header(0, 1, 480) + Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         true, UnknownChunk("\\x01\\x02\\x03\\x04") + Count(1, 0), 0},
        {"garbage after a track", Header(0, 1, 480) + notes + "garbage!", true,
         UnknownChunk("garb"), 1},
        {"note-ons without note-off",
         Smf(0, 480, {Track().On(0, 0, 60).On(0, 0, 62).On(0, 1, 60).End(10)}),
         true,
         {Caution(kNoNoteOff)},
         1},
        {"open notes in two tracks",
         Smf(1, 480, {Track().On(0, 0, 60).On(0, 0, 62).End(10), Track().On(0, 1, 60).End(10)}),
         true,
         {Caution(kNoNoteOff), Caution(kNoNoteOff)},
         2},
    };
    // Each case is read from a cleared message list and the song is cleared after it, so the order
    // of the cases affects only the trace output.
    return cases;
}

TEST_F(SmfRead, FailureTable) {
    for (const ReadCase& c : ReadCases()) {
        // Names the failing case in every assertion message inside the loop.
        SCOPED_TRACE(c.name);
        // Messages accumulate across reads in one fixture, so each case starts from an empty list.
        Messages().clear();
        const bool ok = ReadBytes(c.bytes);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(Lines(Messages()), Lines(c.messages));
        if (ok) {
            // A successful read always creates the header chunk, even when no track is found.
            ASSERT_TRUE(gMThd);
            EXPECT_EQ(gMTrk.size(), static_cast<size_t>(c.tracks));
            // The song's events are its chunks' events, each once, in song order.
            std::multiset<const EventType*> inChunks, inSong(gEvents.begin(), gEvents.end());
            for (const TrackPtr& t : {gXFIH, gXFKM})
                if (t) inChunks.insert(t->Events.begin(), t->Events.end());
            for (const TrackPtr& t : gMTrk)
                inChunks.insert(t->Events.begin(), t->Events.end());
            EXPECT_EQ(inSong, inChunks);
            // gSortOrder runs alongside gEvents and must never decrease.
            for (size_t i = 1; i < gEvents.size(); ++i)
                EXPECT_LE(gSortOrder[i - 1], gSortOrder[i]) << "event " << i;
        } else {
            ExpectSongEmpty();
        }
        // Clears the song before the next case so that later counts and the emptiness check do not
        // see earlier events.
        song_.Clear();
    }
}

// Every prefix of a valid file is read without a crash: a read that fails has said why with a
// stop message and left the song empty; one that succeeds has stopped at a chunk boundary.
TEST_F(SmfRead, EveryPrefixOfAFileIsHandled) {
    // The second track has a channel prefix, a system exclusive, running status for a controller
    // and a velocity-0 note-on, a pitch bend and a sequencer-specific meta. This puts a cut point
    // inside each kind of event.
    const Track t0 = Conductor();
    Track t1;
    t1.Meta(0, 0x20, Bytes({1}))
        .SysEx(0, 0xF0, kGMReset)
        .Raw(0, {0xB1, 7, 100})
        .Raw(10, {10, 64})
        .On(0, 1, 60)
        .Raw(240, {60, 0})
        .Raw(0, {0xE1, 0, 0x40})
        .Meta(0, 0x7F, Bytes({0x43, 0x7B, 0x00}))
        .End(1);
    // An XFKM chunk holding only an end of track follows the two tracks, so the last chunk end is
    // the end of the file.
    const std::string file = Smf(1, 480, {t0, t1}, Chunk("XFKM", Track().End().Body()));
    // Where each chunk ends: the file read up to there is complete.
    const size_t end0 = 14 + 8 + t0.Body().size();
    const size_t end1 = end0 + 8 + t1.Body().size();
    // For each chunk end, the caution expected when the file stops one byte short of it.
    const std::vector<std::pair<size_t, Entry>> chunkEnds = {
        {end0, LengthDiffers(0)},
        {end1, LengthDiffers(1)},
        {file.size(), LengthDiffers(-2, "XFKM")}};

    // Runs every length from 0 up to the whole file inclusive, so the complete file is checked
    // too.
    for (size_t n = 0; n <= file.size(); ++n) {
        SCOPED_TRACE("first " + std::to_string(n) + " bytes");
        Messages().clear();
        const bool ok = ReadBytes(file.substr(0, n));
        if (!ok) {
            // A failed read must end with a stop message as its last entry.
            ASSERT_FALSE(Messages().empty());
            EXPECT_EQ(Messages().back().kind, Kind::Stop);
            ExpectSongEmpty();
        } else if (n < 18) {
            // Cut inside the first chunk ID: the rest reads as an unknown chunk, and no track
            // is found of the two the header counts.
            EXPECT_EQ(Messages().size(), 3u);
        } else {
            // A file cut before its second track has fewer tracks than its header says.
            const int found = static_cast<int>(gMTrk.size());
            const std::vector<Entry> count =
                found == 2 ? std::vector<Entry>{} : std::vector<Entry>{Count(2, found)};
            // Cut at a chunk end, inside the next chunk ID, or just before the length byte of
            // an end of track, which reads as 0 and leaves the chunk one byte short.
            bool expected = false;
            for (const auto& [end, shortChunk] : chunkEnds) {
                if (n == end) {
                    expected = true;
                    EXPECT_EQ(Lines(Messages()), Lines(count));
                } else if (n > end && n < end + 4) {
                    expected = true;
                    std::vector<Entry> lines =
                        UnknownChunk("ファイルの終わりの" + std::to_string(n - end) +
                                     "バイト: " + file.substr(end, n - end));
                    lines.insert(lines.end(), count.begin(), count.end());
                    EXPECT_EQ(Lines(Messages()), Lines(lines));
                } else if (n + 1 == end) {
                    expected = true;
                    std::vector<Entry> lines = {shortChunk};
                    lines.insert(lines.end(), count.begin(), count.end());
                    EXPECT_EQ(Lines(Messages()), Lines(lines));
                }
            }
            // Any successful read at another cut point fails the test, so a cut anywhere else must
            // end in a stop.
            EXPECT_TRUE(expected);
        }
        song_.Clear();
    }
}

TEST_F(SmfRead, CancelStopsSilentlyAndEmptiesTheSong) {
    // The yield callback raises the cancel flag on its first call, so the read stops as soon as it
    // yields.
    song_.SetYield([this] { song_.gProgressCanceled = true; });
    const bool ok = ReadBytes(Smf(1, 480, {Conductor(), Notes(0)}));
    // Removes the callback so that later use of song_ in this fixture is not cancelled.
    song_.SetYield(nullptr);
    EXPECT_FALSE(ok);
    // A cancelled read records no stop message, unlike a failed read.
    EXPECT_TRUE(Messages().empty());
    ExpectSongEmpty();
}

TEST_F(SmfRead, RunningStatusRepeatsTheLastChannelStatus) {
    Track t;
    t.On(0, 0, 60, 100)
        .Raw(10, {62, 90})  // note-on
        .Raw(10, {60, 0})   // note-on with velocity 0
        .Raw(0, {0xC3, 5})  // program change, one data byte
        .Raw(5, {6})        // program change again
        .Raw(0, {0xE1, 0, 0x40})
        .Raw(1, {0x7F, 0x7F})  // pitch bend
        .Raw(0, {0x80, 62, 64})
        .Raw(0, {63, 64})  // note-off of a note that is not playing
        .End();
    // Deltas add up to times 0, 10, 20, 20, 25, 25, 26, 26, 26, with the end of track at 26; the
    // division of 96 does not affect raw ticks.
    ASSERT_TRUE(ReadBytes(Smf(0, 96, {t})));
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(gMTrk.size(), 1u);
    // Running status repeats 90 for two note-ons, a lone 6 after C3 is another one-byte program
    // change, and the velocity-0 note-on stays 90. The note-off for 63 is kept even though no note
    // 63 is playing.
    EXPECT_EQ(Describe(*gMTrk[0]), (std::vector<std::string>{
                                       "0 90 3C 64",
                                       "10 90 3E 5A",
                                       "20 90 3C 00",
                                       "20 C3 05",
                                       "25 C3 06",
                                       "25 E1 00 40",
                                       "26 E1 7F 7F",
                                       "26 80 3E 40",
                                       "26 80 3F 40",
                                       "26 FF2F c-1",
                                   }));
    // The serial number counts the track's events in file order.
    for (size_t i = 0; i < gMTrk[0]->Events.size(); ++i)
        EXPECT_EQ(gMTrk[0]->Events[i]->SortOrder, static_cast<int32_t>(i));
}

// The beat map comes from the first track alone; a time signature elsewhere is read, dropped and
// does not use up a serial number.
TEST_F(SmfRead, TimeSignatureOutsideTheFirstTrackIsAnEventOutsideTheMap) {
    // Formats 1 and 2 must give identical results.
    for (int format : {1, 2}) {
        SCOPED_TRACE("format " + std::to_string(format));
        Track t0, t1;
        t0.Meta(0, 0x58, kThreeFour).On(0, 0, 60).Off(1440, 0, 60).End();
        // Track 1 events fall at ticks 0, 720, 1440, 2880 and 2881. They are numbered with the 3/4
        // map, so 1440 is 002|1|000 and not beat 4 of bar 1.
        t1.On(0, 1, 60).Meta(720, 0x58, kFourFour).Off(720, 1, 60).Raw(1440, {0xC1, 3}).End(1);
        ASSERT_TRUE(ReadBytes(Smf(format, 480, {t0, t1})));
        EXPECT_TRUE(Messages().empty());
        // Only the first track's signature enters the map.
        ASSERT_EQ(gBeatMap.size(), 1u);
        EXPECT_EQ(gBeatMap[0]->Data, kThreeFour);
        EXPECT_EQ(gBeatMap[0]->MeasureReso, 1440);

        std::vector<std::string> times, serials;
        for (const EventType* e : EventsOfTrack(1)) {
            times.push_back(e->TimeString(song_));
            serials.push_back(std::to_string(e->SortOrder));
        }
        // Traced with 1440-tick bars: 720 is beat 2 plus 240 ticks, 2880 is bar 3, and 2881 is bar
        // 3 plus 1 tick.
        EXPECT_EQ(times, (std::vector<std::string>{"001|1|000", "001|2|240", "002|1|000",
                                                   "003|1|000", "003|1|001"}));
        // The 0x58 event stays in track 1 as its second event, with serial 1.
        EXPECT_EQ(serials, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
        EXPECT_EQ(EventsOfTrack(1)[1]->Type2, 0x58);
        // The first track is numbered with its own signature as it is read.
        std::vector<std::string> first;
        for (const EventType* e : EventsOfTrack(0))
            first.push_back(e->TimeString(song_));
        // The signature and the note-on sit at 0, and the note-off and end of track at 1440, which
        // opens bar 2.
        EXPECT_EQ(first,
                  (std::vector<std::string>{"001|1|000", "001|1|000", "002|1|000", "002|1|000"}));
        song_.Clear();
    }
}

TEST_F(SmfRead, MissingTimeSignatureNumbersEveryTrackInFourFour) {
    Track t1;
    // Events at 0, 1920 and 3360. In 4/4 a bar is 1920 ticks, so 3360 = 1920 + 3 × 480 is bar 2,
    // beat 4.
    t1.On(0, 0, 60).Off(1920, 0, 60).End(1440);
    ASSERT_TRUE(ReadBytes(Smf(1, 480, {Track().Meta(0, 0x03, "x").End(), t1})));
    EXPECT_TRUE(Messages().empty());
    // A first track without a time signature leaves the map empty; numbering then falls back to
    // 4/4.
    EXPECT_TRUE(gBeatMap.empty());
    std::vector<std::string> times;
    for (const EventType* e : EventsOfTrack(1))
        times.push_back(e->TimeString(song_));
    EXPECT_EQ(times, (std::vector<std::string>{"001|1|000", "002|1|000", "002|4|000"}));
}

TEST_F(SmfRead, SmpteDivisionNumbersEverythingInTheFirstBeat) {
    Track t0, t1;
    t0.Meta(0, 0x58, kThreeFour).On(100, 0, 60).Off(5000, 0, 60).End();
    t1.On(0, 1, 60).Off(30, 1, 60).End(3000);
    ASSERT_TRUE(ReadBytes(Smf(1, 0xE728, {t0, t1})));
    EXPECT_EQ(Lines(Messages()), Lines({Note(kSmpte)}));
    // The time base is 0 while the header keeps the raw division value.
    EXPECT_EQ(gTimeBase, 0);
    EXPECT_EQ(gMThd->SMPTE, 0xE728);
    std::vector<std::string> times, durations;
    for (const EventPtr& e : gEvents) {
        times.push_back(e->TimeString(song_));
        if (auto* on = dynamic_cast<const EventNoteOn*>(e))
            durations.push_back(on->DurationString(song_));
    }
    // Ticks are not split into beats: t0 events at 0, 100 and 5100 (twice) merge with t1 events at
    // 0, 30 and 3030.
    EXPECT_EQ(times, (std::vector<std::string>{"001|1|000", "001|1|000", "001|1|030", "001|1|100",
                                               "001|1|3030", "001|1|5100", "001|1|5100"}));
    // Durations follow song order, so t1's 30-tick note comes before t0's 5000-tick note, printed
    // in raw ticks.
    EXPECT_EQ(durations, (std::vector<std::string>{"  0|030", "  0|5000"}));
}

struct PairingCase {
    const char* name;
    Track track;
    // Every note-on of the track in file order: duration and duration text.
    std::vector<std::pair<int32_t, std::string>> notes;
    // True when exactly one missing-note-off caution is expected; otherwise no message is
    // expected.
    bool noteOffMissing;
};

TEST_F(SmfRead, NotePairing) {
    // Traced: overlapping notes start at 0 and 10 and end at 20 and 30, giving 20 each. In the
    // velocity-0 case the note-on at 25 ends the note from 0 (25) and the note-off at 40 ends the
    // one from 10 (30). A note left open reads as {0, ""}, as does the velocity-0 note-on itself.
    const std::vector<PairingCase> cases = {
        {"overlapping notes pair first in, first out",
         Track().On(0, 0, 60).On(10, 0, 60).Off(10, 0, 60).Off(10, 0, 60).End(),
         {{20, "  0|020"}, {20, "  0|020"}},
         false},
        {"velocity 0 ends the oldest open note and stays a note-on",
         Track().On(0, 0, 60).On(10, 0, 60).On(15, 0, 60, 0).Off(15, 0, 60).End(),
         {{25, "  0|025"}, {30, "  0|030"}, {0, ""}},
         false},
        {"quarter note", Track().On(0, 3, 64).Off(480, 3, 64).End(), {{480, "  1|000"}}, false},
        {"note-off on another channel leaves the note open",
         Track().On(0, 0, 60).Off(10, 1, 60).End(),
         {{0, ""}},
         true},
        {"note-off of another pitch leaves the note open",
         Track().On(0, 0, 60).Off(10, 0, 61).End(),
         {{0, ""}},
         true},
        {"note-off before its note-on does nothing",
         Track().Off(0, 0, 60).On(5, 0, 60).Off(5, 0, 60).End(),
         {{5, "  0|005"}},
         false},
    };
    for (const PairingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Messages().clear();
        // The track is format 0 at 480 ticks per quarter, so a 480-tick duration prints as "
        // 1|000".
        ASSERT_TRUE(ReadBytes(Smf(0, 480, {c.track})));
        EXPECT_EQ(Lines(Messages()),
                  Lines(c.noteOffMissing ? std::vector<Entry>{Caution(kNoNoteOff)}
                                         : std::vector<Entry>{}));
        std::vector<std::pair<int32_t, std::string>> notes;
        // Only note-on events are collected, velocity-0 ones included.
        for (const EventPtr& e : gMTrk[0]->Events)
            if (auto* on = dynamic_cast<const EventNoteOn*>(e))
                notes.emplace_back(on->Duration, on->DurationString(song_));
        EXPECT_EQ(notes, c.notes);
        song_.Clear();
    }
}

TEST_F(SmfRead, ChannelPrefixHoldsUntilTheNextChannelMessage) {
    Track t;
    t.Meta(0, 0x20, Bytes({3}))
        .SysEx(0, 0xF0, kGMReset)
        .Meta(0, 0x01, "a")
        .On(0, 0, 60)
        .SysEx(0, 0xF7, Bytes({1}))
        .Meta(0, 0x01, "b")
        .Off(10, 0, 60)
        .Meta(0, 0x20, "")
        .SysEx(0, 0xF7, Bytes({2}))
        .Meta(0, 0x20, Bytes({5}))
        .End();
    ASSERT_TRUE(ReadBytes(Smf(0, 480, {t})));
    // Prefix 3 applies to the system exclusive and text after it until the note-on, then events
    // revert to -1. The empty prefix event shows c0, as does the sysex after it, and prefix 5
    // carries through to the end of track.
    EXPECT_EQ(Describe(*gMTrk[0]), (std::vector<std::string>{
                                       "0 FF20 03 c3",
                                       "0 F0 7E 7F 09 01 F7 c3",
                                       "0 FF01 61 c3",
                                       "0 90 3C 64",
                                       "0 F7 01 c-1",
                                       "0 FF01 62 c-1",
                                       "10 80 3C 40",
                                       "10 FF20 c0",
                                       "10 F7 02 c0",
                                       "10 FF20 05 c5",
                                       "10 FF2F c5",
                                   }));
}

TEST_F(SmfRead, FirstSequenceNameNamesTheTrack) {
    Track t0, t1;
    // Both sequence name events stay in the track.
    t0.Meta(0, 0x03, "First").Meta(0, 0x03, "Second").End();
    // A name that follows a text event and a delta still names the track.
    t1.Meta(0, 0x01, "text").Meta(5, 0x03, "Piano").End();
    ASSERT_TRUE(ReadBytes(Smf(1, 480, {t0, t1})));
    EXPECT_EQ(gMTrk[0]->SeqName, "First");
    EXPECT_EQ(gMTrk[1]->SeqName, "Piano");
    // Two names plus the end of track.
    EXPECT_EQ(EventsOfTrack(0).size(), 3u);
}

TEST_F(SmfRead, XFChunks) {
    Track t0, info, karaoke1, karaoke2;
    // The end of track at 2880 spans two 3/4 bars.
    t0.Meta(0, 0x58, kThreeFour).End(2880);
    info.Meta(1440, 0x01, "info").End();
    karaoke1.Meta(0, 0x05, "a").End();
    karaoke2.Meta(0, 0x05, "b").End(10);
    const std::string file = Header(1, 1, 480) + t0.Chunk() + Chunk("XFIH", info.Body()) +
                             Chunk("XFKM", karaoke1.Body()) + Chunk("XFKM", karaoke2.Body());
    ASSERT_TRUE(ReadBytes(file));
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(gMTrk.size(), 1u);
    ASSERT_TRUE(gXFIH);
    ASSERT_TRUE(gXFKM);
    EXPECT_EQ(gXFIH->Type, "XFIH");
    EXPECT_EQ(gXFIH->TrackNumber, -1);
    EXPECT_EQ(gXFKM->Type, "XFKM");
    EXPECT_EQ(gXFKM->TrackNumber, -2);
    // XF chunks are numbered through the map of the first track.
    EXPECT_EQ(Describe(*gXFIH),
              (std::vector<std::string>{"1440 FF01 69 6E 66 6F c-1", "1440 FF2F c-1"}));
    // Tick 1440 in 3/4 is bar 2; in 4/4 it would be 001|4|000.
    EXPECT_EQ(gXFIH->Events[0]->TimeString(song_), "002|1|000");
    // The second karaoke chunk replaces the first, whose events stay in the song.
    EXPECT_EQ(Describe(*gXFKM), (std::vector<std::string>{"0 FF05 62 c-1", "10 FF2F c-1"}));
    // Two events from each of the two karaoke chunks.
    EXPECT_EQ(EventsOfTrack(-2).size(), 4u);
    EXPECT_EQ(EventsOfTrack(-1).size(), 2u);
    // After the sort the XF chunks follow the tracks at the same tick, karaoke first.
    std::vector<int32_t> tracksAtZero;
    for (const EventPtr& e : gEvents)
        if (e->Time == 0) tracksAtZero.push_back(e->TrackNumber);
    // At tick 0: the time signature of track 0, then the two lyric events and the first karaoke
    // chunk's end of track.
    EXPECT_EQ(tracksAtZero, (std::vector<int32_t>{0, -2, -2, -2}));
}

TEST_F(SmfRead, XFChunkBeforeTheFirstTrackReadsInFourFour) {
    Track info, t0;
    // Tick 1920 numbers as 002|1|000 in 4/4; under the 3/4 that follows it would be 002|2|000.
    info.Meta(1920, 0x01, "info").End();
    t0.Meta(0, 0x58, kThreeFour).On(0, 0, 60).Off(1440, 0, 60).End();
    ASSERT_TRUE(ReadBytes(Header(1, 1, 480) + Chunk("XFIH", info.Body()) + t0.Chunk()));
    EXPECT_TRUE(Messages().empty());
    ASSERT_TRUE(gXFIH);
    EXPECT_EQ(gXFIH->Events[0]->TimeString(song_), "002|1|000");
    // The first track's note-off at 1440 still uses its own 3/4 map.
    EXPECT_EQ(gMTrk[0]->Events.back()->TimeString(song_), "002|1|000");
    EXPECT_EQ(gBeatMap.size(), 1u);
}

// Small malformed files kept on disk (also replayed by the fuzz corpus run): each stops the read
// with its message and leaves the song empty.
TEST_F(SmfRead, BadFixtureFiles) {
    // KADENZO_FIXTURES gives the fixture directory at build time.
    const std::filesystem::path dir = std::filesystem::path(KADENZO_FIXTURES) / "smf-bad";
    const struct {
        const char* file;
        std::string stop;
    } cases[] = {
        {"truncated-track.mid", kStopEnd},     {"meta-length-2gb.mid", kStopEnd},
        {"endless-vlq.mid", kStopEnd},         {"status-f4.mid", kStopStatus},
        {"data-after-meta.mid", kStopRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Messages().clear();
        EXPECT_FALSE(converter_.Read((dir / c.file).string()));
        // Each file must give exactly one stop, with no caution before it.
        EXPECT_EQ(Lines(Messages()), Lines({Stop(c.stop)}));
        ExpectSongEmpty();
    }
}

// A long file is mapped rather than copied; it reads as the same song as its bytes do.
TEST_F(SmfRead, LongFileReadsAsItsBytes) {
    Track track;
    // Pitches cycle through 60 to 71, with a 10-tick gap before each note and a 5-tick length.
    for (int i = 0; i < 200000; ++i)
        track.On(10, 0, 60 + i % 12).Off(5, 0, 60 + i % 12);
    const std::string smf = Smf(1, 480, {track.End()});
    // Fails early if the generated file is ever 1 MiB or smaller.
    ASSERT_GT(smf.size(), size_t(1) << 20);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kadenzo-long.mid";
    std::ofstream(path, std::ios::binary) << smf;
    ASSERT_TRUE(converter_.Read(path.string()));
    // Takes the SLG text before the second read replaces the song.
    const std::string fromFile = SLGText();
    ASSERT_TRUE(converter_.ReadBytes(smf));
    EXPECT_EQ(SLGText(), fromFile);
    std::filesystem::remove(path);
}

// Pages of a mapped file that someone else cuts short read as zeros, and the reader learns it.
TEST(MappedFile, CutShortWhileMappedReadsZerosAndIsLost) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "kadenzo-cut.bin";
    // 3 MiB of 'x' bytes.
    std::ofstream(path, std::ios::binary) << std::string(size_t(3) << 20, 'x');
    FileIO::ReadError error;
    std::string detail;
    auto mapped = FileIO::MappedFile::Open(path.string(), error, detail, 1);
    ASSERT_NE(mapped, nullptr);
    // The reader takes ownership of the mapping.
    ByteReader reader(std::move(mapped));
    EXPECT_EQ(reader.ReadUInt8(), 'x');
    // Nothing is lost while the file still covers the mapping.
    EXPECT_FALSE(reader.Lost());
    // Shrinks the file to one 4096-byte page while it is still mapped.
    std::filesystem::resize_file(path, 4096);
    // 2 MiB is past the new end of the file but inside the original mapping.
    reader.SetPosition(size_t(2) << 20);
    EXPECT_EQ(reader.ReadUInt8(), 0);
    EXPECT_TRUE(reader.Lost());
    std::filesystem::remove(path);
}

}  // namespace
