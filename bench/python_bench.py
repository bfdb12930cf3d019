#!/usr/bin/env python3
"""The Python module on the benchmark's song, beside mido reading the same file.

    python_bench.py [--size MB] [--runs N] [--song FILE] [--song-maker PATH] [--small N]
                    [--batch SONGS [--batch-size MB] [--cli PATH]]

Generates the song of kadenzo_bench (about 10 MB of SMF, 17 tracks; --song takes a file
instead) and times, the least of N runs each, wall-clock: kadenzo.read of the file,
Song.to_slg, both together, kadenzo.convert to an SLG file, the song's notes (as NumPy arrays,
and as Note objects with their seconds), reading with all notes, and mido.MidiFile reading the
same file. Prints the times, MB/s of SMF and mido's time over the module's. The targets: reading
plus all notes with their seconds at least 20 times as fast as mido's read alone, and the notes
of the song as arrays within a second.

--small N (default 300) does the same over N small generated songs (python/tests/songs.py), each
read from its file: mido.MidiFile of each, against kadenzo.read with all its notes.

--batch SONGS also converts a collection of that many songs of --batch-size MB each (SMF to SLG)
three ways: kadenzo-cli -j 1 and -j N (N processors) in one process, and the Dask example on a
local cluster of N worker processes (its start included, and without it), in MB/s of SMF and
MB/s per processor.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def least(runs, work):
    """The least wall-clock time of work() over runs, and its last result."""
    best, result = None, None
    for _ in range(runs):
        start = time.perf_counter()
        result = work()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def make_song(maker, megabytes, path):
    subprocess.run([maker, str(megabytes), path], check=True)


def notes_as_objects(song):
    """Every note with its seconds, as Python objects."""
    return sum(note.end - note.start for note in song.notes())


def single_song(args, path):
    import kadenzo

    mb = os.path.getsize(path) / 1048576
    print(f"song of {mb:.1f} MB SMF ({path}), wall-clock seconds, the least of {args.runs} runs")
    rows = []
    read, song = least(args.runs, lambda: kadenzo.read(path))
    rows.append(("kadenzo.read", read))
    slg_time, text = least(args.runs, song.to_slg)
    rows.append(("Song.to_slg", slg_time))
    both, _ = least(args.runs, lambda: kadenzo.read(path).to_slg())
    rows.append(("kadenzo.read + to_slg", both))
    out = os.path.join(args.work, "song.slg")
    convert, _ = least(args.runs, lambda: kadenzo.convert(path, out))
    rows.append(("kadenzo.convert to SLG", convert))
    try:
        import numpy  # noqa: F401  (the arrays' first use imports it: not timed)

        arrays_time, arrays = least(args.runs, lambda: kadenzo.read(path).note_arrays())
        rows.append(("read + note_arrays()", arrays_time))
        notes_count = len(arrays["start"])
    except ImportError:
        arrays_time, notes_count = None, len(song.notes())
    objects_time, _ = least(args.runs, lambda: notes_as_objects(kadenzo.read(path)))
    rows.append(("read + notes() as objects", objects_time))
    if arrays_time is not None:
        # The arrays of a song already read (its notes worked out afresh each run).
        arrays_alone = None
        for _ in range(args.runs):
            fresh = kadenzo.read(path)
            start = time.perf_counter()
            fresh.note_arrays()
            took = time.perf_counter() - start
            arrays_alone = took if arrays_alone is None else min(arrays_alone, took)
        rows.append(("Song.note_arrays() alone", arrays_alone))
    try:
        import mido
    except ImportError:
        mido = None
    reference = None
    if mido:
        reference, _ = least(args.runs, lambda: mido.MidiFile(path))
        rows.append(("mido.MidiFile (read)", reference))
    print(f"{'step':28} {'time s':>9} {'MB/s':>9} {'mido / it':>10}")
    for name, seconds in rows:
        ratio = f"{reference / seconds:10.1f}" if reference else ""
        print(f"{name:28} {seconds:9.3f} {mb / seconds:9.1f} {ratio}")
    print(f"SLG text: {len(text.encode('utf-8', 'surrogateescape')) / 1048576:.1f} MB; "
          f"{notes_count} notes")
    if reference:
        print(f"read + to_slg is {reference / both:.1f} times as fast as mido's read")
        if arrays_time is not None:
            print(f"read + all notes with seconds (arrays) is {reference / arrays_time:.1f} "
                  f"times as fast as mido's read (target: at least 20)")
        print(f"read + all notes with seconds (objects) is {reference / objects_time:.1f} "
              f"times as fast as mido's read (target: at least 20)")
    else:
        print("mido is not installed (python3-mido): no comparison")
    if arrays_time is not None:
        print(f"the song's notes as arrays: {arrays_alone:.3f} s (target: at most 1 s)")


def small_songs(args):
    """Many small songs, each read from its file, beside mido reading the same files."""
    import kadenzo

    sys.path.insert(0, os.path.join(ROOT, "python", "tests"))
    import songs

    folder = os.path.join(args.work, "small")
    os.makedirs(folder)
    paths = []
    for i, data in enumerate(songs.songs(args.small, seed=3)):
        paths.append(os.path.join(folder, f"song{i:04d}.mid"))
        with open(paths[-1], "wb") as f:
            f.write(data)
    mb = sum(os.path.getsize(p) for p in paths) / 1048576

    def with_notes(notes):
        for p in paths:
            try:
                song = kadenzo.read(p)
            except kadenzo.ReadError:
                continue
            notes(song)

    def as_arrays(song):
        arrays = song.note_arrays()
        return (arrays["end"] - arrays["start"]).sum()

    print(f"\n{len(paths)} small songs, {mb:.2f} MB of SMF in all, the least of {args.runs} runs")
    ours = {}
    try:
        import numpy  # noqa: F401

        ours["arrays"], _ = least(args.runs, lambda: with_notes(as_arrays))
        print(f"kadenzo.read + note_arrays()        {ours['arrays']:8.3f} s")
    except ImportError:
        pass
    ours["objects"], _ = least(args.runs, lambda: with_notes(notes_as_objects))
    print(f"kadenzo.read + notes() as objects   {ours['objects']:8.3f} s")
    try:
        import mido
    except ImportError:
        return

    def mido_read():
        read = 0
        for p in paths:
            try:
                mido.MidiFile(p)
                read += 1
            except (ValueError, OSError, EOFError):
                pass  # mido refuses a data byte of 128 or more
        return read

    theirs, read = least(args.runs, mido_read)
    print(f"mido.MidiFile (read), {read} songs      {theirs:8.3f} s")
    for how, seconds in ours.items():
        print(f"read + all notes with seconds ({how}) is {theirs / seconds:.1f} times as fast "
              f"as mido's read (target: at least 20)")


def batch(args):
    cores = os.cpu_count() or 1
    folder = os.path.join(args.work, "batch")
    os.makedirs(folder)
    first = os.path.join(folder, "song0000.mid")
    make_song(args.song_maker, args.batch_size, first)
    for i in range(1, args.batch):
        shutil.copy(first, os.path.join(folder, f"song{i:04d}.mid"))
    files = sorted(os.path.join(folder, n) for n in os.listdir(folder))
    mb = sum(os.path.getsize(f) for f in files) / 1048576
    print(f"\ncollection of {len(files)} songs, {mb:.1f} MB of SMF, to SLG; "
          f"wall-clock, {cores} processors")
    print(f"{'how':40} {'time s':>8} {'MB/s':>8} {'MB/s a processor':>17}")

    def row(name, seconds, processors):
        print(f"{name:40} {seconds:8.2f} {mb / seconds:8.1f} {mb / seconds / processors:17.1f}")

    for jobs in sorted({1, cores}):
        out = os.path.join(args.work, f"cli{jobs}")
        seconds, _ = least(1, lambda: subprocess.run(
            [args.cli, "-q", "-t", "slg", "-j", str(jobs), *files, "-d", out, "--force"],
            check=True))
        row(f"kadenzo-cli -j {jobs}", seconds, jobs)

    sys.path.insert(0, os.path.join(ROOT, "examples"))
    import dask_convert
    from dask.distributed import Client, LocalCluster

    out = os.path.join(args.work, "dask")
    start = time.perf_counter()
    main = dask_convert.main([folder, out, "--workers", str(cores), "--summary",
                              os.path.join(args.work, "summary.csv")])
    whole = time.perf_counter() - start
    assert main == 0
    row(f"dask_convert.py, {cores} local workers", whole, cores)
    # The same cluster already running: what a cluster costs per song once it is up.
    with LocalCluster(n_workers=cores, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        client.run(lambda: __import__("kadenzo"))
        relatives = [os.path.basename(f) for f in files]
        options = {"type": "slg", "format": None, "by_channel": False, "xf_text": False,
                   "lyrics": False, "no_comment": False, "end_time": False, "center_c": "C3"}
        import dask.bag

        start = time.perf_counter()
        dask.bag.from_sequence(relatives, partition_size=16).map_partitions(
            dask_convert.convert_partition, folder, out, options).compute()
        row(f"the same on a running cluster", time.perf_counter() - start, cores)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--size", type=float, default=10, help="MB of SMF (default 10)")
    parser.add_argument("--runs", type=int, default=3, help="runs of each step (default 3)")
    parser.add_argument("--song", help="an SMF to time instead of the generated song")
    parser.add_argument("--song-maker", default=os.path.join(ROOT, "build", "kadenzo_bench_song"),
                        help="the program that writes the generated song")
    parser.add_argument("--small", type=int, default=300,
                        help="small generated songs read beside mido (default 300; 0: none)")
    parser.add_argument("--batch", type=int, default=0, help="songs of the collection")
    parser.add_argument("--batch-size", type=float, default=0.25, help="MB of each (0.25)")
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "kadenzo-cli"))
    args = parser.parse_args()
    args.work = tempfile.mkdtemp(prefix="kadenzo-pybench-")
    try:
        path = args.song
        if not path:
            path = os.path.join(args.work, "song.mid")
            make_song(args.song_maker, args.size, path)
        single_song(args, path)
        if args.small:
            small_songs(args)
        if args.batch:
            batch(args)
    finally:
        shutil.rmtree(args.work)


if __name__ == "__main__":
    main()
