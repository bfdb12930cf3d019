// System-exclusive, sequencer-specific and unknown meta events as hexadecimal lines:
// 15 bytes on the first line, 16 on each "$" continuation line, " @EE" at the end and a
// comment naming the maker or universal message.
#include "model/Events.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/Platform.h"
#include "slg/SlgText.h"
#include "xf/MakerYamaha.h"

namespace SlgText {

// Finds the name of a universal message from the bytes after its first two. With four or more
// bytes, bytes 2 and 3 are looked up together first, then byte 2 alone. Data shorter than three
// bytes finds no name.
static bool LookUpUniversal(bool realTime, const std::string& data, std::string& name) {
    const std::string_view bytes = data;
    const std::string_view* found = nullptr;
    if (bytes.size() >= 4) found = EventType::UniversalName(realTime, bytes.substr(2, 2));
    if (!found && bytes.size() >= 3) found = EventType::UniversalName(realTime, bytes.substr(2, 1));
    if (found) name = *found;
    return found != nullptr;
}

// The first byte chooses how the data is named. 0x43 always gets a Yamaha name, 0x7E and 0x7F are
// the non-real-time and real-time universal messages, and any other byte gets its maker's name or
// "Unknown". So only empty data or an unnamed universal message returns false.
bool SysExCommentName(const std::string& data, std::string& name, int32_t centerC) {
    // Data without bytes has nothing to be named by.
    if (data.empty()) return false;
    const uint8_t first = static_cast<uint8_t>(data[0]);
    if (first == 0x43) {
        name = Maker_YAMAHA::YAMAHA(data, centerC);
        return true;
    }
    // A universal message without a listed name gets no comment at all, rather than "Unknown".
    if (first == 0x7E) return LookUpUniversal(false, data, name);
    if (first == 0x7F) return LookUpUniversal(true, data, name);
    const std::string_view* maker = EventType::MakerName(first);
    name = maker ? *maker : "Unknown";
    return true;
}

}  // namespace SlgText

// i counts bytes from 1, so a line break comes before bytes 16, 32 and so on. The first line
// therefore holds 15 bytes and each "$" line holds 16. For example, 20 bytes give 15 on the first
// line and bytes 16 to 20 on one "$" line. With oneLine, every byte follows a blank on the same
// line.
void EventType::AppendSysExText(std::string& out, std::string_view time, std::string_view keyword,
                                const std::string& data, bool oneLine,
                                const SlgSettings& settings) const {
    AppendTimeField(out, time);
    out.append(keyword);
    for (size_t i = 1; i <= data.size(); ++i) {
        if (oneLine || i % 16 != 0) {
            out.push_back(' ');
        } else {
            out.push_back('\n');
            out.append(gSeparator);
            out.push_back('$');
        }
        Hex::AppendHexByte(out, static_cast<uint8_t>(data[i - 1]));
    }
    out.append(" @EE");
    // Meta lines (sequencer-specific and unknown meta events) never get a maker comment, even when
    // their data starts with a maker byte.
    if (settings.pNoComment || keyword.substr(0, 5) == "@META") return;
    std::string name;
    if (!SlgText::SysExCommentName(data, name, settings.pCenterC)) return;
    out.append(gSeparator);
    out.push_back(';');
    out.append(SlgText::CommentText(name));
}

std::string EventType::MakeSLGStringSysEx(int32_t /*length*/, const std::string& data,
                                          const Song& song, const SlgSettings& settings) const {
    std::string out;
    AppendSysExText(out, TimeString(song), KeyWord(), data, false, settings);
    return out;
}

std::string EventType::MakeBrowserStringSysEx(int32_t /*length*/, const std::string& data,
                                              const Song& song, const SlgSettings& settings) const {
    std::string out;
    AppendSysExText(out, TimeString(song), KeyWord(), data, true, settings);
    return out;
}

// A field list is raw data when its second field is a "$" continuation or begins with the word
// @META. Fewer than two fields is never raw.
bool EventType::IsRawLine(const std::vector<std::string>& fields) {
    if (fields.size() < 2) return false;
    std::string_view text = fields[1];
    if (!text.empty() && text.front() == '$') return true;
    return Utility::EqualsKeyword(text.substr(0, text.find(' ')), "@META");
}

