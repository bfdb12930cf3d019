// Writing the working header and tracks as a Standard MIDI File, followed by the song's XF
// chunks unchanged.
#include "model/Converter.h"
#include "model/MyGlobal.h"
#include "platform/ByteStream.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"

using namespace MyGlobal;

void ChunkMThd::WriteSMF(ByteWriter& stream) const {
    stream.Write("MThd");
    stream.WriteUInt32(6);
    stream.WriteInt16(Format);
    stream.WriteInt16(NumOfTracks);
    stream.WriteInt16(SMPTE);
}

void ChunkMTrk::WriteSMF(ByteWriter& stream) const {
    stream.Write(std::string_view(Type).substr(0, 4));
    for (size_t i = Type.size(); i < 4; ++i)
        stream.WriteUInt8(' ');
    stream.WriteUInt32(0);
    const size_t start = stream.Position();
    int32_t previous = 0;
    for (const EventPtr& event : Events) {
        event->WriteSMF(stream, previous);
        previous = event->Time;
        Platform::Yield();
    }
    stream.PatchUInt32(start - 4, static_cast<uint32_t>(stream.Position() - start));
}

std::string Converter::SMFBytes() const {
    ByteWriter out;
    if (MThd) MThd->WriteSMF(out);
    for (const TrackPtr& track : MTrk) {
        track->WriteSMF(out);
        Platform::Yield();
    }
    if (gXFIH) gXFIH->WriteSMF(out);
    if (gXFKM) gXFKM->WriteSMF(out);
    return std::move(out.Buffer());
}

bool Converter::WriteSMF(const std::string& outputPath) {
    static const char* kCannotWrite = "ファイルに書き込むことができません。";
    static const char* kWhy = "他のプログラムで開いていることが考えられます。";
    if (MTrk.size() > 0xFFFF) {
        // The header counts tracks in 16 bits: more would be written with a wrong count.
        Message::DialogStopShow("トラックが多すぎます。処理を中止します。",
                                "SMFに書き出せるのは65535トラックまでです。");
        return false;
    }
    OutputFile file;
    if (!file.Open(outputPath)) {
        Message::DialogStopShow(kCannotWrite, kWhy);
        return false;
    }
    file.Write(SMFBytes());
    if (!file.Commit()) {
        Message::DialogStopShow(kCannotWrite, kWhy);
        return false;
    }
    return true;
}
