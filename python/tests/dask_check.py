#!/usr/bin/env python3
"""The Dask example on a local cluster of two worker processes, over the bundled songs and a few
hundred generated ones, SMF to SLG and the SLG back to SMF; every output is compared with
kadenzo-cli's for the same file, byte for byte, and the summary with what kadenzo-cli says.
Needs KADENZO_CLI and KADENZO_EXAMPLES (CTest sets them) and the module on PYTHONPATH."""

import csv
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import songs  # noqa: E402

CLI = os.environ["KADENZO_CLI"]
EXAMPLES = os.environ["KADENZO_EXAMPLES"]
SCRIPT = os.path.join(EXAMPLES, "dask_convert.py")


def run_dask(source, dest, to):
    """Runs the example; returns its summary rows by input."""
    done = subprocess.run([sys.executable, SCRIPT, source, dest, "--to", to, "--workers", "2",
                           "--partition-size", "8"], capture_output=True, text=True)
    print(done.stdout, end="")
    with open(os.path.join(dest, "summary.csv"), newline="", encoding="utf-8") as f:
        rows = {row["input"]: row for row in csv.DictReader(f)}
    stopped = sum(row["result"] == "stopped" for row in rows.values())
    assert done.returncode == (1 if stopped else 0), done.stderr
    return rows


def compare(source, dest, rows, to):
    """Each input converted by kadenzo-cli beside the example's output; returns the count."""
    expected_dir = tempfile.mkdtemp()
    checked = 0
    for relative, row in rows.items():
        expected = os.path.join(expected_dir, "out")
        # Its messages in Japanese, as the module's are.
        cli = subprocess.run([CLI, "--lang", "ja", "-t", to, os.path.join(source, relative), "-o",
                              expected], capture_output=True)
        stderr = cli.stderr.decode("utf-8", "surrogateescape")
        if row["result"] == "stopped":
            assert cli.returncode != 0, f"{relative}: kadenzo-cli converted what Dask stopped"
            continue
        assert cli.returncode == 0, f"{relative}: {stderr}"
        with open(expected, "rb") as a, open(os.path.join(dest, row["output"]), "rb") as b:
            assert a.read() == b.read(), f"{relative}: not kadenzo-cli's output"
        assert int(row["cautions"]) == stderr.count("警告: "), f"{relative}: {stderr}"
        checked += 1
    shutil.rmtree(expected_dir)
    return checked


def main():
    work = tempfile.mkdtemp()
    try:
        source = os.path.join(work, "songs")
        os.makedirs(os.path.join(source, "bundled"))
        for name in os.listdir(EXAMPLES):
            if name.endswith(".mid"):
                shutil.copy(os.path.join(EXAMPLES, name), os.path.join(source, "bundled"))
        for i, data in enumerate(songs.songs(300)):
            folder = os.path.join(source, "generated", f"{i // 50:02d}")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, f"song{i:03d}.mid"), "wb") as f:
                f.write(data)
        with open(os.path.join(source, "not-a-song.mid"), "wb") as f:
            f.write(b"RIFF, not a MIDI file\n")

        slg = os.path.join(work, "slg")
        rows = run_dask(source, slg, "slg")
        assert len(rows) == 304, len(rows)
        assert rows["not-a-song.mid"]["result"] == "stopped"
        assert any(int(row["cautions"]) > 0 for row in rows.values())
        checked = compare(source, slg, rows, "slg")

        back = os.path.join(work, "back")
        rows = run_dask(slg, back, "smf")
        assert len(rows) == 303, len(rows)
        checked += compare(slg, back, rows, "smf")
        print(f"{checked} outputs of the Dask cluster are kadenzo-cli's, byte for byte")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
