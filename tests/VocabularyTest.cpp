#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/Events.h"
#include "model/Utility.h"
#include "vocabulary/MusicNote.h"

namespace {

TEST(NoteName, EveryNoteRoundTripsUnderBothCentres) {
    for (int32_t centre : {0, 1}) {
        for (int n = 0; n <= 127; ++n) {
            auto note = static_cast<uint8_t>(n);
            std::string name = MusicNote::GetNoteName(note, centre);
            EXPECT_EQ(MusicNote::GetNoteNumber(name, centre), note) << name << " centre " << centre;
            // The reader upper-cases fields before asking, so "Bb" arrives as "BB".
            EXPECT_EQ(MusicNote::GetNoteNumber(Utility::UpperAscii(name), centre), note)
                << name << " centre " << centre;
        }
    }
}

// The names written into lines, from the table made at compile time (or, for another place of
// middle C, made when asked), are the names the reader knows, for every byte.
TEST(NoteName, LineNamesAreTheNoteNames) {
    for (int32_t centre : {0, 1, 3}) {
        for (int n = 0; n <= 255; ++n)
            EXPECT_EQ(std::string_view(MusicNote::NoteName(static_cast<uint8_t>(n), centre)),
                      MusicNote::GetNoteName(static_cast<uint8_t>(n), centre))
                << n << " centre " << centre;
    }
}

TEST(NoteName, NamesOfNumbers) {
    struct Case {
        int32_t centre;
        uint8_t note;
        const char* name;
    };
    const Case cases[] = {
        {0, 60, "C3"},  {0, 70, "Bb3"}, {0, 61, "C#3"}, {0, 0, "C-2"},  {0, 11, "B-2"},
        {0, 12, "C-1"}, {0, 23, "B-1"}, {0, 24, "C0"},  {0, 127, "G8"}, {0, 66, "F#3"},
        {0, 68, "G#3"}, {0, 63, "D#3"}, {1, 60, "C4"},  {1, 0, "C-1"},  {1, 127, "G9"},
        {1, 12, "C0"},  {1, 11, "B-1"}, {1, 70, "Bb4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MusicNote::GetNoteName(c.note, c.centre), c.name) << "centre " << c.centre;
    }
}

TEST(NoteName, NumbersOfNames) {
    struct Case {
        int32_t centre;
        std::string_view name;
        int note;
    };
    // clang-format off
    const Case cases[] = {
        {0, "C3", 60},
        {0, "c3", 60},
        {0, "C3 ", 60},
        {0, "BB3", 70},
        {0, "Bb3", 70},
        {0, "bb3", 70},
        {0, "A#3", 70},
        {0, "E#3", 65},
        {0, "C-2", 0},
        {0, "G8", 127},
        {0, "C# 3", 61},  // leading blanks of the octave are skipped
        {0, "C3x", 60},   // reading stops where the number cannot go on
        {0, "X3", 60},    // not a note letter: counts as C
        {0, "3", 24},     // the octave text after the first byte is empty
        {0, "", 24},      // nothing at all: C with octave 0
        {0, "C", 24},
        {0, "C#", 25},
        {0, "Cb3", 59},   // the flat wraps the letter byte, the final cut brings it back
        {0, "CB3", 59},
        {0, "B2", 59},
        {0, "Fb3", 64},
        {0, "C-3", 244},  // -12 keeps its low 8 bits
        {0, "C-4", 232},
        {0, "G19", 3},    // 259 cut to 8 bits
        {1, "C4", 60},
        {1, "C3", 48},
        {1, "G9", 127},
        {1, "C-1", 0},
        {1, "BB4", 70},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(MusicNote::GetNoteNumber(c.name, c.centre), c.note)
            << "\"" << c.name << "\" centre " << c.centre;
    }
}

// Octaves far outside any keyboard still give a byte: the low 8 bits of the exact result where
// it is representable, something without failing where it is not.
TEST(NoteName, HugeOctaves) {
    EXPECT_EQ(MusicNote::GetNoteNumber("C-99999999999", 0), 36);  // -1199999999964
    EXPECT_EQ(MusicNote::GetNoteNumber("C99999999999", 0), 12);   // 1200000000012
    for (std::string_view name : {"C1e300", "C-1e300", "C1e400", "C-1e400", "Cb-1e18"}) {
        (void)MusicNote::GetNoteNumber(name, 0);
    }
}

class NameTables : public ::testing::Test {
protected:
    // Two-byte key from the third and fourth data bytes first, then the third byte alone.
    static std::string Universal(std::string_view hexData) {
        std::string data = Hex::HexToStr(hexData);
        const bool realTime = static_cast<uint8_t>(data[0]) == 0x7F;
        if (auto name = EventType::UniversalName(realTime, data.substr(2, 2)))
            return std::string(*name);
        if (auto name = EventType::UniversalName(realTime, data.substr(2, 1)))
            return std::string(*name);
        return {};
    }
    // The keys of one or two bytes (the first below 16) that have a name.
    static int UniversalKeys(bool realTime) {
        int count = 0;
        for (int a = 0; a < 256; ++a) {
            count += EventType::UniversalName(realTime, std::string(1, char(a))) ? 1 : 0;
            for (int b = 0; a < 16 && b < 256; ++b)
                count += EventType::UniversalName(realTime, std::string{char(a), char(b)}) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(NameTables, Sizes) {
    EXPECT_EQ(EventCont::ControlFunction.size(), 128u);
    EXPECT_EQ(EventProg::InstrumentName.size(), 128u);
    int makers = 0;
    for (int id = 0; id < 256; ++id)
        makers += EventType::MakerName(id) ? 1 : 0;
    EXPECT_EQ(makers, 81);
    EXPECT_EQ(UniversalKeys(false), 31);
    EXPECT_EQ(UniversalKeys(true), 22);
}

TEST_F(NameTables, ControllerNames) {
    const auto& names = EventCont::ControlFunction;
    EXPECT_EQ(names[0], "Bank Select (MSB)");
    EXPECT_EQ(names[7], "Channel Volume (MSB)");
    EXPECT_EQ(names[0x20], "Bank Select (LSB)");
    EXPECT_EQ(names[0x40], "Damper Pedal");
    EXPECT_EQ(names[0x42], "Sustenuto");
    EXPECT_EQ(names[0x5B], "Reverb Depth");
    EXPECT_EQ(names[0x62], "NRPN (LSB)");
    EXPECT_EQ(names[100], "RPN (LSB)");
    EXPECT_EQ(names[101], "RPN (MSB)");
    EXPECT_EQ(names[0x78], "All Sound Off");
    EXPECT_EQ(names[127], "Poly Mode On");

    std::vector<int> undefined = {3, 9, 0x0E, 0x0F, 0x23, 0x29, 0x2E, 0x2F, 0x4F};
    for (int n = 0x14; n <= 0x1F; ++n)
        undefined.push_back(n);
    for (int n = 0x34; n <= 0x3F; ++n)
        undefined.push_back(n);
    for (int n = 0x55; n <= 0x5A; ++n)
        undefined.push_back(n);
    for (int n = 0x66; n <= 0x77; ++n)
        undefined.push_back(n);
    for (int n : undefined)
        EXPECT_EQ(names[n], "Undefined") << n;
    // Every other controller has a name of its own.
    size_t count = 0;
    for (const auto& name : names)
        count += name == "Undefined";
    EXPECT_EQ(count, undefined.size());
}

TEST_F(NameTables, RpnSuffixes) {
    EXPECT_EQ(EventCont::RPNSuffix(0), "/Pitch bent sensitivity");
    EXPECT_EQ(EventCont::RPNSuffix(1), "/Fine tuning");
    EXPECT_EQ(EventCont::RPNSuffix(2), "/コースチューニング");
    EXPECT_EQ(EventCont::RPNSuffix(3), "/チューニングプログラムセレクト");
    EXPECT_EQ(EventCont::RPNSuffix(4), "/チューニングバンクセレクト");
    EXPECT_EQ(EventCont::RPNSuffix(127), "/PRN Nul");
    for (int32_t value : {5, 126, 128, -1})
        EXPECT_TRUE(EventCont::RPNSuffix(value).empty());
}

TEST_F(NameTables, InstrumentNames) {
    const auto& names = EventProg::InstrumentName;
    EXPECT_EQ(names[0], "Acoustic Grand Piano");
    EXPECT_EQ(names[4], "Electric Piano1");
    EXPECT_EQ(names[14], "Tublar Bells");
    EXPECT_EQ(names[22], "Hamonica");
    EXPECT_EQ(names[48], "String Ensemble1");
    EXPECT_EQ(names[84], "Lead5(Chanrang)");
    EXPECT_EQ(names[88], "Pad1(New age)");
    EXPECT_EQ(names[93], "Pad6(Metalic)");
    EXPECT_EQ(names[103], "FX8(Sci-fi)");
    EXPECT_EQ(names[109], "Bag pipe");
    EXPECT_EQ(names[120], "Guitar Flet Noise");
    EXPECT_EQ(names[127], "Gunshot");
}

TEST_F(NameTables, Manufacturers) {
    struct Case {
        int32_t id;
        const char* name;
    };
    const Case cases[] = {
        {0x00, "Other"},
        {0x01, "Sequential*"},
        {0x1F, "Clarity*"},
        {0x35, "GeneralMusic Corp."},
        {0x40, "Kawai Musical Instruments MFG.CO.,LTD"},
        {0x41, "Roland Corporation"},
        {0x42, "Korg INC."},
        {0x43, "Yamaha Corporation"},
        {0x48, "Victor Company of Japan, LIMITED"},
        {0x56, "Fuji Sound Corporation LTD,"},
        {0x57, "Acoustic Technical Laboratory, INC"},
        {0x58, "Acoustic Technical Laboratory, INC"},
        {0x59, "Acoustic Technical Laboratory, INC"},
        {0x60, "Acoustic Technical Laboratory, INC"},
        {0x7D, "Non-Commercial"},
    };
    for (const Case& c : cases) {
        const std::string_view* name = EventType::MakerName(c.id);
        ASSERT_NE(name, nullptr) << c.id;
        EXPECT_EQ(*name, c.name) << c.id;
    }
    for (int32_t id : {0x1E, 0x23, 0x2D, 0x2E, 0x32, 0x36, 0x38, 0x3A, 0x45, 0x4F, 0x5A, 0x5F, 0x61,
                       0x7C, 0x7E, 0x7F}) {
        EXPECT_EQ(EventType::MakerName(id), nullptr) << id;
    }
}

TEST_F(NameTables, UniversalMessages) {
    struct Case {
        const char* data;
        const char* name;
    };
    const Case cases[] = {
        {"7E7F0901F7", "General MIDI System On"},
        {"7E7F0902F7", "General MIDI System Off"},
        {"7E000405F7", "Event Start Point"},
        {"7E7F0601F7", "Identity Request"},
        {"7E007C00F7", "Wait"},  // no row 7C00: falls back to 7C
        {"7E007FF7", "ACK"},
        {"7F7F0200F7", "MSC Extensions"},
        {"7F7F0201F7", "MSC Commands"},
        {"7F7F0401F7", "Master Volume"},
        {"7F7F0402F7", "Master Ballance"},
        {"7F7F0505F7", "Event Start Points"},
        {"7F7F0506F7", "Event Stop Points"},
        {"7F7F0342F7", "Time Signature(Delayed)"},
        {"7F7F0601F7", "MMC Commands"},
        {"7F7F0702F7", "MMC Commands"},
        {"7F7F0802F7", "Note Change"},
        {"7E7F03F7", ""},  // neither a two-byte nor a one-byte row
        {"7F7F0901F7", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Universal(c.data), c.name) << c.data;
}

}  // namespace
