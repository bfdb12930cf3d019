/*
 * Checks the decoder for Yamaha XF sequencer-specific data: hex-written bytes go through
 * XFExportSM, the per-kind decoders, YAMAHA and XFFindVersionID, and the text, message kind,
 * style-message result and presence flags they give are compared with fixed expectations. One
 * shared table, kDecodeCases, drives both the plain decode test and a test that cuts every message
 * to each shorter length, so a new row is also checked on short input. The fixture holds the
 * centre-C setting passed to every decoder and the two flags that XFFindVersionID only ever sets,
 * which is why tests reset them with ClearFlags between calls.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "vocabulary/MusicNote.h"
#include "xf/MakerYamaha.h"

namespace {

using namespace Maker_YAMAHA;

// Lets every case be written as space-separated hex byte pairs.
std::string Bytes(const std::string& hex) {
    return test::FromHex(hex);
}

// Note names in the guitar texts follow the centre-C setting given to the decoder; a version ID
// sets the song's two presence flags.
class XFDecode : public ::testing::Test {
protected:
    // Octave numbering of note names: with 0, note 0x28 (40) reads E1, so 60 reads C3; with 1
    // every octave number goes up by one, and 0x3C reads C4.
    int32_t centerC_ = 0;
    // Filled in by XFFindVersionID, which only sets them, so a test that reuses them must call
    // ClearFlags first.
    bool ih_ = false;
    bool km_ = false;
    void ClearFlags() { ih_ = km_ = false; }
};

struct DecodeCase {
    const char* data;
    const char* text;
};

// Each row is 43 7B, the message ID, then its payload. In the version ID's last byte, 0x01 gives
// XFIH, 0x02 Lyric, 0x08 XFSM and 0x10 XFKM, so 0x0B gives XFIH/Lyric/XFSM. In a chord byte the
// low nibble is the note (5 is G) and the high nibble the accidental (3 is none, 2 is b, 4 is #),
// so 0x35 is G and 0x22 is Db; 7F 7F means no bass note.
const DecodeCase kDecodeCases[] = {
    // Version ID
    {"43 7B 00 58 46 30 32 00 11", "Version:0.2/XFIH/XFKM"},
    {"43 7B 00 58 46 30 32 00 0B", "Version:0.2/XFIH/Lyric/XFSM"},
    {"43 7B 00 58 46 31 30 00 1A", "Version:1.0/Lyric/XFKM/XFSM"},
    // Chord name
    {"43 7B 01 35 13 7F 7F", "G7"},
    {"43 7B 01 31 00 33 00", "C/E"},
    {"43 7B 01 22 08 7F 7F", "Dbm"},
    {"43 7B 01 03 00 7F 7F", "Ebbb"},
    {"43 7B 01 64 00 7F 7F", "F###"},
    {"43 7B 01 47 0A 45 00", "B#m7/G#"},
    {"43 7B 01 31 22 7F 7F", "Ccc"},  // last chord type
    {"43 7B 01 31 23 7F 7F", "C"},    // past the chord types
    {"43 7B 01 38 08 7F 7F", "m"},    // note value 8 has no letter
    {"43 7B 01 75 00 7F 7F", "G"},    // accidental value 7 has no sign
    // Rehearsal mark
    {"43 7B 02 13", "A'"},
    {"43 7B 02 00", "Intro"},
    {"43 7B 02 22", "Fill-in''"},
    {"43 7B 02 7F", "M'''''''"},
    // Phrase mark
    {"43 7B 03 42 05", "L/3ch/Level:5"},
    {"43 7B 03 20 01", "R/ALL/Level:1"},
    {"43 7B 03 60 7F", "L/ALL/Level:127"},
    {"43 7B 03 1F 00", "R/32ch/Level:0"},
    // Max level 8 phrase mark, guide track
    {"43 7B 04 03", "Max Level8 Phrase Mark:3"},
    {"43 7B 0C 04 05", "R:4ch/L:5ch"},
    // Guitar information
    {"43 7B 10 00 03 00 28 2D 32 37 3B 40", "1:1ch/Capo:0/1:E1/2:A1/3:D2/4:G2/5:B2/6:E3"},
    {"43 7B 10 22 01 02 28", "ALL/Base/Capo:2/1:E1"},
    {"43 7B 10 05 02 00", "1:6ch/Ukulele/Capo:0"},
    {"43 7B 10 00 00 03", "1:1ch/Guitar/Capo:3"},
    // Guitar chord voicing
    {"43 7B 12 00 00 01 02 02 7F 00", "1ch/1:0,1/2:2,2/3:-,0"},
    {"43 7B 12 21 03 01 02", "ALL/1:3,1"},  // odd length: last byte ignored
    {"43 7B 12 04", "5ch"},
    // Fingering number
    {"43 7B 05 00 00 0A", "Single/1ch/C-2,2LKb"},
    {"43 7B 05 21 3C 43", "/2ch/E0,3R"},
    {"43 7B 05 40 0C 3F", "/1ch/C-1,7LD"},
    {"43 7B 05 9F 01 10", "Single/32ch/C#-2,0RGt"},  // bit 7 of b4 does not count
};

TEST_F(XFDecode, DecodesEachMessageKind) {
    for (const auto& c : kDecodeCases) {
        SCOPED_TRACE(c.data);
        // Only the text is checked here; the kind is covered by KindAndStyleMessageByMessageID.
        int32_t kind = -1;
        std::string text;
        XFExportSM(kind, text, Bytes(c.data), centerC_);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(XFDecode, GuitarNoteNamesFollowCentreC) {
    centerC_ = 1;
    EXPECT_EQ(XFGtInformation(Bytes("43 7B 10 00 03 00 3C"), centerC_), "1:1ch/Capo:0/1:C4");
    EXPECT_EQ(XFFingering(Bytes("43 7B 05 00 0C 00"), centerC_), "Single/1ch/C0,0RKb");
}

// Kinds follow the order of XFName, not of the message IDs: 0x0C is kind 5 and 0x05 is kind 8.
// Only the version ID is not a style message.
TEST_F(XFDecode, KindAndStyleMessageByMessageID) {
    struct {
        uint8_t id;
        int32_t kind;
        bool styleMessage;
    } const cases[] = {{0x00, 0, false}, {0x01, 1, true}, {0x02, 2, true},
                       {0x03, 3, true},  {0x04, 4, true}, {0x0C, 5, true},
                       {0x10, 6, true},  {0x12, 7, true}, {0x05, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.id));
        std::string data = Bytes("43 7B 00 58 46 30 32 00 11");
        // Only the ID byte changes, so every kind decodes the version ID's payload and must still
        // give some text.
        data[2] = static_cast<char>(c.id);
        int32_t kind = -1;
        std::string text;
        EXPECT_EQ(XFExportSM(kind, text, data, centerC_), c.styleMessage);
        EXPECT_EQ(kind, c.kind);
        EXPECT_FALSE(text.empty());
    }
}

TEST_F(XFDecode, NonXFDataLeavesKindAndTextAlone) {
    const char* cases[] = {
        "43 7B 7F 01 02",        // unknown XF message ID
        "43 10 4C 00 00 7E 00",  // Yamaha system exclusive
        "43 7C 01 35 13 7F 7F",  // Yamaha, other sub-ID
        "00 00 41 01 35 13",     // another maker
        "",
        "43",
    };
    for (const char* hex : cases) {
        SCOPED_TRACE(hex);
        // Sentinel values show that a failed decode writes neither output.
        int32_t kind = 42;
        std::string text = "keep";
        EXPECT_FALSE(XFExportSM(kind, text, Bytes(hex), centerC_));
        EXPECT_EQ(kind, 42);
        EXPECT_EQ(text, "keep");
    }
}

TEST_F(XFDecode, DescribesYamahaData) {
    // For decoded XF data YAMAHA joins the short name and the text. Non-XF Yamaha data, and a
    // chord whose text is empty (accidental 3 with note 0), give just "YAMAHA".
    const DecodeCase cases[] = {
        {"43 7B 00 58 46 30 32 00 11", "YAMAHA/XF:V/Version:0.2/XFIH/XFKM"},
        {"43 7B 01 35 13 7F 7F", "YAMAHA/XF:CN/G7"},
        {"43 7B 02 13", "YAMAHA/XF:RM/A'"},
        {"43 7B 03 42 05", "YAMAHA/XF:PM/L/3ch/Level:5"},
        {"43 7B 04 03", "YAMAHA/XF:ML8/Max Level8 Phrase Mark:3"},
        {"43 7B 0C 04 05", "YAMAHA/XF:GTF/R:4ch/L:5ch"},
        {"43 7B 10 00 03 00", "YAMAHA/XF:IF/1:1ch/Capo:0"},
        {"43 7B 12 00", "YAMAHA/XF:CV/1ch"},
        {"43 7B 05 00 00 0A", "YAMAHA/XF:FN/Single/1ch/C-2,2LKb"},
        {"43 10 4C 00 00 7E 00", "YAMAHA"},
        {"43 7C 01 35 13 7F 7F", "YAMAHA"},
        {"43 7B 7F 01 02", "YAMAHA"},
        {"43 7B 01 30 00 7F 7F", "YAMAHA"},  // a chord that decodes to nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(YAMAHA(Bytes(c.data), centerC_), c.text);
    }
}

TEST_F(XFDecode, Names) {
    // XFName has ten entries and XFShortName nine: "Lyric" has no short name.
    EXPECT_EQ(std::vector<std::string_view>(XFName.begin(), XFName.end()),
              (std::vector<std::string_view>{"Version ID", "Chord Name", "Rehearsal Mark",
                                             "Phrase Mark", "Max Level8 Phrase Mark",
                                             "Guide Track Flag", "Information Flag for Gt",
                                             "Chord Voicing for Gt", "Fingering Number", "Lyric"}));
    EXPECT_EQ(std::vector<std::string_view>(XFShortName.begin(), XFShortName.end()),
              (std::vector<std::string_view>{"XF:V", "XF:CN", "XF:RM", "XF:PM", "XF:ML8", "XF:GTF",
                                             "XF:IF", "XF:CV", "XF:FN"}));
}

TEST_F(XFDecode, VersionIDSetsPresenceFlags) {
    XFFindVersionID(Bytes("43 7B 00 58 46 30 32 00 01"), ih_, km_);
    EXPECT_TRUE(ih_);
    EXPECT_FALSE(km_);

    ClearFlags();
    XFFindVersionID(Bytes("43 7B 00 58 46 30 32 00 10"), ih_, km_);
    EXPECT_FALSE(ih_);
    EXPECT_TRUE(km_);

    // A later version ID adds to the flags and never clears them.
    ClearFlags();
    XFFindVersionID(Bytes("43 7B 00 58 46 30 32 00 01"), ih_, km_);
    XFFindVersionID(Bytes("43 7B 00 58 46 30 32 00 10"), ih_, km_);
    // A flag byte of 00 leaves both flags as they were.
    XFFindVersionID(Bytes("43 7B 00 58 46 30 32 00 00"), ih_, km_);
    EXPECT_TRUE(ih_);
    EXPECT_TRUE(km_);

    ClearFlags();
    EXPECT_FALSE(ih_);
    EXPECT_FALSE(km_);
}

TEST_F(XFDecode, OnlyXFVersionIDsSetFlags) {
    // Each case fails one condition of the version ID. No case sets a flag, so no ClearFlags is
    // needed between them.
    const char* cases[] = {
        "00 00 41 00 58 46 30 32 00 11",  // another maker
        "43 10 4C 00 00 7E 00 00 11",     // Yamaha system exclusive
        "43 7B 01 58 46 30 32 00 11",     // XF, but not the version ID
        "43 7B 00 58 47 30 32 00 11",     // bytes 4-5 not "XF"
        "43 7B 00 58 46",                 // no flag byte
    };
    for (const char* hex : cases) {
        SCOPED_TRACE(hex);
        XFFindVersionID(Bytes(hex), ih_, km_);
        EXPECT_FALSE(ih_);
        EXPECT_FALSE(km_);
    }
}

TEST_F(XFDecode, VersionIDWithoutXFMarkStillDecodes) {
    int32_t kind = 5;
    std::string text;
    // The two bytes after the ID are not "XF", yet the text is still decoded and the kind set to
    // 0. The result is false only because a version ID is not a style message.
    EXPECT_FALSE(XFExportSM(kind, text, Bytes("43 7B 00 41 42 30 32 00 11"), centerC_));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(text, "Version:0.2/XFIH/XFKM");
}

TEST_F(XFDecode, ShortDataReadsMissingBytesAsZero) {
    // Fields past the end of the data read as zero, so the version digits come out empty around
    // the dot.
    EXPECT_EQ(XFVersionID(Bytes("43 7B 00"), centerC_), "Version:.");
    EXPECT_EQ(XFMaxPhrase(Bytes("43 7B 04"), centerC_), "Max Level8 Phrase Mark:0");
    EXPECT_EQ(XFGuideTrack(Bytes("43 7B 0C 04"), centerC_), "R:4ch/L:0ch");
    EXPECT_EQ(XFPhrase(Bytes("43 7B 03 42"), centerC_), "L/3ch/Level:0");
    EXPECT_EQ(XFGtInformation(Bytes("43 7B 10"), centerC_), "1:1ch/Guitar/Capo:0");
    EXPECT_EQ(XFGtChordVoicing(Bytes("43 7B 12"), centerC_), "1ch");
    // Even without a message ID the voicing decoder gives its default channel text.
    EXPECT_EQ(XFGtChordVoicing(Bytes("43 7B"), centerC_), "1ch");
}

// A message cut short is read no further than it goes (which the sanitizer build checks): its
// fields of fixed place read as zeros, and it is still told by its message ID.
TEST_F(XFDecode, EveryPrefixOfAMessageReadsItsMissingFieldsAsZero) {
    using Decoder = std::string (*)(const std::string&, int32_t);
    // Decoders that read fields at fixed places must give the same text for a cut message as for
    // the same message padded back to full length with zero bytes.
    const Decoder fixedFields[] = {XFChord, XFRehearsal, XFPhrase, XFMaxPhrase, XFGuideTrack};
    // These decode the bytes that are there, as many as there are.
    const Decoder asMany[] = {XFVersionID, XFGtInformation, XFGtChordVoicing, XFFingering};
    for (const auto& c : kDecodeCases) {
        const std::string full = Bytes(c.data);
        for (size_t length = 0; length <= full.size(); ++length) {
            const std::string cut = full.substr(0, length);
            // The cut is padded back to the full length with zeros, so it differs from the full
            // message only in its missing bytes.
            const std::string padded = cut + std::string(full.size() - length, '\0');
            SCOPED_TRACE(std::string(c.data) + " cut to " + std::to_string(length));
            for (Decoder decode : fixedFields)
                EXPECT_EQ(decode(cut, 0), decode(padded, 0));
            for (Decoder decode : asMany)
                decode(cut, 0);
            int32_t cutKind = -1, paddedKind = -1;
            std::string cutText, paddedText;
            // The message ID survives any cut that keeps three bytes, so the result and kind must
            // match the padded form. Shorter cuts fail in both forms.
            EXPECT_EQ(XFExportSM(cutKind, cutText, cut, centerC_),
                      XFExportSM(paddedKind, paddedText, padded, centerC_));
            EXPECT_EQ(cutKind, paddedKind);
            // YAMAHA always returns at least its maker text, even for an empty cut.
            EXPECT_FALSE(YAMAHA(cut, centerC_).empty());
        }
    }
}

}  // namespace
