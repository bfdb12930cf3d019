// The SLG line of every event class, and reading its values back from a line's fields.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "model/Digits.h"
#include "model/MusicalTime.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/Platform.h"
#include "slg/SlgText.h"
#include "vocabulary/MusicNote.h"

using Utility::AppendFormatted;
using Utility::AppendInt;

namespace {

constexpr std::string_view gSeparator = EventType::gSeparator;

// One channel-event line built in a fixed buffer and appended whole: these lines are most of a
// document, and appending piece by piece costs more than building them.
class ChannelLine {
public:
    ChannelLine(std::string_view time, int32_t channel, std::string_view keyword) {
        Text(time);
        Text(gSeparator);
        Right(int64_t(channel) + 1, 2);
        Text(":");
        Text(keyword);
    }
    ChannelLine& Field(int64_t value, int width) {
        Text(gSeparator);
        Right(value, width);
        return *this;
    }
    ChannelLine& Field(std::string_view text) {
        Text(gSeparator);
        Text(text);
        return *this;
    }
    void AppendTo(std::string& out) const {
        if (long_.empty())
            out.append(buf_, static_cast<size_t>(p_ - buf_));
        else
            out.append(long_);
    }

private:
    void Text(std::string_view text) {
        if (!long_.empty()) {
            long_.append(text);
            return;
        }
        const size_t room = static_cast<size_t>(buf_ + sizeof buf_ - p_);
        if (text.size() > room) {
            // A long separator or keyword: the rest of the line goes to a string.
            long_.assign(buf_, static_cast<size_t>(p_ - buf_));
            long_.append(text);
            return;
        }
        p_ = Digits::Copy(p_, text.data(), text.size());
    }
    // Right-aligned with blanks in width characters, never cut.
    void Right(int64_t value, int width) {
        if (value >= 0 && value < 1000 && width <= 3 && long_.empty() &&
            buf_ + sizeof buf_ - p_ >= 3) {
            p_ = Digits::Put(p_, Digits::kBlanks, static_cast<uint32_t>(value),
                             static_cast<size_t>(width));
            return;
        }
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        const ptrdiff_t n = r.ptr - digits;
        if (n < width) Text(std::string_view("     ", std::min<size_t>(5, width - n)));
        Text(std::string_view(digits, static_cast<size_t>(n)));
    }
    // Time texts and lengths are at most a few dozen characters, so a line fits the buffer
    // unless the separator or keyword is unusually long.
    char buf_[320];
    std::string long_;
    char* p_ = buf_;
};

// The length of a note without note-off.
constexpr char kHeld[] = "-";

void AppendSeparator(std::string& out) {
    out.append(gSeparator);
}

// Reads fields[i] as a whole number within [lo, hi] (a caution, and the nearest, outside it).
int32_t Field(const Song& song, const std::vector<std::string>& fields, size_t i,
              std::string_view name, int32_t lo, int32_t hi) {
    return SlgText::NumberInRange(song, name, i < fields.size() ? fields[i] : std::string(), lo,
                                  hi);
}

// A data byte of a channel message holds 0-127.
int32_t DataField(const Song& song, const std::vector<std::string>& fields, size_t i,
                  std::string_view name) {
    return Field(song, fields, i, name, 0, 127);
}

// A byte of a meta event's data holds 0-255.
uint8_t ByteField(const Song& song, std::string_view text, std::string_view name) {
    return static_cast<uint8_t>(SlgText::NumberInRange(song, name, text, 0, 255));
}

// The decimal texts of 2 to the powers 64 to 255, most significant digit first and ended by a
// zero byte; made by the compiler (2^255 has 77 digits).
struct PowerTexts {
    char text[192][80] = {};
};
constexpr PowerTexts MakePowerTexts() {
    PowerTexts t;
    char digits[80] = {'1'};  // least significant digit first
    int count = 1;
    for (int power = 0; power < 256; ++power) {
        if (power >= 64)
            for (int i = 0; i < count; ++i)
                t.text[power - 64][i] = digits[count - 1 - i];
        int carry = 0;
        for (int i = 0; i < count; ++i) {
            const int d = (digits[i] - '0') * 2 + carry;
            digits[i] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        if (carry) digits[count++] = static_cast<char>('0' + carry);
    }
    return t;
}
constexpr PowerTexts kPowerTexts = MakePowerTexts();

// The decimal text of 2 to the power n, exact for every byte value.
void AppendPowerOfTwo(std::string& out, uint8_t n) {
    if (n < 64) {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, uint64_t(1) << n);
        out.append(digits, r.ptr);
        return;
    }
    out.append(kPowerTexts.text[n - 64]);
}

const char* const kSharpMajor[] = {"C Major", "G Major", "D Major",  "A Major",
                                   "E Major", "B Major", "F# Major", "C# Major"};
const char* const kSharpMinor[] = {"A Minor",  "E Minor",  "B Minor",  "F# Minor",
                                   "C# Minor", "G# Minor", "D# Minor", "A# Minor"};
const char* const kFlatMajor[] = {"C Major",  "F Major",  "Bb Major", "Eb Major",
                                  "Ab Major", "Db Major", "Gb Major", "Cb Major"};
const char* const kFlatMinor[] = {"A Minor", "D Minor",  "G Minor",  "C Minor",
                                  "F Minor", "Bb Minor", "Gb Minor", "Cb Minor"};

}  // namespace

