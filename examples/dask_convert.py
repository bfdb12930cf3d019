#!/usr/bin/env python3
"""Converts a folder tree of MIDI songs to SLG (or SLG documents back to SMF) on a Dask cluster.

    dask_convert.py SOURCE DEST [--to slg|smf] [conversion options] [--force] [--lang en|ja|auto]
                    [--scheduler ADDRESS | --workers N] [--summary FILE.csv]

Every file under SOURCE named *.mid, *.midi or *.kar (with --to smf: *.slg) is converted with
the Python module kadenzo into the same place under DEST, named as kadenzo-cli -d names its
outputs (song.mid gives song.SLG, song.slg gives song.MID); each output is the one kadenzo-cli
writes for it with the same options. The files go to the workers as a Dask bag, in partitions
of a few files each, with Dask's progress bar. A summary, one row per file (converted or
stopped, its stop, caution and note counts, and its first stop or caution), is written to the
CSV file (DEST/summary.csv by default), and a line like kadenzo-cli's in English follows:
"300 converted, 2 stopped, 5 with cautions", then one line for each file stopped, with its stop
message. The messages are in the language of --lang (default auto: the locale's). The exit
status is 0 when every file was converted, 1 when a file was stopped, 2 when nothing could be
started: the module kadenzo or Dask is missing (a one-line message says how to install it),
SOURCE is not a folder, or DEST holds files already (--force converts into it all the same,
replacing the outputs of an earlier run).

--scheduler ADDRESS uses a running Dask cluster (tcp://host:8786): the module kadenzo must be
installed on its workers (checked before any file is sent), and SOURCE and DEST must be the same
paths there (a shared file system). Without it a local cluster of --workers processes (default: one per processor) runs
on this machine.
"""

import argparse
import csv
import os
import sys

# How to get what the tool needs, said in one line when it is missing.
INSTALL = {
    "kadenzo": "the Python module kadenzo is missing: install it (pip install . in Kadenzo's "
               "source folder, or the Debian package kadenzo), or run from a build with "
               "PYTHONPATH=build/python",
    "dask": "Dask is missing: install it (apt install python3-dask python3-distributed, or "
            "pip install 'dask[bag]' distributed)",
}

SUFFIXES = {"slg": (".mid", ".midi", ".kar"), "smf": (".slg",)}


def find_songs(source, dest, to):
    """The files to convert under source, as paths relative to it, in a stable order."""
    songs = []
    dest = os.path.realpath(dest)
    for folder, subfolders, files in os.walk(source):
        subfolders.sort()
        # Outputs of an earlier run inside the source tree are not inputs.
        subfolders[:] = [d for d in subfolders
                         if os.path.realpath(os.path.join(folder, d)) != dest]
        for name in sorted(files):
            if name.lower().endswith(SUFFIXES[to]):
                songs.append(os.path.relpath(os.path.join(folder, name), source))
    return songs


def output_name(relative, to):
    """kadenzo-cli's name in a -d folder: the extension replaced (added when there is none)."""
    folder, name = os.path.split(relative)
    extension = "SLG" if to == "slg" else "MID"
    dot = name.rfind(".")
    name = name + "." + extension if dot <= 0 else name[: dot + 1] + extension
    return os.path.join(folder, name)


def convert_partition(relatives, source, dest, options, language="auto"):
    """Converts some files on a worker; one summary row each."""
    import kadenzo  # on the worker

    kadenzo.set_language(language)
    rows = []
    for relative in relatives:
        target = output_name(relative, options["type"])
        os.makedirs(os.path.join(dest, os.path.dirname(target)), exist_ok=True)
        try:
            messages = kadenzo.convert(os.path.join(source, relative),
                                       os.path.join(dest, target), **options)
            result = "converted"
        except kadenzo.Error as error:
            messages = error.messages
            result = "stopped"
        count = {kind: sum(m.kind == kind for m in messages)
                 for kind in ("stop", "caution", "note")}
        first = next((m for m in messages if m.kind == "stop"),
                     next((m for m in messages if m.kind == "caution"), None))
        rows.append({"input": relative, "output": target if result == "converted" else "",
                     "result": result, "stops": count["stop"], "cautions": count["caution"],
                     "notes": count["note"], "message": str(first) if first else ""})
    return rows


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Convert a folder tree of MIDI songs with Kadenzo on a Dask cluster.")
    parser.add_argument("source", help="folder of the songs")
    parser.add_argument("dest", help="folder of the outputs (made when missing)")
    parser.add_argument("--to", choices=("slg", "smf"), default="slg",
                        help="output type (default slg; smf converts *.slg documents)")
    parser.add_argument("--format", type=int, choices=(0, 1), help="SMF format to write")
    parser.add_argument("--by-channel", action="store_true", help="rebuild tracks by channel")
    parser.add_argument("--xf-text", action="store_true", help="XF style messages to text")
    parser.add_argument("--lyrics", action="store_true", help="XF karaoke lyrics to lyric events")
    parser.add_argument("--no-comment", action="store_true", help="SLG: no comments")
    parser.add_argument("--end-time", action="store_true", help="SLG: time on the end line")
    parser.add_argument("--center-c", choices=("C3", "C4"), default="C3",
                        help="SLG: the name of middle C")
    cluster = parser.add_mutually_exclusive_group()
    cluster.add_argument("--scheduler", metavar="ADDRESS",
                         help="address of a running Dask scheduler (tcp://host:8786)")
    cluster.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                         help="worker processes of the local cluster (default: one per processor)")
    parser.add_argument("--partition-size", type=int, default=16,
                        help="files per task (default 16)")
    parser.add_argument("--summary", help="the summary CSV file (default DEST/summary.csv)")
    parser.add_argument("--force", action="store_true",
                        help="convert into a DEST that holds files already")
    parser.add_argument("--lang", choices=("en", "ja", "auto"), default="auto",
                        help="the language of the messages (default: the locale's)")
    return parser.parse_args(argv)


