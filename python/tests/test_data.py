"""Songs as data: events with mido's types and fields (checked against mido on the bundled and
generated songs), seconds through the tempo map, notes paired as the SLG text pairs them, the
notes as NumPy arrays, and tracks and events as sequences made once."""

import io
import random
import struct
import time

import mido
import numpy
import pytest

import kadenzo
import songs
from conftest import EXAMPLES


def corpus():
    """The bundled songs and generated ones that mido reads too (mido refuses a data byte of 128
    or more, which Kadenzo reads as 127 with a caution)."""
    found = [(p.name, p.read_bytes()) for p in sorted(EXAMPLES.glob("*.mid"))]
    for i, data in enumerate(songs.songs(60, seed=11)):
        try:
            mido.MidiFile(file=io.BytesIO(data))
        except (ValueError, OSError, EOFError):
            continue
        found.append((f"generated{i}", data))
    return found


CORPUS = corpus()


def mido_fields(message):
    """A mido message as the module names it: type and fields, texts as their bytes."""
    fields = message.dict()
    fields.pop("time")
    for name in ("text", "name"):
        if name in fields:
            fields[name] = fields[name].encode("latin-1")
    if "data" in fields:
        fields["data"] = bytes(fields["data"])
    return fields


def kadenzo_fields(event):
    fields = event.dict()
    for name in ("tick", "seconds", "track"):
        fields.pop(name)
    for name in ("text", "name"):
        if name in fields:
            fields[name] = fields[name].encode("utf-8", "surrogateescape")
    return fields


@pytest.mark.parametrize("name,data", CORPUS, ids=[c[0] for c in CORPUS])
def test_events_are_midos_messages(name, data):
    song = kadenzo.read(data, name=name)
    midi = mido.MidiFile(file=io.BytesIO(data))
    assert song.format == midi.type and song.time_base == midi.ticks_per_beat
    assert len(song.tracks) == len(midi.tracks)
    for track, messages in zip(song.tracks, midi.tracks):
        events = track.events
        assert len(events) == len(messages) == track.event_count
        tick = 0
        for event, message in zip(events, messages):
            tick += message.time
            assert event.tick == tick
            assert event.track == track.number
            if message.type == "smpte_offset":
                assert event.type == "smpte_offset"
                continue
            assert kadenzo_fields(event) == mido_fields(message), (name, event, message)
            # The fields the type has not are None.
            for field in ("note", "velocity", "control", "value", "program", "pitch", "tempo"):
                if not hasattr(message, field):
                    assert getattr(event, field) is None