namespace SlgText {

std::string KeyName(int8_t sf, uint8_t mi) {
    int n = sf < 0 ? -sf : sf;
    if (n > 7) return {};
    if (sf >= 0) return mi == 0 ? kSharpMajor[n] : kSharpMinor[n];
    return mi == 0 ? kFlatMajor[n] : kFlatMinor[n];
}

bool KeyFromName(std::string_view name, int8_t& sf, uint8_t& mi) {
    for (int n = 0; n <= 7; ++n) {
        const struct {
            const char* text;
            int sf;
            int mi;
        } candidates[] = {{kSharpMajor[n], n, 0},
                          {kSharpMinor[n], n, 1},
                          {kFlatMajor[n], -n, 0},
                          {kFlatMinor[n], -n, 1}};
        for (const auto& c : candidates) {
            if (Utility::EqualsKeyword(name, c.text)) {
                sf = static_cast<int8_t>(c.sf);
                mi = static_cast<uint8_t>(c.mi);
                return true;
            }
        }
    }
    return false;
}

int32_t NumberInRange(const Song& song, std::string_view field, std::string_view text, int32_t lo,
                      int32_t hi) {
    const int32_t value = Utility::ReadInt(text);
    if (value >= lo && value <= hi) return value;
    const int32_t used = value < lo ? lo : hi;
    OutOfRange(song, field, text, Utility::IntText(used));
    return used;
}

void OutOfRange(const Song& song, std::string_view field, std::string_view text,
                std::string_view used) {
    // The field's name is a text of the catalogue (marked where it is given).
    song.Caution(Tr("%1「%2」は範囲外です。", Tr(std::string(field).c_str()), text),
                 Tr("%1として変換します。", used));
}

std::string CommentText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace SlgText

// ---------------------------------------------------------------- channel events

void EventMidi::AppendChannelKeyword(std::string& out, int32_t channel, std::string_view keyword) {
    std::string number;
    AppendInt(number, int64_t(channel) + 1);
    AppendFormatted(out, number, ' ', 2);
    out.push_back(':');
    out.append(keyword);
}

std::string EventNoteOn::MakeSLGString(const Song& song, const SlgSettings& settings) const {
    std::string out;
    AppendSLG(out, {TimeString(song), DurationString(song)}, settings);
    return out;
}

std::string EventNoteOn::MakeBrowserString(const Song& song, const SlgSettings& settings) const {
    return MakeSLGString(song, settings);
}

void EventNoteOn::AppendSLG(std::string& out, const LineTimes& times,
                            const SlgSettings& settings) const {
    if (Velocity == 0) return;
    // A note that never met its note-off (held to the end) has the length "-".
    ChannelLine(times.time, Channel, MusicNote::NoteName(Note, settings.pCenterC))
        .Field(Velocity, 3)
        .Field(times.duration.empty() ? std::string_view(kHeld) : times.duration)
        .AppendTo(out);
}

void EventNoteOn::ReadSLG(std::vector<std::string>& fields, Song& song) {
    const std::string name = fields.size() > 1 ? fields[1] : std::string();
    const int32_t centerC = song.ReadSettings().pCenterC;
    int32_t number = 0;
    if (MusicNote::ParseNoteName(name, centerC, number)) {
        const int32_t used = std::clamp(number, 0, 127);
        if (used != number)
            SlgText::OutOfRange(song, TrNoop("音名"), name,
                                MusicNote::NoteName(static_cast<uint8_t>(used), centerC));
        Note = static_cast<uint8_t>(used);
    } else {
        // The reader skips lines whose name names no note; a caller that did not gets the
        // nearest that the name can stand for.
        Note =
            static_cast<uint8_t>(std::min<uint32_t>(MusicNote::GetNoteNumber(name, centerC), 127));
    }
    if (fields.size() < 4) {
        // The velocity is read only with the length: a line without its length is a note-on of
        // velocity 0, which every MIDI program takes for a note-off.
        song.Caution(Tr("ベロシティー又はデュレーション値がありません。"),
                     Tr("ノートオフ (ベロシティー0) として読み込みます。"));
        return;
    }
    Velocity = static_cast<uint8_t>(DataField(song, fields, 2, TrNoop("ベロシティー")));
    // A held note (and the empty length that earlier documents gave one) has no note-off.
    if (fields[3] == kHeld || fields[3].empty()) return;
    MakeNoteOff(fields[3], song);
}

void EventNoteOn::MakeNoteOff(std::string_view durationString, Song& song) {
    // Counted in beats of the entry that the note's time text was just read with.
    Duration = MusicalTime::DurationTicks(durationString, song.ReadFrame.BeatReso);
    if (Duration < 0) {
        // A note cannot end before it starts (nor before the song does).
        SlgText::OutOfRange(song, TrNoop("デュレーション"), durationString, "0|000");
        Duration = 0;
    }
    HasDuration = true;
    auto* off = song.NewEvent<EventNoteOn>();
    // A length that runs past the last tick ends the note there.
    off->SetProperty(TrackNumber, Channel, Utility::ToInt32(double(Time) + double(Duration)),
                     std::string_view(), SortOrder);
    off->Note = Note;
    off->Velocity = 0;
    if (ChunkMTrk* chunk = OwnChunk(song)) chunk->Events.push_back(off);
}

void EventPoly::AppendSLG(std::string& out, const LineTimes& times,
                          const SlgSettings& /*settings*/) const {
    ChannelLine(times.time, Channel, "POLY").Field(Note, 3).Field(Pressure, 3).AppendTo(out);
}

void EventPoly::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (fields.size() < 4) {
        song.Caution(Tr("ノートナンバーかプレッシャー値がありません。読み飛ばします。"));
        return;
    }
    Note = DataField(song, fields, 2, TrNoop("ノートナンバー"));
    Pressure = DataField(song, fields, 3, TrNoop("プレッシャー値"));
}

