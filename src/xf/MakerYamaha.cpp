#include "xf/MakerYamaha.h"

#include <iterator>
#include <string_view>

#include "vocabulary/MusicNote.h"

namespace Maker_YAMAHA {

namespace {

constexpr uint8_t kYamahaID = 0x43;
constexpr uint8_t kXFSubID = 0x7B;
constexpr uint8_t kVersionMessageID = 0x00;

using Decoder = std::string (*)(const std::string&, int32_t centerC);

struct XFKind {
    uint8_t messageID;
    Decoder decode;
};

// Indexed by kind number; the order is that of XFName and XFShortName.
const XFKind kKinds[] = {
    {0x00, XFVersionID},     {0x01, XFChord},          {0x02, XFRehearsal},
    {0x03, XFPhrase},        {0x04, XFMaxPhrase},      {0x0C, XFGuideTrack},
    {0x10, XFGtInformation}, {0x12, XFGtChordVoicing}, {0x05, XFFingering},
};

constexpr std::string_view kNotes = "C,D,E,F,G,A,B";
constexpr std::string_view kAccidentals = "bbb,bb,b,,#,##,###";
constexpr std::string_view kChordTypes =
    ",6,maj7,maj7(#11),add9,maj7(9),6(9),aug,m,m6,m7,m7(b5),m(9),m7(9),m7(11),mmaj7,mmaj7(9),"
    "dim,dim7,7,7sus4,7b5,7(9),7(#11),7(13),7(b9),7(b13),7(#9),maj7aug,7aug,1+8,1+5,sus4,1+2+5,cc";
constexpr std::string_view kRehearsalSections = "Intro,Ending,Fill-in,A,B,C,D,E,F,G,H,I,J,K,L,M";
constexpr std::string_view kHands = "R,L";
constexpr std::string_view kGuitarInstruments = "Guitar,Base,Ukulele";
constexpr std::string_view kFingeringParts = "Kb,Gt,U,D";

// Item n (from 1) of a comma-separated list; empty when the list has no such item.
std::string Field(std::string_view list, int n) {
    if (n < 1) return {};
    size_t start = 0;
    for (int i = 1; i < n; ++i) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) return {};
        start = comma + 1;
    }
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    return std::string(list.substr(start, end - start));
}

// Byte at position pos (from 1); messages are often shorter than their layout, and a missing
// byte counts as 0.
uint8_t Byte(const std::string& data, size_t pos) {
    return pos >= 1 && pos <= data.size() ? static_cast<uint8_t>(data[pos - 1]) : 0;
}

std::string Decimal(int value) {
    return std::to_string(value);
}

bool Bit(uint8_t value, int bit) {
    return ((value >> bit) & 1) != 0;
}

// Letter, accidental and chord type of one note byte and its type byte.
std::string ChordPart(uint8_t note, uint8_t type) {
    return Field(kNotes, note & 0x0F) + Field(kAccidentals, (note >> 4) + 1) +
           Field(kChordTypes, type + 1);
}

// "ALL" for every channel, otherwise the 1-based channel number.
std::string ChannelPart(uint8_t value, std::string_view prefix) {
    if (Bit(value, 5)) return "ALL";
    return std::string(prefix) + Decimal((value & 0x1F) + 1) + "ch";
}

}  // namespace

void XFFindVersionID(const std::string& data, bool& isXFIH, bool& isXFKM) {
    if (Byte(data, 1) != kYamahaID || Byte(data, 2) != kXFSubID ||
        Byte(data, 3) != kVersionMessageID || Byte(data, 4) != 'X' || Byte(data, 5) != 'F') {
        return;
    }
    // Only ever set: several version IDs in one song add up.
    uint8_t flags = Byte(data, 9);
    if (Bit(flags, 0)) isXFIH = true;
    if (Bit(flags, 4)) isXFKM = true;
}

bool XFExportSM(int32_t& kind, std::string& text, const std::string& data, int32_t centerC) {
    if (Byte(data, 1) != kYamahaID || Byte(data, 2) != kXFSubID) return false;
    uint8_t id = Byte(data, 3);
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(kKinds)); ++k) {
        if (kKinds[k].messageID != id) continue;
        kind = k;
        text = kKinds[k].decode(data, centerC);
        // The version ID is for display only; it is not a style message.
        return id != kVersionMessageID;
    }
    return false;
}