@pytest.mark.parametrize("name,data", CORPUS, ids=[c[0] for c in CORPUS])
def test_seconds_are_midos(name, data):
    song = kadenzo.read(data)
    midi = mido.MidiFile(file=io.BytesIO(data))
    # mido's playback: each message's time in seconds, by absolute tick.
    seconds, tick, now = {}, 0, 0.0
    for message in mido.merge_tracks(midi.tracks):
        tick += message.time
    tempo, tick = 500000, 0
    for message in mido.merge_tracks(midi.tracks):
        if message.time:
            now += mido.tick2second(message.time, midi.ticks_per_beat, tempo)
            tick += message.time
        seconds[tick] = now
        if message.type == "set_tempo":
            tempo = message.tempo
    for track in song.tracks:
        for event in track.events:
            assert event.seconds == pytest.approx(seconds[event.tick], rel=1e-9, abs=1e-9)
    assert song.end_seconds == pytest.approx(midi.length, rel=1e-9, abs=1e-9)
    assert song.end_tick == max(seconds)
    changes = [(m.tempo, t) for t, m in absolute(midi) if m.type == "set_tempo"]
    assert [(c.tempo, c.tick) for c in song.tempo_changes()] == changes
    for change in song.tempo_changes():
        assert change.seconds == pytest.approx(seconds[change.tick], rel=1e-9, abs=1e-9)
        assert change.bpm == pytest.approx(mido.tempo2bpm(change.tempo))
    assert song.seconds(song.end_tick) == song.end_seconds
    ticks = numpy.array([0, song.end_tick // 2, song.end_tick])
    assert list(song.seconds(ticks)) == [song.seconds(int(t)) for t in ticks]


def absolute(midi):
    """(tick, message) of every message of the merged tracks."""
    tick = 0
    for message in mido.merge_tracks(midi.tracks):
        tick += message.time
        yield tick, message


def paired(midi):
    """Notes paired as the SLG text pairs them, from mido's messages: a note-off (or note-on of
    velocity 0) ends the oldest open note of its channel and pitch; a note never ended is held to
    its track's end."""
    notes = []
    for number, track in enumerate(midi.tracks):
        tick, open_notes, program, order = 0, {}, {}, []
        for message in track:
            tick += message.time
            if message.type == "program_change":
                program[message.channel] = message.program
            elif message.type == "note_on" and message.velocity > 0:
                note = {"track": number, "channel": message.channel, "pitch": message.note,
                        "velocity": message.velocity, "program": program.get(message.channel, -1),
                        "start_tick": tick, "end_tick": None}
                open_notes.setdefault((message.channel, message.note), []).append(note)
                order.append(note)
            elif message.type in ("note_on", "note_off"):
                waiting = open_notes.get((message.channel, message.note))
                if waiting:
                    waiting.pop(0)["end_tick"] = tick
        for note in order:
            note["held"] = note["end_tick"] is None
            if note["held"]:
                note["end_tick"] = tick
        notes.extend(order)
    # Song order: by start, then by track, then as they stand.
    return sorted(notes, key=lambda n: (n["start_tick"], n["track"]))


@pytest.mark.parametrize("name,data", CORPUS, ids=[c[0] for c in CORPUS])
def test_notes_are_paired_as_the_slg_text_pairs_them(name, data):
    song = kadenzo.read(data)
    notes = song.notes()
    fields = ("track", "channel", "pitch", "velocity", "program", "start_tick", "end_tick",
              "held")
    expected = paired(mido.MidiFile(file=io.BytesIO(data)))
    assert [{f: getattr(n, f) for f in fields} for n in notes] == expected
    for note in notes:
        assert note.start == song.seconds(note.start_tick)
        assert note.end == song.seconds(note.end_tick)
        assert note.duration == note.end - note.start
    # The SLG document gives each note the same length: read back, the same notes (a held note
    # ends with its track, whose end the document states with end_time).
    again = kadenzo.read(song.to_slg(end_time=True).encode("utf-8", "surrogateescape"))
    assert [(n.start_tick, n.end_tick, n.pitch, n.held) for n in again.notes()] == [
        (n.start_tick, n.end_tick, n.pitch, n.held) for n in notes]


def test_note_arrays_are_the_notes():
    song = kadenzo.read(EXAMPLES / "xf-song.mid")
    notes = song.notes()
    arrays = song.note_arrays()
    assert set(arrays) == {"track", "channel", "pitch", "velocity", "program", "start_tick",
                           "end_tick", "start", "end", "held"}
    for name, column in arrays.items():
        assert isinstance(column, numpy.ndarray) and len(column) == len(notes)
        assert column.tolist() == [getattr(n, name) for n in notes], name
    assert arrays["start"].dtype == numpy.float64 and arrays["start_tick"].dtype == numpy.int64
    assert arrays["pitch"].dtype == numpy.int16 and arrays["held"].dtype == numpy.bool_
    # The arrays outlive the song and each other.
    del song, notes
    start = arrays.pop("start")
    arrays.clear()
    assert start.sum() > 0
    empty = kadenzo.read(songs.chunk(b"MThd", struct.pack(">HHH", 0, 1, 480)) +
                         songs.track([], False))
    assert all(len(a) == 0 for a in empty.note_arrays().values())


def long_track(events):
    """An SMF of one track of about that many events."""
    body = [(i * 10, bytes([0x90, 60 + i % 12, 100 if i % 2 == 0 else 0]))
            for i in range(events - 1)]
    return songs.chunk(b"MThd", struct.pack(">HHH", 0, 1, 480)) + songs.track(body, True)


def test_events_are_a_sequence_made_once():
    song = kadenzo.read(long_track(165000))
    track = song.tracks[0]
    events = track.events
    assert len(events) == 165000 == len(track)
    rng = random.Random(5)
    start = time.perf_counter()
    for _ in range(50):
        event = song.tracks[0].events[rng.randrange(len(events))]
        assert event.slg or event.velocity == 0
    took = time.perf_counter() - start
    assert took < 0.5, f"50 indexed reads took {took:.2f} s"
    # Indexing, negative indexes, slices, iteration, reversed, membership.
    assert events[-1].type == "end_of_track" and events[-1] == events[len(events) - 1]
    assert [e.tick for e in events[10:20:3]] == [100, 130, 160, 190]
    assert events[5:2] == []
    assert [e.tick for e in events][:3] == [0, 10, 20]
    assert next(reversed(events)) == events[-1]
    assert events[3] in events and events.index(events[3]) == 3
    with pytest.raises(IndexError):
        events[len(events)]
    from collections.abc import Sequence
    assert isinstance(events, Sequence) and isinstance(song.tracks, Sequence)
    assert isinstance(song.notes(), Sequence)


def test_tracks_are_a_sequence():
    song = kadenzo.read(EXAMPLES / "xf-karaoke.mid")
    tracks = song.tracks
    assert [t.number for t in tracks] == list(range(len(tracks)))
    assert [t.number for t in tracks[1:]] == [1, 2] and tracks[-1].number == 2
    assert tracks[0].events[0] == song.tracks[0].events[0]
    with pytest.raises(IndexError):
        tracks[3]


def test_event_fields_of_every_kind():
    data = (songs.chunk(b"MThd", struct.pack(">HHH", 0, 1, 96)) + songs.track([
        (0, songs.meta(0x00, b"\x00\x07")), (0, songs.meta(0x20, b"\x05")),
        (0, songs.meta(0x21, b"\x02")), (0, songs.meta(0x59, b"\xfd\x01")),
        (0, songs.meta(0x58, b"\x06\x03\x18\x08")), (0, songs.meta(0x51, b"\x07\xa1\x20")),
        (0, songs.meta(0x03, "\u30d4\u30a2\u30ce".encode("shift_jis"))),
        (0, songs.meta(0x7f, b"\x43\x7b\x00")), (0, songs.meta(0x60, b"\x01\x02")),
        (0, bytes([0xF0, 3, 0x7E, 0x7F, 0xF7])), (1, bytes([0xE3, 0x00, 0x40])),
        (1, bytes([0xA3, 60, 33])), (1, bytes([0xD3, 44])), (1, bytes([0xB3, 7, 99])),
    ], False))
    events = kadenzo.read(data).tracks[0].events
    by_type = {e.type: e for e in events}
    assert by_type["sequence_number"].number == 7
    assert by_type["channel_prefix"].channel == 5
    assert by_type["midi_port"].port == 2
    assert by_type["key_signature"].key == "Cm"
    ts = by_type["time_signature"]
    assert (ts.numerator, ts.denominator, ts.clocks_per_click,
            ts.notated_32nd_notes_per_beat) == (6, 8, 24, 8)
    assert by_type["set_tempo"].tempo == 500000
    name = by_type["track_name"]
    assert name.name == name.text and name.text.encode("utf-8", "surrogateescape") == \
        "\u30d4\u30a2\u30ce".encode("shift_jis")
    assert by_type["sequencer_specific"].data == b"\x43\x7b\x00"
    assert by_type["unknown_meta"].type_byte == 0x60 and by_type["unknown_meta"].data == b"\x01\x02"
    assert by_type["sysex"].data == b"\x7e\x7f" and by_type["sysex"].bytes == b"\xf0\x03\x7e\x7f\xf7"
    assert (by_type["pitchwheel"].channel, by_type["pitchwheel"].pitch) == (3, 0)
    assert (by_type["polytouch"].note, by_type["polytouch"].value) == (60, 33)
    assert by_type["aftertouch"].value == 44 and by_type["aftertouch"].kind == "channel_pressure"
    cc = by_type["control_change"]
    assert (cc.control, cc.value, cc.channel, cc.tick) == (7, 99, 3, 1)
    assert cc.dict() == {"type": "control_change", "channel": 3, "control": 7, "value": 99,
                         "tick": 1, "seconds": cc.seconds, "track": 0}
    assert cc.time == "001|1|001" and cc.slg.startswith("001|1|001\t 4:")
    assert by_type["end_of_track"].is_meta and not cc.is_meta
    assert "control_change" in repr(cc) and "value=99" in repr(cc)