std::string EventCont::WriteSLGComment(const SlgSettings& settings) const {
    std::string comment;
    AppendComment(comment, settings);
    return comment;
}

void EventCont::AppendComment(std::string& out, const SlgSettings& settings) const {
    if (settings.pNoComment || ControlNo < 0 ||
        static_cast<size_t>(ControlNo) >= ControlFunction.size())
        return;
    out.append(gSeparator);
    out.push_back(';');
    out.append(ControlFunction[ControlNo]);
    if (ControlNo == 100) out.append(RPNSuffix(Data));
}

void EventCont::AppendSLG(std::string& out, const LineTimes& times,
                          const SlgSettings& settings) const {
    ChannelLine(times.time, Channel, "CONT").Field(ControlNo, 3).Field(Data, 3).AppendTo(out);
    AppendComment(out, settings);
}

void EventCont::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (fields.size() < 4) {
        song.Caution(Tr("コントロールナンバーかデータ値がありません。"));
        return;
    }
    ControlNo = DataField(song, fields, 2, TrNoop("コントロールナンバー"));
    Data = DataField(song, fields, 3, TrNoop("データ値"));
}

std::string EventProg::WriteSLGComment(const SlgSettings& settings) const {
    if (settings.pNoComment || ProgNo < 0 || static_cast<size_t>(ProgNo) >= InstrumentName.size())
        return {};
    return std::string(gSeparator) + ";" + std::string(InstrumentName[ProgNo]);
}

void EventProg::AppendSLG(std::string& out, const LineTimes& times,
                          const SlgSettings& settings) const {
    ChannelLine(times.time, Channel, "PROG").Field(ProgNo, 3).AppendTo(out);
    if (settings.pNoComment || ProgNo < 0 || static_cast<size_t>(ProgNo) >= InstrumentName.size())
        return;
    out.append(gSeparator);
    out.push_back(';');
    out.append(InstrumentName[ProgNo]);
}

void EventProg::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (fields.size() < 3) {
        song.Caution(Tr("プログラム番号がありません。"));
        return;
    }
    ProgNo = DataField(song, fields, 2, TrNoop("プログラム番号"));
}