def fail(text):
    print(f"dask_convert.py: {text}", file=sys.stderr)
    return 2


def check_workers(client):
    """The module on every worker of a running cluster; the one-line message when it is not."""
    def has_kadenzo():
        import importlib.util
        return importlib.util.find_spec("kadenzo") is not None

    missing = [worker for worker, found in client.run(has_kadenzo).items() if not found]
    if missing:
        return f"{INSTALL['kadenzo']} (on the workers {', '.join(sorted(missing))})"
    return None


def main(argv):
    args = parse_arguments(argv)
    # What the run needs, before a cluster is started.
    for module in ("kadenzo", "dask"):
        try:
            __import__(module)
        except ImportError:
            return fail(INSTALL[module])
    try:
        import dask.bag
        from dask.distributed import Client, LocalCluster, progress
    except ImportError:
        return fail(INSTALL["dask"])
    source, dest = os.path.abspath(args.source), os.path.abspath(args.dest)
    if not os.path.isdir(source):
        return fail(f"{args.source}: no such folder" if not os.path.exists(source)
                    else f"{args.source}: not a folder")
    if os.path.exists(dest) and not os.path.isdir(dest):
        return fail(f"{args.dest}: not a folder")
    if os.path.isdir(dest) and os.listdir(dest) and not args.force:
        return fail(f"{args.dest}: the folder holds files already; choose another, or add "
                    f"--force to convert into it (replacing what an earlier run wrote)")
    os.makedirs(dest, exist_ok=True)
    songs = find_songs(source, dest, args.to)
    options = {"type": args.to, "format": args.format, "by_channel": args.by_channel,
               "xf_text": args.xf_text, "lyrics": args.lyrics, "no_comment": args.no_comment,
               "end_time": args.end_time, "center_c": args.center_c}
    # Two inputs that would give one output (song.mid and song.kar): the first is converted,
    # the later one stopped, as kadenzo-cli does in a batch.
    first, rows = {}, []
    for relative in songs:
        target = output_name(relative, args.to)
        if target in first:
            rows.append({"input": relative, "output": "", "result": "stopped", "stops": 1,
                         "cautions": 0, "notes": 0,
                         "message": f"{target} is the output of {first[target]} already"})
        else:
            first[target] = relative
    songs = list(first.values())
    if songs:
        if args.scheduler:
            cluster, client = None, Client(args.scheduler)
        else:
            cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                   processes=True, dashboard_address=None)
            client = Client(cluster)
        try:
            missing = check_workers(client)
            if missing:
                return fail(missing)
            bag = dask.bag.from_sequence(songs, partition_size=max(1, args.partition_size))
            bag = bag.map_partitions(convert_partition, source, dest, options,
                                     args.lang).persist()
            progress(bag)
            print(file=sys.stderr)
            rows = bag.compute() + rows
        finally:
            client.close()
            if cluster:
                cluster.close()

    summary = args.summary or os.path.join(dest, "summary.csv")
    with open(summary, "w", newline="", encoding="utf-8", errors="surrogateescape") as f:
        writer = csv.DictWriter(f, fieldnames=["input", "output", "result", "stops", "cautions",
                                               "notes", "message"])
        writer.writeheader()
        writer.writerows(rows)
    converted = sum(row["result"] == "converted" for row in rows)
    cautioned = sum(row["result"] == "converted" and row["cautions"] > 0 for row in rows)
    print(f"{converted} converted, {len(rows) - converted} stopped, {cautioned} with cautions")
    for row in rows:
        if row["result"] == "stopped":
            # Names and texts as the file system and the song have them, shown as they can be.
            line = f"stopped: {row['input']}: {row['message']}"
            print(line.encode("utf-8", "surrogateescape").decode("utf-8", "replace"))
    return 0 if converted == len(rows) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
