// Reading SLG documents: small hand-written documents and the messages and events they give.
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "model/Utility.h"
#include "platform/ByteStream.h"
#include "slg/LineInput.h"
#include "xf/MakerYamaha.h"

namespace {

using Entry = Message::RecordingSink::Entry;
using Kind = Message::Kind;

// Every event of the song in song order: track, tick, channel and its SMF bytes after the delta
// time, for example "1 480 0 90 3C 64".
std::vector<std::string> Describe(const Song& song) {
    // Each event is written with WriteSMF into its own ByteWriter, and the row keeps every byte
    // but the first, the delta time. Each row therefore relies on that delta taking one byte. The
    // rows in the cases below come out in time order, so a later track's events at earlier ticks
    // come before an earlier track's.
    std::vector<std::string> rows;
    for (const EventPtr& e : song.gEvents) {
        ByteWriter w;
        e->WriteSMF(w, e->Time, song);
        std::string row = std::to_string(e->TrackNumber) + " " + std::to_string(e->Time) + " " +
                          std::to_string(e->Channel);
        const std::string& bytes = w.Bytes();
        // AppendHexByte is given the row with a blank already appended, so each byte adds a blank
        // and two hex digits, as in "90 3C 64".
        for (size_t i = 1; i < bytes.size(); ++i)
            Hex::AppendHexByte(row += ' ', static_cast<uint8_t>(bytes[i]));
        rows.push_back(row);
    }
    return rows;
}

// The header shared by most cases has 480 ticks a beat. With four beats a measure when no @BEAT is
// given, "001|2|000" lands on tick 480 and "002|1|000" on tick 1920 in the expected rows.
const std::string kHeader = "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n";

// Entry is compared as a whole with what the sink recorded (kind, message, explanation), so a
// caution with no explanation must expect an empty one.
Entry Caution(const std::string& message, const std::string& explanation = {}) {
    return {Kind::Caution, message, explanation};
}
// Every case that expects a Stop also expects the read to fail and the song to be empty.
Entry Stop(const std::string& message) {
    return {Kind::Stop, message, {}};
}

// Messages that several cases expect, kept once so the cases agree with each other.
const char kNoChannel[] = "チャンネル設定が有りません。0として変換します。";
const char kBadLine[] = "不正な行があります。読み飛ばします。";
const char kBlanksForTabs[] = "フィールドはタブ文字で区切ります。この行は空白を使っています。";
const Entry kCutShort = Caution("トラックの終止に達せずにファイルの最後まで読み込みました。",
                                "ファイルが不完全な場合があります。");

// One document read from bytes: the messages it must record in order, and its events as Describe
// rows.
struct ReadCase {
    const char* name;
    std::string document;
    std::vector<Entry> messages;
    std::vector<std::string> events;  // empty: the read fails and the song is empty
};

std::vector<ReadCase> ReadCases() {
    // Channel -1 in a row marks an event without a channel. A "n:" prefix gives channel n-1, so
    // "3:PROG\t2" gives "0 0 2 C2 02". A channel of 17 is taken as 16 and shows as 15 ("BF"). In
    // the byte-form @META case the continuation line "\t$50 22 @EE" adds two bytes, making the
    // name 0x11 = 17 bytes long.
    return {
        {"comments, lines before the header, a field that only looks like a comment",
         "%MIDIFILE\nsome text\n;a comment\n@MThd\n@FORMAT\t1\t;Number of Tracks "
         "1\n@TIMEBASE\t480\n"
         "@END\n;====\n@MTrk \t1\t;name\n001|1|000\t@TEMPO\t120\t;comment\t60\n"
         "001|1|000\t@TXT\t ;x\n@END\n",
         {},
         {"0 0 -1 FF 51 03 07 A1 20", "0 0 -1 FF 01 02 3B 78", "0 0 -1 FF 2F 00"}},
        {"keywords and section names in any letter case, header lines in any order",
         "%MIDIFILE\n@mthd\n@Timebase\t96\n@format\t0\n@end\n@mtrk\n001|1|000\t@tempo\t120\n"
         "001|1|000\t1:c3\t100\t1|000\n@end\n",
         {},
         {"0 0 -1 FF 51 03 07 A1 20", "0 0 0 90 3C 64", "0 0 -1 FF 2F 00", "0 96 0 90 3C 00"}},
        {"format missing",
         "%MIDIFILE\n@MThd\n@TIMEBASE\t480\n@END\n@MTrk\n@END\n",
         {Stop("フォーマット情報又はタイムベース情報がありません。処理を中止します。")},
         {}},
        {"header section missing",
         "%MIDIFILE\n@MTrk\n@END\n",
         {Stop("ヘッダーチャンクが見つかりません。処理を中止します。")},
         {}},
        {"unknown and empty header lines",
         "%MIDIFILE\n@MThd\n@FORMAT\n@SPEED\t3\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n@END\n",
         {Caution("未知のヘッダー情報「@FORMAT」が含まれています。読み飛ばします。"),
          Caution("未知のヘッダー情報「@SPEED」が含まれています。読み飛ばします。")},
         {"0 0 -1 FF 2F 00"}},
        {"channel prefixes, @CH and lines without a channel",
         kHeader + "@MTrk\n001|1|000\tPROG\t1\n001|1|000\t3:PROG\t2\n001|1|001\tMONO\t3\n"
                   "001|1|002\t0:PROG\t4\n001|1|003\tPITCH\t0\n001|1|004\t@CH\t10\n001|1|"
                   "005\tPOLY\t60\t5\n"
                   "001|1|006\t17:CONT\t7\t100\n001|1|007\t@CH\n001|1|008\t2:~\t-8192\n@END\n",
         {Caution(kNoChannel), Caution(kNoChannel), Caution(kNoChannel),
          Caution("チャンネル「17」は範囲外です。", "16として変換します。"),
          Caution("チャンネル設定が無効です。")},
         {"0 0 0 C0 01", "0 0 2 C2 02", "0 1 2 D2 03", "0 2 0 C0 04", "0 3 0 E0 00 40",
          "0 5 9 A9 3C 05", "0 6 15 BF 07 64", "0 8 1 E1 00 00", "0 8 -1 FF 2F 00"}},
        {"meta and system-exclusive lines take the track's prefix channel",
         kHeader +
             "@MTrk\n001|1|000\t@TXT\t\"a\"\n001|1|000\t@CH_PREFIX\t3\n001|1|000\t@TXT\t\"b\"\n"
             "001|1|000\t@F0 7E 7F 09 01 F7 @EE\t;GM\n001|1|000\t1:C3\t100\t0|000\n"
             "001|1|000\t@TXT\t\"c\"\n@END\n",
         {},
         {"0 0 -1 FF 01 01 61", "0 0 3 FF 20 01 03", "0 0 3 FF 01 01 62",
          "0 0 3 F0 05 7E 7F 09 01 F7", "0 0 0 90 3C 64", "0 0 0 90 3C 00", "0 0 -1 FF 01 01 63",
          "0 0 -1 FF 2F 00"}},
        {"a first track without @BEAT, and @BEAT in a later track is an event of that track",
         kHeader + "@MTrk\n001|1|000\t@TEMPO\t120\n@END\n@MTrk\n001|1|000\t@BEAT\t3/4\n"
                   "002|1|000\t1:C3\t100\t1|000\n@END\n",
         {},
         {"0 0 -1 FF 51 03 07 A1 20", "0 0 -1 FF 2F 00", "1 0 -1 FF 58 04 03 02 18 08",
          "1 1920 0 90 3C 64", "1 1920 -1 FF 2F 00", "1 2400 0 90 3C 00"}},
        {"the three ends of a track section",
         kHeader + "@MTrk\n@END\n@MTrk\n002|1|000\t@TXT\t\"x\"\n@END\n@MTrk\n003|1|000\t@END\n",
         {},
         {"0 0 -1 FF 2F 00", "1 1920 -1 FF 01 01 78", "1 1920 -1 FF 2F 00", "2 3840 -1 FF 2F 00"}},
        {"@META lines: an unknown type, texts in bytes, a name over continuation lines",
         kHeader + "@MTrk\n001|1|000\t@META 96 01 02 @EE\n001|1|000\t@META 1 61 09 62 @EE\t;a b\n"
                   "001|1|000\t@META 3 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F\n\t$50 22 @EE\n"
                   "001|1|000\t@META 47\n@END\n",
         {Caution("Line:11に不明なステータスコードがあります。行をとばします。")},
         {"0 0 -1 FF 60 02 01 02", "0 0 -1 FF 01 03 61 09 62",
          "0 0 -1 FF 03 11 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 22", "0 0 -1 FF 2F 00"}},
        {"lines counted as an editor counts them (the identification line is line 1), in CR LF "
         "documents",
         "%MIDIFILE\r\n@MThd\r\n@FORMAT\t1\r\n@TIMEBASE\t480\r\n@END\r\n@MTrk\r\n"
         "001|1|000\t@XYZ\t1\r\n@END\r\n",
         {Caution("Line:7に不明なステータスコードがあります。行をとばします。")},
         {"0 0 -1 FF 2F 00"}},
        {"lines ending in CR alone",
         "%MIDIFILE\r@MThd\r@FORMAT\t0\r@TIMEBASE\t480\r@END\r@MTrk\r"
         "001|1|000\t@TEMPO\t120\r@END\r",
         {},
         {"0 0 -1 FF 51 03 07 A1 20", "0 0 -1 FF 2F 00"}},
        {"the document ends inside its last track",
         kHeader + "@MTrk\n001|2|000\t@TEMPO\t120\n",
         {kCutShort},
         {"0 480 -1 FF 51 03 07 A1 20", "0 480 -1 FF 2F 00"}},
        {"a section start inside an unfinished section ends it",
         kHeader + "@MTrk\n001|2|000\t@TEMPO\t120\n@MTrk \t2\n001|1|000\t@TXT\t\"x\"\n@END\n",
         {kCutShort},
         {"1 0 -1 FF 01 01 78", "1 0 -1 FF 2F 00", "0 480 -1 FF 51 03 07 A1 20",
          "0 480 -1 FF 2F 00"}},
        {"values beyond what their bytes hold take the nearest; a name that names no note is "
         "skipped",
         kHeader + "@MTrk\n001|1|000\t@TEMPO\t0\n001|1|000\t@BEAT\t4/5\n"
                   "001|1|000\t1:PROG\t128\n001|1|000\t1:C3\t200\t1|000\n"
                   "001|1|000\t1:C11\t100\t0|000\n001|1|000\t1:CONT\t7\t300\n"
                   "001|1|000\t1:H3\t100\t1|000\n001|1|000\t1:C3\t100\t-1|000\n"
                   "001|1|000\t@CH_PREFIX\t16\n001|1|000\t1:~\t8192\n001|1|000\tX#\t1\t0|000\n"
                   "@END\n",
         {Caution("テンポ値「0」は範囲外です。",
                  "4分音符あたり16777215マイクロ秒として変換します。"),
          Caution("拍子の分母「5」は2の累乗ではありません。", "4として変換します。"),
          Caution("プログラム番号「128」は範囲外です。", "127として変換します。"),
          Caution("ベロシティー「200」は範囲外です。", "127として変換します。"),
          Caution("音名「C11」は範囲外です。", "G8として変換します。"),
          Caution("データ値「300」は範囲外です。", "127として変換します。"),
          Caution("不正な音名「H3」があります。読み飛ばします。"),
          Caution("デュレーション「-1|000」は範囲外です。", "0|000として変換します。"),
          Caution("チャンネルプリフィックス値「16」は範囲外です。", "15として変換します。"),
          Caution("ベンド値「8192」は範囲外です。", "8191として変換します。"),
          Caution("不正な音名「X#」があります。読み飛ばします。")},
         {"0 0 -1 FF 51 03 FF FF FF", "0 0 -1 FF 58 04 04 02 18 08", "0 0 0 C0 7F",
          "0 0 0 90 3C 7F", "0 0 0 90 7F 64", "0 0 0 90 7F 00", "0 0 0 B0 07 7F", "0 0 0 90 3C 64",
          "0 0 0 90 3C 00", "0 0 15 FF 20 01 0F", "0 0 0 E0 7F 7F", "0 0 -1 FF 2F 00",
          "0 480 0 90 3C 00"}},
        {"a stray line between sections",
         kHeader + "@MTrk\n@END\nstray text\tmore\n@MTrk\n@END\n",
         {Caution("不明なトラックチャンクが見つかりました。読み飛ばします。"),
          {Kind::Note, "stray text", ""}},
         {"0 0 -1 FF 2F 00", "1 0 -1 FF 2F 00"}},
        {"blank lines, lines of blanks and tabs, continuation lines in the wrong place",
         kHeader + "\n   \n@MTrk\n\n\t$01 02\n \t \n001|1|000\t1:C3\t100\t0|000\n\t$03 @EE\n"
                   "001|1|000\n@END\n",
         {Caution(kBadLine), Caution(kBadLine)},
         {"0 0 0 90 3C 64", "0 0 0 90 3C 00", "0 0 -1 FF 2F 00"}},
        {"too few values, and time texts without two bars or before the first tick",
         kHeader + "@MTrk\n2\t@TEMPO\n\t@TXT\t\"x\"\n@END\n",
         {Caution("テンポ値がありません。"),
          Caution("時間が曲の先頭より前です。曲の先頭として変換します。")},
         {"0 0 -1 FF 01 01 78", "0 0 -1 FF 2F 00", "0 1440 -1 FF 51 00"}},
        {"bytes between double quotes are kept as they are",
         kHeader + "@MTrk\n001|1|000\t@LYRIC\t\"\x82\xA0 \xFF\"\n@END\n",
         {},
         {"0 0 -1 FF 05 04 82 A0 20 FF", "0 0 -1 FF 2F 00"}},
        {"a UTF-8 byte-order mark before the first line is passed over",
         "\xEF\xBB\xBF" + kHeader + "@MTrk\n001|1|000\t@TEMPO\t120\n@END\n",
         {},
         {"0 0 -1 FF 51 03 07 A1 20", "0 0 -1 FF 2F 00"}},
        {"lines typed with blanks where their tabs belong say so; a section line starts its "
         "section all the same",
         kHeader + "@MTrk 1 ;Melody\n001|1|000\t1:C3\t100\t1|000\n001|2|000 1:E3 100 1|000\n"
                   "001|3|000\t1:G3 100 1|000\n001|3|000 1:G3\t100\t1|000\n"
                   "001|4|000\t@TEMPO 120\n001|4|000\t@TEMPO\t120\n@END\n",
         {Caution(kBadLine, kBlanksForTabs),
          Caution("不正な音名「G3 100 1|000」があります。読み飛ばします。", kBlanksForTabs),
          Caution("不正な音名「100」があります。読み飛ばします。", kBlanksForTabs),
          Caution("Line:11に不明なステータスコードがあります。行をとばします。", kBlanksForTabs)},
         {"0 0 0 90 3C 64", "0 480 0 90 3C 00", "0 1440 -1 FF 51 03 07 A1 20",
          "0 1440 -1 FF 2F 00"}},
        {"a header typed with blanks where its tabs belong says so, then stops",
         "%MIDIFILE\n@MThd\n@FORMAT 1\n@TIMEBASE    480\n@END\n@MTrk\n@END\n",
         {Caution("未知のヘッダー情報「@FORMAT 1」が含まれています。読み飛ばします。",
                  kBlanksForTabs),
          Caution("未知のヘッダー情報「@TIMEBASE    480」が含まれています。読み飛ばします。",
                  kBlanksForTabs),
          Stop("フォーマット情報又はタイムベース情報がありません。処理を中止します。")},
         {}},
        {"a note line without its length is a note-off, and its caution says so",
         kHeader + "@MTrk\n001|1|000\t1:C3\t100\n@END\n",
         {Caution("ベロシティー又はデュレーション値がありません。",
                  "ノートオフ (ベロシティー0) として読み込みます。")},
         {"0 0 0 90 3C 00", "0 0 -1 FF 2F 00"}},
        {"an SMPTE division word counts in ticks",
         "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t59176\n@END\n@MTrk\n001|1|100\t@TEMPO\t120\n"
         "@END\n",
         {},
         {"0 100 -1 FF 51 03 07 A1 20", "0 100 -1 FF 2F 00"}},
    };
}

// Everything the tests use besides gtest (ReadBytes, Messages, Prepare, song_, the g* globals)
// comes from test::SongTest.
class SlgReaderTest : public test::SongTest {};

TEST_F(SlgReaderTest, Documents) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        // The recorded messages are cleared before each case, so each case is compared only
        // against its own messages and not those of earlier reads.
        Messages().clear();
        const bool ok = ReadBytes(c.document, "song.slg");
        EXPECT_EQ(Messages(), c.messages);
        // An empty event list means the read must fail, and ExpectSongEmpty checks that the failed
        // read left nothing in the song.
        if (c.events.empty()) {
            EXPECT_FALSE(ok);
            ExpectSongEmpty();
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(Describe(song_), c.events);
        }
    }
}