void EventMono::AppendSLG(std::string& out, const LineTimes& times,
                          const SlgSettings& /*settings*/) const {
    ChannelLine(times.time, Channel, "MONO").Field(Pressure, 3).AppendTo(out);
}

void EventMono::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (fields.size() < 3) {
        song.Caution(Tr("プレッシャー値がありません。"));
        return;
    }
    Pressure = DataField(song, fields, 2, TrNoop("プレッシャー値"));
}

void EventPitch::AppendSLG(std::string& out, const LineTimes& times,
                           const SlgSettings& /*settings*/) const {
    const int bend = (LSB & 127) + (MSB & 127) * 128 - 8192;
    ChannelLine(times.time, Channel, "~").Field(bend, 5).AppendTo(out);
}

void EventPitch::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (fields.size() < 3) {
        song.Caution(Tr("ベンド値がありません。"));
        return;
    }
    int64_t h = int64_t(Field(song, fields, 2, TrNoop("ベンド値"), -8192, 8191)) + 8192;
    LSB = static_cast<uint8_t>(h & 127);
    MSB = static_cast<uint8_t>((h >> 7) & 127);
}

// ---------------------------------------------------------------- meta events

void EventMeta::AppendRawSLG(std::string& out, std::string_view time,
                             const SlgSettings& settings) const {
    AppendSysExText(out, time, "@META " + Utility::IntText(Type2), Data, false, settings);
}

bool EventMeta::ReadRawSLG(const std::vector<std::string>& fields) {
    if (!IsRawLine(fields)) return false;
    ReadRawLine(fields, Data);
    Length = static_cast<int32_t>(Data.size());
    return true;
}

bool EventText::NeedsRawLine() const {
    return Data.find_first_of("\t\r\n\"") != std::string::npos;
}

void EventText::AppendSLG(std::string& out, const LineTimes& times,
                          const SlgSettings& settings) const {
    if (NeedsRawLine()) {
        // Written as raw bytes so that every byte reads back unchanged; the comment shows the
        // text to the eye.
        AppendRawSLG(out, times.time, settings);
        AppendTextComment(out, settings);
        return;
    }
    AppendTimeField(out, times.time);
    out.append(KeyWord());
    AppendSeparator(out);
    out.push_back('"');
    out.append(Data);
    out.push_back('"');
}

void EventText::AppendTextComment(std::string& out, const SlgSettings& settings) const {
    if (settings.pNoComment) return;
    AppendSeparator(out);
    out.push_back(';');
    out.append(SlgText::CommentText(Data));
}

std::string EventText::MakeBrowserString(const Song& song, const SlgSettings& settings) const {
    if (!NeedsRawLine()) return MakeSLGString(song, settings);
    std::string out;
    AppendSysExText(out, TimeString(song), "@META " + Utility::IntText(Type2), Data, true,
                    settings);
    AppendTextComment(out, settings);
    return out;
}

void EventText::ReadSLG(std::vector<std::string>& fields, Song& song) {
    // "@META n" with hexadecimal bytes, and its "$" continuation lines.
    if (ReadRawSLG(fields)) return;
    if (fields.size() < 3) {
        song.Caution(Tr("データがありません。"));
        return;
    }
    const std::string& value = fields[2];
    size_t first = value.find('"');
    size_t second = first == std::string::npos ? first : value.find('"', first + 1);
    if (second != std::string::npos)
        SetData(value.substr(first + 1, second - first - 1));
    else
        SetData(value);
}

void EventMetaSeqName::ReadSLG(std::vector<std::string>& fields, Song& song) {
    EventText::ReadSLG(fields, song);
    if (fields.size() >= 3 || IsRawLine(fields)) SetTrackName(song);
}

void EventMetaSeqNo::AppendSLG(std::string& out, const LineTimes& times,
                               const SlgSettings& settings) const {
    if (Data.size() != 2) return AppendRawSLG(out, times.time, settings);
    AppendTimeField(out, times.time);
    out.append("@SEQ_NO");
    AppendSeparator(out);
    AppendInt(out, Byte(1) * 256 + Byte(2));
}

void EventMetaSeqNo::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (ReadRawSLG(fields)) return;
    if (fields.size() < 3) {
        song.Caution(Tr("シーケンスナンバーがありません。"));
        return;
    }
    int64_t n = Field(song, fields, 2, TrNoop("シーケンスナンバー"), 0, 0xFFFF);
    SetData({static_cast<char>(static_cast<uint8_t>(n / 256)),
             static_cast<char>(static_cast<uint8_t>(n % 256))});
}

