// Yamaha XF content: version detection, decoding of XF sequencer-specific messages into text,
// and the one-line description of any Yamaha data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Maker_YAMAHA {

// The ten kind names (index 9 is "Lyric") and nine short names ("XF:V" ... "XF:FN").
constexpr std::array<std::string_view, 10> XFName = {"Version ID",
                                                     "Chord Name",
                                                     "Rehearsal Mark",
                                                     "Phrase Mark",
                                                     "Max Level8 Phrase Mark",
                                                     "Guide Track Flag",
                                                     "Information Flag for Gt",
                                                     "Chord Voicing for Gt",
                                                     "Fingering Number",
                                                     "Lyric"};
constexpr std::array<std::string_view, 9> XFShortName = {
    "XF:V", "XF:CN", "XF:RM", "XF:PM", "XF:ML8", "XF:GTF", "XF:IF", "XF:CV", "XF:FN"};

// Notes what an XF version ID in data declares (an information header, karaoke data); only ever
// sets the flags, so that several version IDs in one song add up.
void XFFindVersionID(const std::string& data, bool& isXFIH, bool& isXFKM);
// centerC names the notes of guitar information and fingering (0: middle C is C3, 1: C4).
bool XFExportSM(int32_t& kind, std::string& text, const std::string& data, int32_t centerC);
std::string YAMAHA(const std::string& data, int32_t centerC);

std::string XFVersionID(const std::string& data, int32_t centerC);
std::string XFChord(const std::string& data, int32_t centerC);
std::string XFRehearsal(const std::string& data, int32_t centerC);
std::string XFPhrase(const std::string& data, int32_t centerC);
std::string XFMaxPhrase(const std::string& data, int32_t centerC);
std::string XFGuideTrack(const std::string& data, int32_t centerC);
std::string XFGtInformation(const std::string& data, int32_t centerC);
std::string XFGtChordVoicing(const std::string& data, int32_t centerC);
std::string XFFingering(const std::string& data, int32_t centerC);

}  // namespace Maker_YAMAHA
