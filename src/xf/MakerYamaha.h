// Yamaha XF content: version detection, decoding of XF sequencer-specific messages into text,
// and the one-line description of any Yamaha data.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Maker_YAMAHA {

extern std::vector<std::string> XFName;       // ten kind names; index 9 is "Lyric"
extern std::vector<std::string> XFShortName;  // nine short names ("XF:V" ... "XF:FN")
// Set by the read thread, read by the window once the read is over: atomic, so that a window
// asking early sees a whole value, never a torn one.
extern std::atomic<bool> IsXFIH;
extern std::atomic<bool> IsXFKM;

void InitializeXFName();
void XFClear();
void XFFindVersionID(const std::string& data);
bool XFExportSM(int32_t& kind, std::string& text, const std::string& data);
std::string YAMAHA(const std::string& data);

std::string XFVersionID(const std::string& data);
std::string XFChord(const std::string& data);
std::string XFRehearsal(const std::string& data);
std::string XFPhrase(const std::string& data);
std::string XFMaxPhrase(const std::string& data);
std::string XFGuideTrack(const std::string& data);
std::string XFGtInformation(const std::string& data);
std::string XFGtChordVoicing(const std::string& data);
std::string XFFingering(const std::string& data);

}  // namespace Maker_YAMAHA
