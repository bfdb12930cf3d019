"""The Dask example as a tool: it says in one line what is missing before it starts a cluster,
refuses a source that is not there and a destination that holds files (unless --force), and its
summary names the files it stopped."""

import os
import subprocess
import sys
import time

import pytest

from conftest import EXAMPLES

SCRIPT = str(EXAMPLES / "dask_convert.py")


def run(*args, without=None, **kwargs):
    """Runs the tool; without: a module it then cannot import."""
    if without:
        code = (f"import runpy, sys; sys.modules[{without!r}] = None; "
                f"sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')")
        command = [sys.executable, "-c", code, SCRIPT, *map(str, args)]
    else:
        command = [sys.executable, SCRIPT, *map(str, args)]
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


@pytest.mark.parametrize("module", ["kadenzo", "dask"])
def test_a_missing_module_is_said_before_a_cluster_starts(module, tmp_path):
    start = time.perf_counter()
    done = run(EXAMPLES, tmp_path / "out", without=module)
    assert time.perf_counter() - start < 5
    assert done.returncode == 2
    (line,) = done.stderr.splitlines()
    assert f"{'kadenzo' if module == 'kadenzo' else 'Dask'} is missing" in line
    assert "install" in line
    assert not (tmp_path / "out").exists()


def test_a_source_that_is_not_there(tmp_path):
    done = run(tmp_path / "none", tmp_path / "out")
    assert done.returncode == 2 and "none: no such folder" in done.stderr
    assert not (tmp_path / "out").exists()
    (tmp_path / "file.mid").write_bytes(b"")
    assert run(tmp_path / "file.mid", tmp_path / "out").returncode == 2


def test_a_destination_that_holds_files(tmp_path):
    source = tmp_path / "songs"
    source.mkdir()
    (source / "song.mid").write_bytes((EXAMPLES / "song.mid").read_bytes())
    (source / "not-a-song.mid").write_bytes(b"RIFF, not a MIDI file")
    dest = tmp_path / "out"
    dest.mkdir()
    (dest / "kept.txt").write_text("mine")
    done = run(source, dest, "--workers", "1")
    assert done.returncode == 2 and "holds files" in done.stderr and "--force" in done.stderr
    assert sorted(os.listdir(dest)) == ["kept.txt"]
    # With --force it converts, and its summary names the file it stopped.
    done = run(source, dest, "--workers", "1", "--force", "--lang", "en")
    assert done.returncode == 1, done.stderr
    lines = done.stdout.splitlines()
    assert "1 converted, 1 stopped, 0 with cautions" in lines
    assert ("stopped: not-a-song.mid: Stop: This file is neither an SMF nor an SLG document."
            in lines)
    assert (dest / "song.SLG").exists() and (dest / "kept.txt").read_text() == "mine"
