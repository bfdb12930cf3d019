// Writes the benchmark's generated song to a file, for benchmarks outside this program's
// language (bench/python_bench.py):
//   kadenzo_bench_song MEGABYTES OUTPUT.mid
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "SongMaker.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kadenzo_bench_song MEGABYTES OUTPUT.mid\n");
        return 2;
    }
    const std::string smf = bench::MakeSong(bench::EventsPerTrack(std::atof(argv[1])), 16, false);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(smf.data(), static_cast<std::streamsize>(smf.size()));
    out.close();
    return out ? 0 : 1;
}