std::string YAMAHA(const std::string& data, int32_t centerC) {
    int32_t kind = 0;
    std::string text;
    XFExportSM(kind, text, data, centerC);
    if (text.empty()) return "YAMAHA";
    const std::string_view shortName =
        kind >= 0 && static_cast<size_t>(kind) < XFShortName.size() ? XFShortName[kind] : "";
    return "YAMAHA/" + std::string(shortName) + "/" + text;
}

std::string XFVersionID(const std::string& data, int32_t /*centerC*/) {
    std::string text = "Version:";
    // The version digits are characters; a missing one adds nothing.
    if (data.size() >= 6) text += data[5];
    text += ".";
    if (data.size() >= 7) text += data[6];
    uint8_t flags = Byte(data, 9);
    if (Bit(flags, 0)) text += "/XFIH";
    if (Bit(flags, 3)) text += "/Lyric";
    if (Bit(flags, 4)) text += "/XFKM";
    if (Bit(flags, 1)) text += "/XFSM";
    return text;
}

std::string XFChord(const std::string& data, int32_t /*centerC*/) {
    std::string text = ChordPart(Byte(data, 4), Byte(data, 5));
    std::string bass = ChordPart(Byte(data, 6), Byte(data, 7));
    if (!bass.empty()) text += "/" + bass;
    return text;
}

std::string XFRehearsal(const std::string& data, int32_t /*centerC*/) {
    uint8_t b4 = Byte(data, 4);
    std::string text = Field(kRehearsalSections, (b4 & 0x0F) + 1);
    text.append((b4 >> 4) & 7, '\'');
    return text;
}

std::string XFPhrase(const std::string& data, int32_t /*centerC*/) {
    uint8_t b4 = Byte(data, 4);
    std::string text = Field(kHands, ((b4 >> 6) & 1) + 1);
    text += Bit(b4, 5) ? "/ALL" : "/" + Decimal((b4 & 0x1F) + 1) + "ch";
    text += "/Level:" + Decimal(Byte(data, 5));
    return text;
}

std::string XFMaxPhrase(const std::string& data, int32_t /*centerC*/) {
    return "Max Level8 Phrase Mark:" + Decimal(Byte(data, 4));
}

std::string XFGuideTrack(const std::string& data, int32_t /*centerC*/) {
    return "R:" + Decimal(Byte(data, 4)) + "ch" + "/L:" + Decimal(Byte(data, 5)) + "ch";
}

std::string XFGtInformation(const std::string& data, int32_t centerC) {
    std::string text = ChannelPart(Byte(data, 4), "1:");
    uint8_t instrument = Byte(data, 5);
    if (instrument <= 2) text += "/" + Field(kGuitarInstruments, instrument + 1);
    text += "/Capo:" + Decimal(Byte(data, 6));
    // One note per string from byte 7 on.
    for (size_t pos = 7; pos <= data.size(); ++pos) {
        text += "/" + Decimal(static_cast<int>(pos - 6)) + ":" +
                MusicNote::GetNoteName(Byte(data, pos), centerC);
    }
    return text;
}

std::string XFGtChordVoicing(const std::string& data, int32_t /*centerC*/) {
    std::string text = ChannelPart(Byte(data, 4), "");
    // Fret and finger pairs from byte 5 on; an unpaired last byte is ignored.
    size_t pairs = data.size() > 4 ? (data.size() - 4) / 2 : 0;
    for (size_t n = 1; n <= pairs; ++n) {
        uint8_t fret = Byte(data, 2 * n + 3);
        uint8_t finger = Byte(data, 2 * n + 4);
        text += "/" + Decimal(static_cast<int>(n)) + ":" + (fret == 127 ? "-" : Decimal(fret)) +
                "," + Decimal(finger);
    }
    return text;
}

std::string XFFingering(const std::string& data, int32_t centerC) {
    uint8_t b4 = Byte(data, 4);
    uint8_t b5 = Byte(data, 5);
    uint8_t b6 = Byte(data, 6);
    std::string text = ((b4 >> 5) & 3) == 0 ? "Single" : "";
    text += "/" + Decimal((b4 & 0x1F) + 1) + "ch";
    text += "/" + MusicNote::GetNoteName(b5 & 0x1F, centerC);
    text += "," + Decimal(b6 & 7);
    text += Field(kHands, ((b6 >> 3) & 1) + 1);
    if ((b6 >> 4) <= 3) text += Field(kFingeringParts, (b6 >> 4) + 1);
    return text;
}

}  // namespace Maker_YAMAHA