// A "$" line adds its bytes to data as it stands. Any other line clears data first, then drops its
// keyword and, for @META, the type number. So the first line of a dump must come before its
// continuation lines.
void EventType::ReadRawLine(const std::vector<std::string>& fields, std::string& data) {
    std::string_view text = fields.size() > 1 ? std::string_view(fields[1]) : std::string_view();
    // Removes everything up to and including the first blank, then trims the rest. A text without
    // a blank becomes empty.
    auto dropWord = [](std::string_view& t) {
        size_t blank = t.find(' ');
        t = blank == std::string_view::npos ? std::string_view() : t.substr(blank + 1);
        t = Utility::TrimBlanks(t);
    };
    if (!text.empty() && text.front() == '$') {
        // Appended in place, so a dump of many continuation lines reads in linear time.
        text = Utility::TrimBlanks(text.substr(1));
    } else {
        data.clear();
        size_t blank = text.find(' ');
        bool meta = Utility::EqualsKeyword(text.substr(0, blank), "@META");
        dropWord(text);
        if (meta) dropWord(text);  // the meta type number
    }
    // Runs of blanks separate pieces like one blank; a last "@EE" closes the data.
    size_t start = 0;
    // Each piece is read as hexadecimal and only its low byte is kept.
    while (start < text.size()) {
        size_t blank = text.find(' ', start);
        size_t end = blank == std::string_view::npos ? text.size() : blank;
        if (end > start) {
            std::string_view piece = text.substr(start, end - start);
            // "@EE" is dropped only as the last piece of the line.
            if (!(end == text.size() && Utility::EqualsKeyword(piece, "@EE")))
                data.push_back(static_cast<char>(static_cast<uint8_t>(Hex::ReadHex(piece))));
        }
        start = end + 1;
    }
}

// Works on a copy of data, so the caller's bytes stay as they were. A continuation line returns
// them with its own bytes added, and a first line returns only its own.
std::string EventType::ReadSLG2(const std::vector<std::string>& fields,
                                const std::string& data) const {
    std::string result = data;
    ReadRawLine(fields, result);
    return result;
}

void EventMetaSeqSpec::AppendSLG(std::string& out, const LineTimes& times,
                                 const SlgSettings& settings) const {
    AppendSysExText(out, times.time, KeyWord(), Data, false, settings);
}
std::string EventMetaSeqSpec::MakeBrowserString(const Song& song,
                                                const SlgSettings& settings) const {
    return MakeBrowserStringSysEx(Length, Data, song, settings);
}
// Length is set from the bytes actually read, not from any count written in the line. The data is
// then handed to the XF version check along with the song's XF flags.
void EventMetaSeqSpec::ReadSLG(std::vector<std::string>& fields, Song& song) {
    ReadRawLine(fields, Data);
    Length = static_cast<int32_t>(Data.size());
    Maker_YAMAHA::XFFindVersionID(Data, song.IsXFIH, song.IsXFKM);
}

void EventMetaUnknown::AppendSLG(std::string& out, const LineTimes& times,
                                 const SlgSettings& settings) const {
    AppendSysExText(out, times.time, KeyWord(), Data, false, settings);
}
std::string EventMetaUnknown::MakeBrowserString(const Song& song,
                                                const SlgSettings& settings) const {
    return MakeBrowserStringSysEx(Length, Data, song, settings);
}
void EventMetaUnknown::ReadSLG(std::vector<std::string>& fields, Song& /*song*/) {
    ReadRawLine(fields, Data);
    Length = static_cast<int32_t>(Data.size());
}

void EventSysEx::AppendSLG(std::string& out, const LineTimes& times,
                           const SlgSettings& settings) const {
    AppendSysExText(out, times.time, KeyWord(), Data, false, settings);
}
std::string EventSysEx::MakeBrowserString(const Song& song, const SlgSettings& settings) const {
    return MakeBrowserStringSysEx(Length, Data, song, settings);
}
void EventSysEx::ReadSLG(std::vector<std::string>& fields, Song& /*song*/) {
    ReadRawLine(fields, Data);
    Length = static_cast<int32_t>(Data.size());
}
