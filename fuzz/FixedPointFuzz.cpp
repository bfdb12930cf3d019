// Fuzz target for round trips: any text after the identification line is read as SLG, written as
// SMF, read back and written as SLG. That pass, made once more on its own document, must give
// the same document: a document that has been through an SMF is a fixed point. Every SMF written
// on the way must read back, here and in any other MIDI program. One exception: a note-off
// without its note leaves no line, so an event after it may then stand further after the one
// before it than an SMF can say; written the largest delta after it (with a caution), the
// document changes once more, and is a fixed point from then on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "platform/Platform.h"

namespace {

// The song's own tracks (format 0 and 1 as they are, a format 2 song keeping its tracks).
WriteOptions OwnTracks(const Song& song, WriteOptions::FileType type) {
    WriteOptions options;
    const int32_t format = song.gMThd->Format;
    options.format = format == 0 || format == 1 ? format : -1;
    options.fileType = type;
    return options;
}

// SLG read -> SMF write -> SMF read -> SLG write; false when a read stopped. shortened: a delta
// was written as the largest one an SMF holds.
bool Pass(Song& song, Converter& converter, const SlgSettings& settings, std::string document,
          std::string& result, bool& shortened) {
    song.gF = "fuzz.slg";
    if (!converter.ReadBytes(std::move(document), settings)) return false;
    if (!converter.Prepare(OwnTracks(song, WriteOptions::FileType::SMF), settings)) return false;
    Message::RecordingSink said;
    Message::Sink& quiet = song.Sink();
    song.SetSink(said);
    const std::string smf = converter.SMFBytes();
    song.SetSink(quiet);
    shortened = false;
    for (const auto& entry : said.entries)
        shortened = shortened || entry.message.find("0FFFFFFF") != std::string::npos;
    fuzzcheck::CheckWrittenSmf(smf);
    song.gF = "fuzz.mid";
    if (!converter.ReadBytes(smf, settings)) {
        std::fprintf(stderr, "an SMF written does not read back\n");
        std::abort();
    }
    if (!converter.Prepare(OwnTracks(song, WriteOptions::FileType::SLG), settings)) return false;
    result = converter.SLGText(settings);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzcheck::Quiet quiet;
    for (bool endTime : {false, true}) {
        SlgSettings settings;
        settings.pAppendTimeToEnd = endTime;
        Song song(quiet);
        Converter converter(song);
        std::string document = "%MIDIFILE\n";
        document.append(reinterpret_cast<const char*>(data), size);
        std::string first, second, third;
        bool shortened = false;
        if (Pass(song, converter, settings, std::move(document), first, shortened)) {
            bool fixed = Pass(song, converter, settings, first, second, shortened);
            if (fixed && second != first) {
                // Shortened once more, then a fixed point.
                fixed = shortened && Pass(song, converter, settings, second, third, shortened) &&
                        third == second;
                first.swap(second);
                second.swap(third);
            }
            if (!fixed) {
                std::fprintf(stderr, "not a fixed point (end times %s):\n%s\n---\n%s\n",
                             endTime ? "on" : "off", first.c_str(), second.c_str());
                std::abort();
            }
        }
    }
    return 0;
}
