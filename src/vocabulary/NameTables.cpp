// The fixed names used to comment control changes, program changes and system-exclusive
// messages. The texts are kept exactly as they have always been written, misspellings included,
// so that documents written now match those written before.
#include <iterator>
#include <string_view>
#include <utility>

#include "model/Events.h"
#include "model/Utility.h"

namespace {

// Shared text for every controller number that has no assigned function, so each of those entries
// in the table below is the same string.
constexpr std::string_view kUndefined = "Undefined";

// Index = controller number.
constexpr std::string_view kControlFunction[] = {
    // 00-0F
    "Bank Select (MSB)", "Modulation Depth (MSB)", "Breath Controller (MSB)", kUndefined,
    "Foot Controller (MSB)", "Portamento Time (MSB)", "Data Entry (MSB)", "Channel Volume (MSB)",
    "Balance (MSB)", kUndefined, "Pan (MSB)", "Expression (MSB)", "Effect Control 1 (MSB)",
    "Effect Control 2 (MSB)", kUndefined, kUndefined,
    // 10-1F
    "General Purpose Controller 1 (MSB)", "General Purpose Controller 2 (MSB)",
    "General Purpose Controller 3 (MSB)", "General Purpose Controller 4 (MSB)", kUndefined,
    kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined,
    kUndefined, kUndefined, kUndefined,
    // 20-2F
    "Bank Select (LSB)", "Modulation Depth (LSB)", "Breath Controller (LSB)", kUndefined,
    "Foot Controller (LSB)", "Portamento Time (LSB)", "Data Entry (LSB)", "Channel Volume (LSB)",
    "Balance (LSB)", kUndefined, "Pan (LSB)", "Expression (LSB)", "Effect Control 1 (LSB)",
    "Effect Control 2 (LSB)", kUndefined, kUndefined,
    // 30-3F
    "General Purpose Controller 1 (LSB)", "General Purpose Controller 2 (LSB)",
    "General Purpose Controller 3 (LSB)", "General Purpose Controller 4 (LSB)", kUndefined,
    kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined,
    kUndefined, kUndefined, kUndefined,
    // 40-4F
    "Damper Pedal", "Portamento", "Sustenuto", "Soft Pedal", "Legato Footswitch", "Hold 2",
    "Sound Variation", "Resonance", "Release Time", "Attack Time", "Brightness", "Decay Time",
    "Vibrato Rate", "Vibrato Depth", "Vibrato Delay", kUndefined,
    // 50-5F
    "General Purpose Controller 5", "General Purpose Controller 6", "General Purpose Controller 7",
    "General Purpose Controller 8", "Portamento Control", kUndefined, kUndefined, kUndefined,
    kUndefined, kUndefined, kUndefined, "Reverb Depth", "Tremolo Depth", "Chorus Depth",
    "Celeste Depth", "Phaser Depth",
    // 60-6F
    "Data Increment", "Data Decrement", "NRPN (LSB)", "NRPN (MSB)", "RPN (LSB)", "RPN (MSB)",
    kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined,
    kUndefined, kUndefined,
    // 70-7F
    kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined,
    "All Sound Off", "Reset All Controllers", "Local Control", "All Notes Off", "Omni Mode Off",
    "Omni Mode On", "Mono Mode On", "Poly Mode On"};
// The table must hold exactly 128 names so that any 7-bit controller number (0-127) indexes inside
// it. Adding or dropping a name stops the build instead of silently shifting every later name by
// one.
static_assert(std::size(kControlFunction) == 128);

// Index = program number, counted from 0 as in the data byte.
constexpr std::string_view kInstrumentName[] = {
    // 0-15
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano1", "Electric Piano2", "Harpsichord", "Clavi", "Celesta", "Glockenspiel",
    "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tublar Bells", "Dulcimer",
    // 16-31
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion",
    "Hamonica", "Tango Accordion", "Acoustic Guitar(Nylon)", "Acoustic Guitar(Steel)",
    "Electric Guitar(Jazz)", "Electric Guitar(Clean)", "Electric Guitar(Muted)",
    "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics",
    // 32-47
    "Acoustic Bass", "Electric Bass(Finger)", "Electric Bass(Pick)", "Fretless Bass", "Slap Bass1",
    "Slap Bass2", "Synth Bass1", "Synth Bass2", "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    // 48-63
    "String Ensemble1", "String Ensemble2", "Synth String1", "Synth String2", "Choir Aahs",
    "Voice Oohs", "Synth Voice", "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "Synth Brass1", "Synth Brass2",
    // 64-79
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blow Bottle", "Shakuhachi", "Whistle",
    "Ocarina",
    // 80-95
    "Lead1(Square)", "Lead2(Sawtooth)", "Lead3(Calliope)", "Lead4(Chiff)", "Lead5(Chanrang)",
    "Lead6(Voice)", "Lead7(Fifths)", "Lead8(Bass+Lead)", "Pad1(New age)", "Pad2(Warm)",
    "Pad3(Polysynth)", "Pad4(Choir)", "Pad5(Bowed)", "Pad6(Metalic)", "Pad7(Halo)", "Pad8(Sweep)",
    // 96-111
    "FX1(Rain)", "FX2(Soundtrack)", "FX3(Crystal)", "FX4(Atmosphere)", "FX5(Brightness)",
    "FX6(Goblins)", "FX7(Echoes)", "FX8(Sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba",
    "Bag pipe", "Fiddle", "Shanai",
    // 112-127
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic tom", "Synth Drum",
    "Reverse Cymbal", "Guitar Flet Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot"};
// As above: 128 names, so every 7-bit program number has one. A missing entry would break the
// build rather than misname the programs after it.
static_assert(std::size(kInstrumentName) == 128);

// Manufacturer IDs and their names, searched linearly by MakerName, so the rows need no particular
// order. An ID with no row (for example 0x1E or 0x23) has no name, and several IDs may share one
// text. If a key appeared twice, only its first row could ever be found.
constexpr std::pair<int32_t, std::string_view> kMakerID[] = {
    {0x00, "Other"},
    {0x01, "Sequential*"},
    {0x02, "IDP"},
    {0x03, "Voyetra/Octave-Plateau"},
    {0x04, "Moog"},
    {0x05, "Passport Design*"},
    {0x06, "Lexicon"},
    {0x07, "Kurzweil"},
    {0x08, "Fender"},
    {0x09, "Gulbransen"},
    {0x0A, "AKG Acoustics"},
    {0x0B, "Voyce Music"},
    {0x0C, "Waveframe Corp*"},
    {0x0D, "ADA Signal Processors"},
    {0x0E, "Garfield Electronics*"},
    {0x0F, "Ensoniq"},
    {0x10, "Oberheim"},
    {0x11, "Apple Computer"},
    {0x12, "Grey Matter Response"},
    {0x13, "Digidesign"},
    {0x14, "Palm Tree Instruments"},
    {0x15, "JL Cooper Electronics"},
    {0x16, "Lowrey"},
    {0x17, "Adams-Smith"},
    {0x18, "Emu Systems"},
    {0x19, "Harmony Systems"},
    {0x1A, "ART"},
    {0x1B, "Baldwin"},
    {0x1C, "Eventide"},
    {0x1D, "Inventronics"},
    {0x1F, "Clarity*"},
    {0x20, "Passac"},
    {0x21, "SIEL"},
    {0x22, "Synthaxe*"},
    {0x24, "Hohner"},
    {0x25, "Twister*"},
    {0x26, "Solton"},
    {0x27, "Jellinghaus MS*"},
    {0x28, "Southworth Music Systems"},
    {0x29, "PPG*"},
    {0x2A, "JEN"},
    {0x2B, "SSL Limited"},
    {0x2C, "Audio Veritrieb"},
    {0x2F, "Elka"},
    {0x30, "Dynacord"},
    {0x31, "Viscount"},
    {0x33, "Clavia Digital Instruments"},
    {0x34, "Audio Architecture*"},
    {0x35, "GeneralMusic Corp."},
    {0x39, "Soundcraft Electronics"},
    {0x3B, "Wersi"},
    {0x3C, "Avab Electronik Ab"},
    {0x3D, "Digigram"},
    {0x3E, "Waldorf Electronics"},
    {0x3F, "Quasimidi"},
    {0x40, "Kawai Musical Instruments MFG.CO.,LTD"},
    {0x41, "Roland Corporation"},
    {0x42, "Korg INC."},
    {0x43, "Yamaha Corporation"},
    {0x44, "Casio Computer CO.,LTD"},
    {0x46, "Kamiya Studio CO.,LTD."},
    {0x47, "Akai Electric CO.,LTD."},
    {0x48, "Victor Company of Japan, LIMITED"},
    {0x49, "Mesosha"},
    {0x4A, "Hoshino Gakki"},
    {0x4B, "Fujitsu LIMITED"},
    {0x4C, "Sony Corporation"},
    {0x4D, "Nisshin Onpa"},
    {0x4E, "TEAC Corporation"},
    {0x50, "Matsushita Electric Industrial CO.,LTD."},
    {0x51, "Fostex Corporation"},
    {0x52, "Zoom Corporation"},
    {0x53, "Midori Electronics"},
    {0x54, "Matsushita Communication Industrial CO.,LTD"},
    {0x55, "Suzuki Musical Instruments MFG.CO.,LTD."},
    {0x56, "Fuji Sound Corporation LTD,"},
    {0x57, "Acoustic Technical Laboratory, INC"},
    {0x58, "Acoustic Technical Laboratory, INC"},
    {0x59, "Acoustic Technical Laboratory, INC"},
    {0x60, "Acoustic Technical Laboratory, INC"},
    {0x7D, "Non-Commercial"},
};

// Keys: sub-ID 1 and sub-ID 2 in hexadecimal, or sub-ID 1 alone.
constexpr std::pair<std::string_view, std::string_view> kNonRealTime[] = {
    {"0400", "Special"},
    {"0401", "Punch In Points"},
    {"0402", "Punch Out Points"},
    {"0403", "Delete Punch In Point"},
    {"0404", "Delete Punch Out Point"},
    {"0405", "Event Start Point"},
    {"0406", "Event Stop Point"},
    {"0407", "Event Start Points with additional info."},
    {"0408", "Event Stop Points with additional info."},
    {"0409", "Delete Event Start Point"},
    {"040A", "Delete Event Stop Point"},
    {"040B", "Cue Points"},
    {"040C", "Cue Points with additional info."},
    {"040D", "Delete Cue Point"},
    {"040E", "Event Name in additional info."},
    {"0501", "Multiple Loop Points"},
    {"0502", "Loop Points Request"},
    {"0601", "Identity Request"},
    {"0602", "Identity Reply"},
    {"0701", "Header"},
    {"0702", "Data Packet"},
    {"0703", "Request"},
    {"0801", "Bulk Dump Request"},
    {"0802", "Bulk Dump Reply"},
    {"0901", "General MIDI System On"},
    {"0902", "General MIDI System Off"},
    {"7B", "End Of File"},
    {"7C", "Wait"},
    {"7D", "Cancel"},
    {"7E", "NAK"},
    {"7F", "ACK"},
};

// Keys are built the same way as for kNonRealTime. Matching compares the whole key, so the
// one-byte rows ("02", "06", "07") only match data of exactly one byte: bytes 02 03 give the key
// "0203", which matches no row here.
constexpr std::pair<std::string_view, std::string_view> kRealTime[] = {
    {"0101", "Full Message"},
    {"0102", "User Bits"},
    {"0200", "MSC Extensions"},
    {"02", "MSC Commands"},
    {"0301", "Bar Number"},
    {"0302", "Time Signature(Immediate)"},
    {"0342", "Time Signature(Delayed)"},
    {"0401", "Master Volume"},
    {"0402", "Master Ballance"},
    {"0500", "Special"},
    {"0501", "Punch In Points"},
    {"0502", "Punch Out Points"},
    {"0505", "Event Start Points"},
    {"0506", "Event Stop Points"},
    {"0507", "Event Start Points with additional info."},
    {"0508", "Event Stop Points with additional info."},
    {"050B", "Cue Points"},
    {"050C", "Cue Points with additional info."},
    {"050E", "Event Name in additional info."},
    {"06", "MMC Commands"},
    {"07", "MMC Commands"},
    {"0802", "Note Change"},
};

}  // namespace

