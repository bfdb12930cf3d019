"""Pickling, for multiprocessing and Dask: songs (as their SMF bytes and read options), events,
notes, tempo changes, messages and errors come back equal; a Dask bag over files maps
kadenzo.read on a local cluster, and an error raised in a worker names its file."""

import os
import pickle
import shutil
import struct

import pytest

import kadenzo
import songs
from conftest import EXAMPLES


def roundtrip(value):
    return pickle.loads(pickle.dumps(value, protocol=pickle.HIGHEST_PROTOCOL))


@pytest.mark.parametrize("name", ["song.mid", "xf-song.mid", "xf-karaoke.mid"])
def test_songs_pickle_to_equal_songs(name):
    song = kadenzo.read(EXAMPLES / name)
    again = roundtrip(song)
    assert again == song and again is not song
    assert (again.name, again.type, again.format, again.path) == (
        song.name, song.type, song.format, song.path)
    assert again.to_slg(xf_text=True, lyrics=True) == song.to_slg(xf_text=True, lyrics=True)
    assert [n.end for n in again.notes()] == [n.end for n in song.notes()]
    assert again.tracks[1].events[:] == song.tracks[1].events[:]


def test_a_song_read_from_slg_with_cautions_pickles_as_it_was():
    document = ("%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n"
                "001|1|000\t 1:C3\t200\t1|000\n@END\n")
    song = kadenzo.read(document.encode(), name="doc.slg", center_c="C4")
    assert song.type == "slg" and [m.code for m in song.messages] == ["out_of_range"]
    again = roundtrip(song)
    assert again == song and again.type == "slg" and again.messages == song.messages
    assert again.to_slg() == song.to_slg()
    assert again.notes()[0].pitch == song.notes()[0].pitch == 48


def test_values_pickle_to_equal_values():
    song = kadenzo.read(EXAMPLES / "xf-karaoke.mid")
    events = list(song.tracks[1].events) + list(song.xfkm.events)
    assert roundtrip(events) == events
    assert [e.slg for e in roundtrip(events)] == [e.slg for e in events]
    notes = list(song.notes())
    assert roundtrip(notes) == notes
    assert roundtrip(song.tempo_changes()) == song.tempo_changes()
    damaged = (songs.chunk(b"MThd", struct.pack(">HHH", 1, 1, 480)) +
               songs.track([(0, bytes([0xB0, 7, 0xC8]))], False))
    messages = kadenzo.read(damaged).messages
    assert roundtrip(messages) == messages and messages[0].code == "data_byte_over_127"
    assert roundtrip(messages)[0].where == "track 1, tick 0, byte 25"


def test_errors_pickle_to_equal_errors(tmp_path):
    raised = []
    for source in (b"RIFF", tmp_path / "none.mid", tmp_path):
        with pytest.raises(kadenzo.ReadError) as error:
            kadenzo.read(source)
        raised.append(error.value)
    with pytest.raises(kadenzo.WriteError) as error:
        kadenzo.read(EXAMPLES / "song.mid").write(tmp_path / "no" / "x.mid")
    raised.append(error.value)
    for error in raised:
        again = roundtrip(error)
        assert type(again) is type(error) and str(again) == str(error)
        assert again.args == error.args and again.messages == error.messages
        assert again.code == error.code and again.filename == error.filename
    assert isinstance(roundtrip(raised[1]), FileNotFoundError)


def test_dask_bag_reads_files_on_a_local_cluster(tmp_path):
    bag = pytest.importorskip("dask.bag")
    distributed = pytest.importorskip("dask.distributed")
    paths = []
    for name in ("song.mid", "xf-song.mid", "xf-karaoke.mid"):
        shutil.copy(EXAMPLES / name, tmp_path / name)
        paths.append(str(tmp_path / name))
    bad = tmp_path / "not-a-song.mid"
    bad.write_bytes(b"RIFF, not a MIDI file")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        read = bag.from_sequence(paths, npartitions=2).map(kadenzo.read).compute()
        assert read == [kadenzo.read(p) for p in paths]
        assert [s.end_seconds for s in read] == [kadenzo.read(p).end_seconds for p in paths]
        # One bad file: the error comes back from the worker naming it.
        with pytest.raises(kadenzo.ReadError) as raised:
            bag.from_sequence(paths + [str(bad)], npartitions=2).map(kadenzo.read).compute()
        assert raised.value.filename == str(bad) and raised.value.code == "not_midi"
        assert str(bad) in str(raised.value)
        # Notes as arrays from every song, gathered on the client.
        counts = bag.from_sequence(paths).map(
            lambda p: len(kadenzo.read(p).note_arrays()["pitch"])).compute()
        assert counts == [len(kadenzo.read(p).notes()) for p in paths]