void EventMetaChPrefix::AppendSLG(std::string& out, const LineTimes& times,
                                  const SlgSettings& settings) const {
    // A prefix beyond channel 16 is no channel: its bytes are kept as they are.
    if (Data.size() != 1 || Byte(1) > 15) return AppendRawSLG(out, times.time, settings);
    AppendTimeField(out, times.time);
    out.append("@CH_PREFIX");
    AppendSeparator(out);
    AppendInt(out, Byte(1));
}

void EventMetaChPrefix::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (ReadRawSLG(fields)) {
        // As read from an SMF: the first byte, whatever it is, is the prefix.
        Channel = Byte(1);
        if (ChunkMTrk* chunk = OwnChunk(song)) chunk->Channel = Byte(1);
        return;
    }
    if (fields.size() < 3) {
        song.Caution(Tr("チャンネルプリフィックス値がありません。"));
        return;
    }
    int32_t c = Field(song, fields, 2, TrNoop("チャンネルプリフィックス値"), 0, 15);
    Channel = ChannelValue(c);
    SetData(std::string(1, static_cast<char>(static_cast<uint8_t>(c))));
    if (ChunkMTrk* chunk = OwnChunk(song)) chunk->Channel = c;
}

void EventMetaMidiPort::AppendSLG(std::string& out, const LineTimes& times,
                                  const SlgSettings& settings) const {
    if (Data.size() != 1) return AppendRawSLG(out, times.time, settings);
    AppendTimeField(out, times.time);
    out.append("@MIDI_PORT");
    AppendSeparator(out);
    AppendInt(out, Byte(1));
}

void EventMetaMidiPort::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (ReadRawSLG(fields)) return;
    if (fields.size() < 3) {
        song.Caution(Tr("ポート番号がありません。"));
        return;
    }
    SetData(std::string(1, static_cast<char>(ByteField(song, fields[2], TrNoop("ポート番号")))));
}

void EventMetaEnd::AppendSLG(std::string& out, const LineTimes& times,
                             const SlgSettings& settings) const {
    if (settings.pAppendTimeToEnd) AppendTimeField(out, times.time);
    out.append("@END");
}

void EventMetaTempo::AppendSLG(std::string& out, const LineTimes& times,
                               const SlgSettings& settings) const {
    // Whole beats per minute, rounded down. A tempo of 0 microseconds has none, and one slower
    // than 4 beats per minute would read back beyond what three bytes hold: their bytes are kept
    // as they are.
    const int64_t micro = int64_t(Byte(1)) * 65536 + Byte(2) * 256 + Byte(3);
    if (Data.size() != 3 || micro == 0 || micro > 15000000)
        return AppendRawSLG(out, times.time, settings);
    AppendTimeField(out, times.time);
    out.append("@TEMPO");
    AppendSeparator(out);
    AppendInt(out, 60000000 / micro);
}

void EventMetaTempo::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (ReadRawSLG(fields)) return;
    if (fields.size() < 3) {
        song.Caution(Tr("テンポ値がありません。"));
        return;
    }
    double bpm = Utility::ReadNumber(fields[2]);
    // Three bytes hold 1 to 16777215 microseconds a quarter note (down to about 3.6 beats per
    // minute): a tempo beyond takes the nearest they can hold rather than wrapping to an
    // unrelated tempo; none, or a negative one, the slowest.
    int64_t t = bpm > 0 ? Utility::ToInt32(60000000.0 / bpm) : 0xFFFFFF + int64_t(1);
    if (t < 1 || t > 0xFFFFFF) {
        t = t < 1 ? 1 : 0xFFFFFF;
        SlgText::OutOfRange(song, TrNoop("テンポ値"), fields[2],
                            Tr("4分音符あたり%1マイクロ秒", t));
    }
    SetData({static_cast<char>(static_cast<uint8_t>(t / 65536)),
             static_cast<char>(static_cast<uint8_t>((t / 256) % 256)),
             static_cast<char>(static_cast<uint8_t>(t % 256))});
}

void EventMetaSMPTE::AppendSLG(std::string& out, const LineTimes& times,
                               const SlgSettings& settings) const {
    if (Data.size() != 5) return AppendRawSLG(out, times.time, settings);
    AppendTimeField(out, times.time);
    out.append("@SMPTE");
    AppendSeparator(out);
    for (size_t i = 1; i <= 5; ++i) {
        if (i > 1) out.push_back(' ');
        AppendInt(out, Byte(i));
    }
}

