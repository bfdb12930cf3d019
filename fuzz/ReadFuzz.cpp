// Fuzz target: any bytes given to the reader must give a song or a message, never a crash,
// a hang or an unbounded allocation; a song that was read must also write.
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
    song.gF = "fuzz";
    if (converter.ReadBytes(std::string(reinterpret_cast<const char*>(data), size))) {
        WriteOptions options;
        for (int format = 0; format <= 1; ++format) {
            options.format = format;
            options.reConstruct = format == 1;
            if (converter.Prepare(options)) {
                fuzzcheck::CheckWrittenSmf(converter.SMFBytes());
                (void)converter.SLGText();
            }
        }
    }
    converter.Clear();
    return 0;
}
