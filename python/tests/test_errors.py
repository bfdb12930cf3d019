"""Errors a program can switch on, texts in the language it chooses, and no side effects on the
process: codes the same in both languages, FileNotFoundError, IsADirectoryError and
PermissionError naming the path, set_language, buffers of any layout, paths with a NUL, no
signal handler, environment or locale changed, and Song.write refusing its own input."""

import ctypes
import errno
import locale
import os
import pathlib
import re
import signal
import struct
import shutil
import subprocess
import sys
import tempfile

import pytest

import kadenzo
import songs
from conftest import EXAMPLES

SONG = EXAMPLES / "song.mid"
NOT_MIDI = "このファイルはSMF或いはSLGではありません。"


def test_missing_file_is_file_not_found_with_its_path(tmp_path):
    missing = tmp_path / "none.mid"
    with pytest.raises(FileNotFoundError) as raised:
        kadenzo.read(missing)
    error = raised.value
    assert isinstance(error, kadenzo.ReadError) and isinstance(error, kadenzo.Error)
    assert error.filename == str(missing) and error.errno == errno.ENOENT
    assert error.code == "file_not_found" and error.messages[0].code == "file_not_found"
    assert str(missing) in str(error)
    with pytest.raises(IsADirectoryError) as folder:
        kadenzo.read(tmp_path)
    assert folder.value.filename == str(tmp_path) and folder.value.code == "is_a_directory"
    # A file that may not be read: as a user other than root (who reads every file), in a
    # process of its own when the tests run as root.
    folder = tempfile.mkdtemp()
    try:
        os.chmod(folder, 0o755)
        locked = os.path.join(folder, "locked.mid")
        with open(locked, "wb") as f:
            f.write(SONG.read_bytes())
        os.chmod(locked, 0)
        script = ("import kadenzo, sys\n"
                  "try:\n    kadenzo.read(sys.argv[1])\n"
                  "except PermissionError as e:\n    print(e.code, e.filename)\n")
        # The other user may not see this process's environment: the module goes with it.
        shutil.copy(kadenzo.__file__, folder)
        user = {"user": 65534} if os.geteuid() == 0 else {}
        done = subprocess.run([getattr(sys, "_base_executable", sys.executable), "-c", script,
                               locked], capture_output=True, text=True,
                              env={"PYTHONPATH": folder}, **user)
        assert done.stdout == f"permission_denied {locked}\n", done.stderr
    finally:
        shutil.rmtree(folder)
    # convert names the input that could not be read, and the output that could not be written.
    with pytest.raises(FileNotFoundError) as raised:
        kadenzo.convert(missing, tmp_path / "out.slg")
    assert raised.value.filename == str(missing)
    with pytest.raises(kadenzo.WriteError) as raised:
        kadenzo.convert(SONG, tmp_path / "no" / "out.slg")
    assert raised.value.filename == str(tmp_path / "no" / "out.slg")
    assert raised.value.code == "cannot_write"


def test_every_error_names_its_file(tmp_path):
    bad = tmp_path / "bad.mid"
    bad.write_bytes(b"RIFF, not a MIDI file")
    with pytest.raises(kadenzo.ReadError) as raised:
        kadenzo.read(bad)
    assert not isinstance(raised.value, OSError)
    assert raised.value.filename == str(bad) and str(raised.value).startswith(f"{bad}: ")
    assert raised.value.code == "not_midi"
    with pytest.raises(kadenzo.ReadError) as raised:
        kadenzo.read(b"RIFF", name="memory.mid")
    assert raised.value.filename == "memory.mid"
    with pytest.raises(kadenzo.ReadError) as raised:
        kadenzo.read(b"RIFF")
    assert raised.value.filename is None


