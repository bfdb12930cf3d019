// What the event model asks of the XF decoder: the version mark found in sequencer-specific data
// as it is read, and a style message's kind and text.
#include "model/Song.h"
#include "xf/MakerYamaha.h"

void EventMetaSeqSpec::ReadSMF(ByteReader& stream, Song& song) {
    EventMeta::ReadSMF(stream, song);
    Maker_YAMAHA::XFFindVersionID(Data, song.IsXFIH, song.IsXFKM);
}
bool EventMetaSeqSpec::XFExportSM(int32_t& kind, std::string& text, int32_t centerC) const {
    return Maker_YAMAHA::XFExportSM(kind, text, Data, centerC);
}
