// Reads a song, lists its tracks, and writes it as SLG (song.slg) and as SMF format 0 (song0.mid).
#include <kadenzo/kadenzo.h>

#include <iostream>

int main(int argc, char** argv) {
    kadenzo::Song song;
    const kadenzo::Result read = song.Read(argc > 1 ? argv[1] : "song.mid");
    for (const kadenzo::Message& message : read.messages)
        std::cerr << message.Line() << "\n";
    if (!read) return 1;
    for (const kadenzo::Track& track : song.Tracks())
        std::cout << track.number + 1 << " " << track.name << " (" << track.events << " events)\n";
    kadenzo::WriteOptions slg, format0;
    slg.type = kadenzo::FileType::SLG;
    format0.format = 0;
    return song.Write("song.slg", slg) && song.Write("song0.mid", format0) ? 0 : 1;
}
