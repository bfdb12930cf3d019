// Fuzz target for the SLG reader: any text after the identification line must give a song or a
// message, never a crash, a hang or an unbounded allocation; a song that was read must also
// write, as SMF and as SLG, in every layout.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "platform/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzcheck::Quiet quiet;
    Song song(quiet);
    Converter converter(song);
    song.gF = "fuzz.slg";
    std::string document = "%MIDIFILE\n";
    document.append(reinterpret_cast<const char*>(data), size);
    if (converter.ReadBytes(std::move(document))) {
        struct {
            int format;
            bool rebuild;
        } const layouts[] = {{0, false}, {1, false}, {1, true}, {-1, false}};
        for (const auto& layout : layouts) {
            WriteOptions options;
            options.format = layout.format;
            options.reConstruct = layout.rebuild;
            if (converter.Prepare(options)) {
                fuzzcheck::CheckWrittenSmf(converter.SMFBytes());
                (void)converter.SLGText();
            }
        }
    }
    converter.Clear();
    return 0;
}