def test_texts_follow_the_language_chosen(tmp_path, monkeypatch):
    assert kadenzo.get_language() == "ja"
    with pytest.raises(kadenzo.ReadError) as japanese:
        kadenzo.read(b"RIFF")
    kadenzo.set_language("en")
    assert kadenzo.get_language() == "en"
    with pytest.raises(kadenzo.ReadError) as english:
        kadenzo.read(b"RIFF")
    (ja,), (en,) = japanese.value.messages, english.value.messages
    assert (ja.code, ja.language, ja.text, ja.kind_text) == ("not_midi", "ja", NOT_MIDI, "中止")
    assert (en.code, en.language, en.kind_text) == ("not_midi", "en", "Stop")
    assert en.text == "This file is neither an SMF nor an SLG document."
    assert str(english.value) == "Stop: This file is neither an SMF nor an SLG document."
    with pytest.raises(FileNotFoundError) as missing:
        kadenzo.read(tmp_path / "none.mid")
    assert "The file does not exist." in str(missing.value)
    # A caution with values and a field's name in English, as kadenzo-cli says it.
    document = ("%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n"
                "001|1|000\t 1:C3\t200\t1|000\n@END\n")
    (caution,) = kadenzo.read(document.encode()).messages
    assert caution.code == "out_of_range" and caution.line == 7
    (tmp_path / "doc.slg").write_text(document)
    cli = subprocess.run([os.environ["KADENZO_CLI"], "--lang", "en", tmp_path / "doc.slg", "-o",
                          tmp_path / "out.mid"], capture_output=True, text=True)
    assert cli.stderr == str(caution).replace(": ", f": {tmp_path / 'doc.slg'}: ", 1) + "\n"
    codes = kadenzo.message_codes()
    assert codes["not_midi"] == "This file is neither an SMF nor an SLG document."
    # auto: the locale's, read as kadenzo-cli reads it, whenever a call starts.
    kadenzo.set_language("auto")
    for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "KADENZO_USER_LANGUAGE"):
        monkeypatch.delenv(name, raising=False)
    for lang, expected in (("en_US.UTF-8", "en"), ("ja_JP.UTF-8", "ja"), ("C", "ja"),
                           ("de_DE.UTF-8", "en")):
        monkeypatch.setenv("LANG", lang)
        with pytest.raises(kadenzo.ReadError) as raised:
            kadenzo.read(b"RIFF")
        assert raised.value.messages[0].language == expected, lang
    with pytest.raises(ValueError):
        kadenzo.set_language("fr")


def test_codes_are_listed_in_the_guide():
    guide = (pathlib.Path(__file__).parents[2] / "docs" / "python.md").read_text()
    listed = set(re.findall(r"^\| `([a-z0-9_]+)` \|", guide, re.M))
    assert listed == set(kadenzo.message_codes())


def libc():
    return ctypes.CDLL(None, use_errno=True)


def handler(number):
    """The handler the process has for a signal, as the system has it (Python's signal module
    knows only the handlers it set)."""
    action = ctypes.create_string_buffer(256)
    assert libc().sigaction(number, None, action) == 0
    return action.raw[:8]


def environment():
    getenv = libc().getenv
    getenv.restype = ctypes.c_char_p
    names = (b"LANGUAGE", b"LC_ALL", b"LC_MESSAGES", b"LANG", b"KADENZO_USER_LANGUAGE")
    return {name: getenv(name) for name in names}


def test_no_side_effects_on_the_process(tmp_path):
    body = [(i, bytes([0x90, 60, 100 if i % 2 == 0 else 0])) for i in range(300000)]
    large = tmp_path / "large.mid"
    large.write_bytes(songs.chunk(b"MThd", struct.pack(">HHH", 0, 1, 480)) +
                      songs.track(body, False))
    assert large.stat().st_size > 1 << 20
    signals = (signal.SIGBUS, signal.SIGSEGV, signal.SIGINT, signal.SIGTERM, signal.SIGPIPE)
    before = {s: handler(s) for s in signals}
    env, messages = environment(), locale.setlocale(locale.LC_ALL)
    for language in ("en", "ja", "auto"):
        kadenzo.set_language(language)
        song = kadenzo.read(large)
        song.write(tmp_path / "large.slg")
        kadenzo.convert(large, tmp_path / "large2.slg")
        with pytest.raises(kadenzo.ReadError):
            kadenzo.read(b"RIFF")
    assert {s: handler(s) for s in signals} == before
    assert environment() == env
    assert locale.setlocale(locale.LC_ALL) == messages