// Two @MTrk sections give NumOfTracks 2, while the XF sections are not counted. The division word
// 59176 goes to SMPTE and leaves gTimeBase at 0. The 9 events are 3 in the first track (two names
// and its end), 1 in the first karaoke section, 2 in the info section, 1 in the second track and 2
// in the second karaoke section.
TEST_F(SlgReaderTest, HeaderTracksAndChunks) {
    const std::string document =
        "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t59176\n@END\n@MTrk \t7\t;ignored\n"
        "001|1|000\t@SEQ_NAME\t\"Lead\"\n001|1|000\t@SEQ_NAME\t\"Second\"\n@END\n@XFKM\n@END\n"
        "@Xfih\n001|1|000\t@SEQ_SPEC 43 7B 00 58 46 30 32 00 11 @EE\n@END\n@MTrk\n@END\n"
        "@XFKM\n001|1|000\t@LYRIC\t\"la\"\n@END\n";
    // ASSERT rather than EXPECT, since the checks below dereference gMThd and index gMTrk.
    ASSERT_TRUE(ReadBytes(document, "song.slg"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(gMThd->IsSMFFile);
    EXPECT_EQ(gMThd->Format, 1);
    EXPECT_EQ(gMThd->NumOfTracks, 2);  // the XF chunks do not count
    EXPECT_EQ(gMThd->SMPTE, 59176);
    EXPECT_EQ(gTimeBase, 0);
    ASSERT_EQ(gMTrk.size(), 2u);
    // The first of two @SEQ_NAME lines names the track.
    EXPECT_EQ(gMTrk[0]->SeqName, "Lead");
    // The second track is numbered 1 although the first section line wrote 7, so the numbers
    // follow the order of the sections.
    EXPECT_EQ(gMTrk[1]->TrackNumber, 1);
    ASSERT_TRUE(gXFIH && gXFKM);
    // The section was written "@Xfih", yet its type comes out in capitals.
    EXPECT_EQ(gXFIH->Type, "XFIH");
    EXPECT_EQ(gXFIH->TrackNumber, -1);
    // A second karaoke section replaces the first; the events of both stay in the song.
    EXPECT_EQ(gXFKM->Events.size(), 2u);
    EXPECT_EQ(gEvents.size(), 9u);
    EXPECT_TRUE(song_.IsXFIH);
    EXPECT_TRUE(song_.IsXFKM);
    // Texts of a line's own class; texts written in bytes come back as their text class.
    EXPECT_NE(dynamic_cast<EventMetaLyric*>(gXFKM->Events[0]), nullptr);
}

// The name written in bytes comes first, so it names the track and the later @SEQ_NAME "B" does
// not replace it.
TEST_F(SlgReaderTest, NameInBytesNamesTheTrackWithAllItsBytes) {
    ASSERT_TRUE(ReadBytes(kHeader +
                              "@MTrk\n001|1|000\t@META 3 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E "
                              "4F\n\t$50 09 @EE\n001|1|000\t@SEQ_NAME\t\"B\"\n@END\n",
                          "song.slg"));
    // 17 bytes: 41 to 4F and 50 give the sixteen letters, and 09 from the continuation line stays
    // a tab in the name.
    EXPECT_EQ(gMTrk[0]->SeqName, "ABCDEFGHIJKLMNOP\t");
    EXPECT_NE(dynamic_cast<EventMetaSeqName*>(gMTrk[0]->Events[0]), nullptr);
}

// Broken documents end in a song or a stop message, and what was read writes.
TEST_F(SlgReaderTest, HostileDocuments) {
    // 200000 bytes from a fixed linear congruential generator, taking the top byte of each state,
    // so every run reads the same garbage.
    std::string garbage = "%MIDIFILE\n";
    uint32_t seed = 7;
    for (int i = 0; i < 200000; ++i)
        garbage.push_back(static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24));
    // One system-exclusive line followed by 100000 continuation lines of 16 bytes each, with no
    // @EE to close it.
    std::string continuation = kHeader + "@MTrk\n001|1|000\t@F0 41\n";
    for (int i = 0; i < 100000; ++i)
        continuation += "\t$00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n";
    // The reads flag is whether ReadBytes must succeed. The megabyte line never closes its quote
    // or its track, the note lasts one tick more than the largest 32-bit signed value, and the
    // measures include a negative one.
    const struct {
        const char* name;
        std::string document;
        bool reads;
    } cases[] = {
        {"binary garbage", garbage, false},
        {"binary garbage in a track", kHeader + "@MTrk\n" + garbage.substr(10), true},
        {"a line of a megabyte", kHeader + "@MTrk\n001|1|000\t@TXT\t\"" + std::string(1 << 20, 'x'),
         true},
        {"many continuation lines", continuation + "@END\n", true},
        {"a note lasting 2^31 ticks", kHeader + "@MTrk\n001|1|000\t1:C3\t1\t0|2147483648\n", true},
        {"measures of ten digits",
         kHeader + "@MTrk\n9999999999|1|0\t1:C3\t1\t9999999999|0\n-9999999999|1|0\t@TXT\ta\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadBytes(c.document, "song.slg"), c.reads);
        if (!c.reads) continue;
        // Every document that reads must then prepare and write in both format 0 and format 1,
        // giving non-empty SMF bytes and SLG text.
        for (int format : {0, 1}) {
            WriteOptions options;
            options.format = format;
            ASSERT_TRUE(Prepare(options));
            EXPECT_FALSE(converter_.SMFBytes().empty());
            EXPECT_FALSE(SLGText().empty());
        }
    }
    // The document is read again because gMTrk now holds the last case of the loop.
    ASSERT_TRUE(ReadBytes(continuation + "@END\n", "song.slg"));
    // 1 + 16 * 100000 = 1600001 bytes: the 41 on the event line plus every continuation byte, so
    // the exclusive runs on to the end of the track.
    EXPECT_EQ(static_cast<const EventSysEx&>(*gMTrk[0]->Events[0]).Length, 1 + 16 * 100000);
}

TEST_F(SlgReaderTest, CancelLeavesTheSongEmpty) {
    // The first progress report sets the song's cancel flag, so reading stops at its first report.
    struct CancelSink : Message::RecordingSink {
        std::atomic<bool>* cancel = nullptr;
        void ProgressSetParameter(int64_t, int64_t, const std::string&) override { *cancel = true; }
    } sink;
    // The sink points at the song's own atomic flag, the one the reader watches.
    sink.cancel = &song_.gProgressCanceled;
    song_.SetSink(sink);
    EXPECT_FALSE(ReadBytes(kHeader + "@MTrk\n001|1|000\t@TEMPO\t120\n@END\n", "song.slg"));
    // The fixture's sink is restored before checking, so later reads record into messages_ again.
    song_.SetSink(messages_);
    // No entry at all: a cancelled read records neither a caution nor a stop.
    EXPECT_TRUE(sink.entries.empty());
    ExpectSongEmpty();
}

}  // namespace

// The lines before a section read on another thread are counted in blocks of bytes: the count is
// the one byte by byte, over lengths that end inside a block and runs long enough to fill the
// block counters, with CR LF pairs across block edges.
TEST(LineEnds, CountedInBlocksAsByteByByte) {
    // A reference count: each LF counts, and a CR counts only when the next byte of the whole text
    // is not LF, so a CR LF pair counts once, at its LF. Because the byte after `to` is still
    // looked at, "a\r\n" counted from 0 to 2 gives 0: the CR is paired with an LF outside the
    // range.
    const auto byteByByte = [](std::string_view bytes, size_t from, size_t to) {
        size_t count = 0;
        for (size_t i = from; i < to; ++i)
            count += bytes[i] == '\n' ||
                     (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n'));
        return count;
    };
    // A fixed seed makes the texts the same on every run.
    std::mt19937 random(7);
    // The first alphabet mixes CR, LF and other bytes, and the others make long runs of one kind
    // of line end.
    for (const char* alphabet : {"\r\na", "\n", "\r", "\r\n"}) {
        const std::string_view letters(alphabet);
        // Sizes just below and above 16, 32 and 4096, plus one long text, so counts end both
        // inside and at the edge of each block length.
        for (const size_t size : {0, 1, 16, 17, 18, 33, 4095, 4097, 70000}) {
            std::string text(size, 'a');
            for (char& c : text)
                c = letters[random() % letters.size()];
            // The whole text, and an inner range from size/3 to size - size/5: for 70000 that is
            // 23333 to 56000, and for 0 it is 0 to 0.
            for (const auto& [from, to] :
                 {std::pair<size_t, size_t>{0, size}, {size / 3, size - size / 5}}) {
                SCOPED_TRACE(::testing::Message() << "size " << size << " from " << from << " to "
                                                  << to << " letters " << letters.size());
                EXPECT_EQ(MyReadWrite::CountLineEnds(text, from, to), byteByByte(text, from, to));
            }
        }
    }
}
