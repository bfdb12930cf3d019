"""Reads a song, lists its tracks, and writes it as SLG (song.slg) and SMF format 0 (song0.mid)."""
import sys

import kadenzo

song = kadenzo.read(sys.argv[1] if len(sys.argv) > 1 else "song.mid")
for track in song.tracks:
    print(track.number + 1, track.name, f"({track.event_count} events)")
song.write("song.slg")
song.write("song0.mid", format=0)