@pytest.mark.parametrize("layout", ["reversed", "strided", "numpy"])
def test_buffers_of_any_layout(layout):
    data = SONG.read_bytes()
    expected = kadenzo.read(data).to_smf()
    if layout == "reversed":
        source = memoryview(data[::-1])[::-1]
    elif layout == "strided":
        doubled = bytes(b for byte in data for b in (byte, 0))
        source = memoryview(doubled)[::2]
    else:
        import numpy
        source = numpy.frombuffer(bytes(b for byte in data for b in (byte, 0)),
                                  dtype=numpy.uint8)[::2]
    assert not memoryview(source).c_contiguous
    assert kadenzo.read(source).to_smf() == expected


def test_reversed_view_never_reads_past_its_memory():
    # The view's bytes end just before a page the process may not touch: reading on from its
    # first element (as the module did) faults. Run apart, so that a fault fails one test.
    script = r"""
import ctypes, mmap, sys
import kadenzo
page = mmap.PAGESIZE
memory = mmap.mmap(-1, 2 * page)
song = open(sys.argv[1], "rb").read()[:200]
start = page - len(song)
memory[start:page] = song[::-1]
libc = ctypes.CDLL(None)
address = ctypes.addressof(ctypes.c_char.from_buffer(memory))
assert libc.mprotect(ctypes.c_void_p(address + page), page, 0) == 0
view = memoryview(memory)[start:page][::-1]
try:
    kadenzo.read(view)
except kadenzo.ReadError as error:
    print("read:", error.code)
print("done")
"""
    done = subprocess.run([sys.executable, "-c", script, str(SONG)], capture_output=True,
                          text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.endswith("done\n")


@pytest.mark.parametrize("call", [
    lambda p: kadenzo.read(p),
    lambda p: kadenzo.convert(SONG, p),
    lambda p: kadenzo.convert(p, "x.slg"),
    lambda p: kadenzo.read(SONG).write(p),
])
def test_paths_with_a_nul_are_refused(call, tmp_path):
    (tmp_path / "a").write_bytes(SONG.read_bytes())
    with pytest.raises(ValueError, match="null"):
        call(f"{tmp_path}/a\0b.mid")
    with pytest.raises(ValueError):
        open(f"{tmp_path}/a\0b.mid")


def test_sources_that_are_neither_paths_nor_bytes():
    with pytest.raises(TypeError):
        kadenzo.read(42)


def test_write_refuses_the_song_it_was_read_from(tmp_path):
    original = SONG.read_bytes()
    path = tmp_path / "song.mid"
    path.write_bytes(original)
    os.link(path, tmp_path / "hard.mid")
    os.symlink(path, tmp_path / "soft.mid")
    song = kadenzo.read(path)
    assert song.path == str(path)
    for name in ("song.mid", "hard.mid", "soft.mid", "./song.mid"):
        with pytest.raises(kadenzo.WriteError) as raised:
            song.write(tmp_path / name, format=0)
        assert raised.value.code == "same_as_input"
        assert raised.value.filename == str(tmp_path / name)
    assert path.read_bytes() == original
    song.write(path, format=0, overwrite=True)
    assert path.read_bytes() == song.to_smf(format=0) != original
    # Songs read from bytes have no file to refuse.
    from_bytes = kadenzo.read(original)
    from_bytes.write(path)
    assert path.read_bytes() == from_bytes.to_smf()