void EventMetaSMPTE::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (ReadRawSLG(fields)) return;
    if (fields.size() < 3) {
        song.Caution(Tr("SMTP値がありません。"));
        return;
    }
    std::vector<std::string> parts = Utility::Split(fields[2], ' ');
    std::string bytes;
    for (size_t i = 0; i < 5; ++i)
        bytes.push_back(
            static_cast<char>(i < parts.size() ? ByteField(song, parts[i], TrNoop("SMPTE値")) : 0));
    SetData(bytes);
}

void EventMetaBeat::AppendSLG(std::string& out, const LineTimes& times,
                              const SlgSettings& settings) const {
    // A numerator of 0, or bytes other than four, read back only as bytes (which still make an
    // entry of the beat map, as in the SMF).
    if (Data.size() != 4 || Byte(1) == 0) return AppendRawSLG(out, times.time, settings);
    AppendTimeField(out, times.time);
    out.append("@BEAT");
    AppendSeparator(out);
    AppendInt(out, Byte(1));
    out.push_back('/');
    AppendPowerOfTwo(out, Byte(2));
}

void EventMetaBeat::ReadSLG(std::vector<std::string>& fields, Song& song) {
    const bool continuation = !fields[1].empty() && fields[1].front() == '$';
    if (ReadRawSLG(fields)) {
        // Its bytes enter the map as an SMF's would, once (its first two bytes are on its
        // keyword line).
        if (TrackNumber == 0 && !continuation) SetBeat(song);
        return;
    }
    if (fields.size() < 3) {
        song.Caution(Tr("値がありません。"));
        return;
    }
    const std::string& value = fields[2];
    size_t slash = value.find('/');
    const int32_t nn =
        SlgText::NumberInRange(song, TrNoop("拍子の分子"), value.substr(0, slash), 1, 255);
    const std::string denominator = slash == std::string::npos ? "" : value.substr(slash + 1);
    double d = Utility::ReadNumber(denominator);
    // The denominator is kept as its power of two, 1 to 2^255: another is given the nearest
    // power (a denominator of 0 or below, which has no logarithm, a whole note).
    int32_t dd = d > 0 ? std::clamp(Utility::ToInt32(std::round(std::log2(d))), 0, 255) : 0;
    if (!(d > 0) || std::ldexp(1.0, dd) != d) {
        std::string used;
        AppendPowerOfTwo(used, static_cast<uint8_t>(dd));
        if (d > 0 && d <= std::ldexp(1.0, 255))
            song.Caution(Tr("拍子の分母「%1」は2の累乗ではありません。", denominator),
                         Tr("%1として変換します。", used));
        else
            SlgText::OutOfRange(song, TrNoop("拍子の分母"), denominator, used);
    }
    int32_t cc = Utility::ToInt32(std::ldexp(96.0, -std::clamp(dd, -64, 64)));
    SetData({static_cast<char>(static_cast<uint8_t>(nn)),
             static_cast<char>(static_cast<uint8_t>(dd)),
             static_cast<char>(static_cast<uint8_t>(cc)), 8});
    // Only the first track's signatures build the map; elsewhere they are plain events.
    if (TrackNumber == 0) SetBeat(song);
}

void EventMetaKey::AppendSLG(std::string& out, const LineTimes& times,
                             const SlgSettings& settings) const {
    // Eight or more sharps or flats have no name: their bytes are kept as they are.
    if (Data.size() != 2 || SlgText::KeyName(static_cast<int8_t>(Byte(1)), Byte(2)).empty())
        return AppendRawSLG(out, times.time, settings);
    AppendTimeField(out, times.time);
    out.append("@KEY");
    AppendSeparator(out);
    out.append(SlgText::KeyName(static_cast<int8_t>(Byte(1)), Byte(2)));
}

void EventMetaKey::ReadSLG(std::vector<std::string>& fields, Song& song) {
    if (ReadRawSLG(fields)) return;
    if (fields.size() < 3) {
        song.Caution(Tr("データ値がありません。"));
        return;
    }
    int8_t sf = 0;
    uint8_t mi = 0;
    if (!SlgText::KeyFromName(fields[2], sf, mi)) {
        song.Caution(Tr("調の名前が不明です。C Majorとして変換します。"));
        sf = 0;
        mi = 0;
    }
    SetData({static_cast<char>(sf), static_cast<char>(mi)});
}