// The tables are the compiler's: nothing is filled or freed at run time.
const std::span<const std::string_view> EventCont::ControlFunction = kControlFunction;
// Both spans only view the static arrays, so they stay valid for the whole run. Callers must keep
// the index within 0-127; nothing here checks it.
const std::span<const std::string_view> EventProg::InstrumentName = kInstrumentName;

// Maps an RPN parameter number to a suffix that starts with "/", ready to append to a name. String
// literals have static storage, so the returned view never dangles.
std::string_view EventCont::RPNSuffix(int32_t value) {
    switch (value) {
        case 0:
            return "/Pitch bent sensitivity";
        case 1:
            return "/Fine tuning";
        case 2:
            return "/コースチューニング";
        case 3:
            return "/チューニングプログラムセレクト";
        case 4:
            return "/チューニングバンクセレクト";
        case 127:
            return "/PRN Nul";
        // Any other parameter number gets an empty view, so appending it adds nothing to the text.
        default:
            return {};
    }
}

// Returns the address of the name inside the static table, which stays valid for the program's
// lifetime. A pointer rather than a view lets the caller tell "no entry" (nullptr) apart from a
// name.
const std::string_view* EventType::MakerName(int32_t id) {
    // Linear scan over the table; the first row whose key equals id wins.
    for (const auto& [key, name] : kMakerID)
        if (key == id) return &name;
    // Reached for any ID absent from the table, for example 0x1E, and for any value outside one
    // byte.
    return nullptr;
}

// Turns the sub-ID bytes into hexadecimal text and looks that text up in the real-time or
// non-real-time table. Empty bytes give an empty key, which matches no row.
const std::string_view* EventType::UniversalName(bool realTime, std::string_view bytes) {
    std::string key;
    // Each byte adds two hex digits, so one byte gives a two-character key and two bytes give
    // four. A row only matches if AppendHexByte writes digits in the same form the keys use, such
    // as "A" in "040A".
    for (const char c : bytes)
        Hex::AppendHexByte(key, static_cast<uint8_t>(c));
    // One search routine shared by both tables, so real-time and non-real-time lookups follow the
    // same matching rule. It returns a pointer into the static array, or null when no key is
    // equal.
    const auto find = [&key](const auto& rows) -> const std::string_view* {
        for (const auto& [hex, name] : rows)
            if (hex == key) return &name;
        return nullptr;
    };
    // The flag chooses the table because the same key means different things in each. For example,
    // "0401" is "Punch In Points" when non-real-time and "Master Volume" when real-time.
    return realTime ? find(kRealTime) : find(kNonRealTime);
}
