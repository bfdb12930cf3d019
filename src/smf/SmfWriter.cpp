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

namespace {

// Builds the file chunk by chunk and hands each piece on once it has grown, so a long song's
// bytes are never held whole (each chunk's length is patched while it is still in the piece).
template <class Flush>
void BuildSMF(const Converter& conv, Flush flush) {
    ByteWriter out;
    if (conv.MThd) conv.MThd->WriteSMF(out);
    auto chunk = [&](const ChunkMTrk& track) {
        track.WriteSMF(out);
        if (out.Position() >= (1 << 20)) {
            flush(out.Bytes());
            out.Clear();
        }
        Platform::Yield();
    };
    for (const TrackPtr& track : conv.MTrk)
        chunk(*track);
    if (gXFIH) chunk(*gXFIH);
    if (gXFKM) chunk(*gXFKM);
    flush(out.Bytes());
}

}  // namespace

std::string Converter::SMFBytes() const {
    std::string bytes;
    BuildSMF(*this, [&bytes](const std::string& piece) { bytes.append(piece); });
    return bytes;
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
    BuildSMF(*this, [&file](const std::string& piece) { file.Write(piece); });
    if (!file.Commit()) {
        Message::DialogStopShow(kCannotWrite, kWhy);
        return false;
    }
    return true;
}
