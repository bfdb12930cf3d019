"""The Python module: reading from paths and bytes, the song's facts and events, every output
equal to kadenzo-cli's, errors with their messages, the GIL let go while a song is read, and the
type stubs naming what the module has."""

import ast
import inspect
import os
import pathlib
import pydoc
import re
import struct
import subprocess
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import kadenzo
import songs

CLI = os.environ["KADENZO_CLI"]
EXAMPLES = pathlib.Path(os.environ["KADENZO_EXAMPLES"])
SONG = EXAMPLES / "song.mid"
XF_KARAOKE = EXAMPLES / "xf-karaoke.mid"


def cli(args, tmp_path, name="out"):
    """kadenzo-cli's output for args, and its message lines (in Japanese, as the module's)."""
    out = tmp_path / name
    done = subprocess.run([CLI, "--lang", "ja", *map(str, args), "-o", str(out)],
                          capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    return out.read_bytes(), done.stderr.decode("utf-8", "surrogateescape")


# The module's options beside kadenzo-cli's.
CASES = [
    ({}, []),
    ({"format": 0}, ["-f", "0"]),
    ({"format": 1}, ["-f", "1"]),
    ({"by_channel": True}, ["--by-channel"]),
    ({"xf_text": True, "lyrics": True}, ["--xf-text", "--lyrics"]),
    ({"format": 0, "xf_text": True, "lyrics": True}, ["-f", "0", "--xf-text", "--lyrics"]),
]
SLG_SETTINGS = [
    ({}, []),
    ({"no_comment": True, "end_time": True}, ["--no-comment", "--end-time"]),
    ({"center_c": "C4"}, ["--center-c", "C4"]),
]


@pytest.mark.parametrize("path", sorted(EXAMPLES.glob("*.mid")), ids=lambda p: p.name)
@pytest.mark.parametrize("options,args", CASES)
def test_outputs_are_the_command_lines(path, options, args, tmp_path):
    song = kadenzo.read(path)
    expected_smf, _ = cli(["-t", "smf", *args, path], tmp_path, "a.mid")
    assert song.to_smf(**options) == expected_smf
    for settings, settings_args in SLG_SETTINGS:
        expected_slg, _ = cli(["-t", "slg", *args, *settings_args, path], tmp_path, "a.slg")
        text = song.to_slg(**options, **settings)
        assert text.encode("utf-8", "surrogateescape") == expected_slg
    kadenzo.convert(path, tmp_path / "b.slg", **options)
    assert (tmp_path / "b.slg").read_bytes() == cli(["-t", "slg", *args, path], tmp_path)[0]
    song.write(tmp_path / "c.mid", **options)
    assert (tmp_path / "c.mid").read_bytes() == expected_smf


def test_reads_paths_bytes_and_slg_text(tmp_path):
    from_path = kadenzo.read(str(XF_KARAOKE))
    from_bytes = kadenzo.read(XF_KARAOKE.read_bytes(), name="k.mid")
    assert from_bytes.name == "k.mid" and from_path.name == "xf-karaoke.mid"
    assert from_bytes.to_slg() == from_path.to_slg()
    # The SLG document read back gives itself again.
    again = kadenzo.read(from_path.to_slg().encode("utf-8", "surrogateescape"))
    assert again.type == "slg" and from_path.type == "smf"
    assert again.to_slg() == from_path.to_slg() and not again.messages
    assert kadenzo.read(memoryview(bytearray(SONG.read_bytes()))).to_smf() == kadenzo.read(SONG).to_smf()
    # A file name that is not UTF-8, as the file system has it.
    odd = tmp_path / os.fsdecode(b"caf\xe9.mid")
    odd.write_bytes(SONG.read_bytes())
    kadenzo.convert(odd, odd.with_suffix(".slg"))
    assert kadenzo.read(odd.with_suffix(".slg")).to_slg() == kadenzo.read(odd).to_slg()


def test_facts_tracks_and_events():
    song = kadenzo.read(XF_KARAOKE)
    assert (song.format, song.time_base) == (1, 480)
    assert song.has_xfkm and song.is_xfkm and song.xfkm.chunk == "XFKM"
    assert song.xfih is None or song.xfih.chunk == "XFIH"
    assert [t.number for t in song.tracks] == list(range(len(song.tracks)))
    assert sum(len(t) for t in song.tracks) + sum(
        len(c) for c in (song.xfih, song.xfkm) if c) == song.event_count
    slg = song.to_slg()
    for track in song.tracks:
        events = track.events
        assert len(events) == track.event_count
        assert [e.tick for e in events] == sorted(e.tick for e in events)
        assert events[-1].kind == "meta" and events[-1].bytes == b"\xff\x2f\x00"
        for e in events:
            if e.kind in ("note_on", "note_off", "control_change", "program_change", "pitch_bend"):
                assert e.bytes[0] & 0x0F == e.channel
            else:
                assert e.channel is None
            # Every line but the end of track's stands in the document as it is.
            if e.slg and e.bytes != b"\xff\x2f\x00":
                assert e.slg in slg
    names = [t.name for t in song.tracks]
    assert all(f";{name}" in slg for name in names if name)


def test_event_bytes_rebuild_the_track():
    song = kadenzo.read(SONG)
    smf = song.to_smf()
    at, chunks = 14, []
    while at < len(smf):
        length = struct.unpack(">I", smf[at + 4:at + 8])[0]
        chunks.append(smf[at + 8:at + 8 + length])
        at += 8 + length
    for track, body in zip(song.tracks, chunks):
        rebuilt, now = b"", 0
        for e in track.events:
            rebuilt += songs.vlq(e.tick - now) + e.bytes
            now = e.tick
        assert rebuilt == body


def test_texts_keep_their_bytes(tmp_path):
    # A Shift_JIS track name and lyric: str with surrogates, the same bytes once encoded back.
    name = "\u30d4\u30a2\u30ce".encode("shift_jis")
    data = (songs.chunk(b"MThd", struct.pack(">HHH", 0, 1, 480)) +
            songs.track([(0, songs.meta(0x03, name)), (0, songs.meta(0x05, name))], False))
    song = kadenzo.read(data)
    assert song.tracks[0].name.encode("utf-8", "surrogateescape") == name
    (tmp_path / "in.mid").write_bytes(data)
    expected, _ = cli(["-t", "slg", tmp_path / "in.mid"], tmp_path)
    assert song.to_slg().encode("utf-8", "surrogateescape") == expected


def test_messages_say_where_as_the_command_line(tmp_path):
    # A data byte of 200 in a control change: a caution with its track, tick and byte.
    data = (songs.chunk(b"MThd", struct.pack(">HHH", 1, 1, 480)) +
            songs.track([(0, bytes([0xB0, 7, 0xC8])), (480, bytes([0x90, 60, 100])),
                         (960, bytes([0x90, 60, 0]))], False))
    path = tmp_path / "damaged.mid"
    path.write_bytes(data)
    song = kadenzo.read(path)
    (caution,) = song.messages
    assert caution.kind == "caution" and caution.kind_text == "警告"
    assert (caution.chunk, caution.track, caution.tick, caution.byte) == ("MTrk", 0, 0, 25)
    assert caution.line is None and caution.where == "track 1, tick 0, byte 25"
    _, stderr = cli(["-t", "slg", path], tmp_path)
    assert stderr == str(caution).replace(": ", f": {path}: ", 1) + "\n"
    # In an SLG document, the line.
    text = "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n001|1|000\tH3\t100\t1|000\n@END\n"
    (bad,) = kadenzo.read(text.encode()).messages
    assert (bad.chunk, bad.track, bad.line, bad.tick, bad.byte) == ("MTrk", 0, 7, None, None)


@pytest.mark.parametrize("source,pattern", [
    (b"RIFF, not a MIDI file", "SMF或いはSLGではありません"),
    (pathlib.Path("/nonexistent/song.mid"), "開くことができません"),
])
def test_read_errors_carry_the_messages(source, pattern):
    with pytest.raises(kadenzo.ReadError) as raised:
        kadenzo.read(source)
    assert isinstance(raised.value, kadenzo.Error)
    (stop,) = raised.value.messages
    assert stop.kind == "stop" and pattern in stop.text and pattern in str(raised.value)


def test_write_errors_carry_the_messages(tmp_path):
    song = kadenzo.read(SONG)
    with pytest.raises(kadenzo.WriteError) as raised:
        song.write(tmp_path / "missing" / "folder" / "out.mid")
    assert raised.value.messages[-1].kind == "stop"
    # A format 2 song in format 1 without by_channel: refused, with the reason.
    format2 = (songs.chunk(b"MThd", struct.pack(">HHH", 2, 1, 480)) + songs.track([], False))
    with pytest.raises(kadenzo.WriteError, match="フォーマット2の曲は"):
        kadenzo.read(format2).to_smf(format=1)
    # An output that is its input.
    copy = tmp_path / "song.mid"
    copy.write_bytes(SONG.read_bytes())
    with pytest.raises(kadenzo.WriteError):
        kadenzo.convert(copy, tmp_path / "." / "song.mid")
    assert copy.read_bytes() == SONG.read_bytes()


@pytest.mark.parametrize("call", [
    lambda s: s.to_smf(format=2),
    lambda s: s.to_slg(center_c="C5"),
    lambda s: s.write("x.mid", type="csv"),
])
def test_bad_arguments_are_value_errors(call):
    with pytest.raises(ValueError):
        call(kadenzo.read(SONG))


def test_reading_lets_other_threads_run(tmp_path):
    # A long read on another thread: this thread goes on while it runs, as it can only when the
    # read lets the GIL go. Counted in rounds of a loop of this thread while the read runs,
    # against the rounds the same loop makes alone in a tenth of the read's time.
    notes = b"".join(struct.pack(">BBBBBBB", 0x0A, 0x90, 36 + i % 48, 100, 0x0A, 36 + i % 48, 0)
                     for i in range(600000))
    body = notes + b"\x00\xff\x2f\x00"
    big = tmp_path / "big.mid"
    big.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" +
                    struct.pack(">I", len(body)) + body)
    started = time.perf_counter()
    kadenzo.read(big)
    alone = time.perf_counter() - started
    done = threading.Thread()
    done.start()
    done.join()
    calibration, until = 0, time.perf_counter() + alone / 10
    while done.is_alive() or time.perf_counter() < until:
        calibration += 1
    reader = threading.Thread(target=lambda: kadenzo.read(big))
    rounds = 0
    reader.start()
    while reader.is_alive():
        rounds += 1
    assert rounds > calibration / 4, (rounds, calibration, alone)


def test_named_pipe_is_refused_at_once(tmp_path):
    # Opening a named pipe would wait for a writer that may never come.
    fifo = tmp_path / "pipe.mid"
    os.mkfifo(fifo)
    with pytest.raises(kadenzo.ReadError) as error:
        kadenzo.read(fifo)
    assert error.value.code == "not_a_regular_file"


def test_songs_convert_on_threads_side_by_side(tmp_path):
    data = songs.songs(40, seed=7)
    alone = [kadenzo.read(d).to_slg(format=0) for d in data]
    with ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda d: kadenzo.read(d).to_slg(format=0), data))
    assert together == alone
    # One song shared by threads: each call takes its turn.
    song = kadenzo.read(XF_KARAOKE)
    expected = song.to_slg(xf_text=True)
    with ThreadPoolExecutor(4) as pool:
        assert set(pool.map(lambda _: song.to_slg(xf_text=True), range(16))) == {expected}


def split_top(text):
    """Splits at the commas outside brackets and quotes."""
    parts, depth, quote, current = [], 0, None, ""
    for c in text:
        if quote:
            quote = None if c == quote else quote
        elif c in "\"'":
            quote = c
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(current.strip())
            current = ""
            continue
        current += c
    if current.strip():
        parts.append(current.strip())
    return parts


def module_signatures(name, value):
    """The parameters of a function of the module: [(name, keyword_only)], one list for each of
    its overloads (pybind11 writes them on the first lines of the docstring)."""
    if inspect.isfunction(value):
        return [[(p.name, p.kind == p.KEYWORD_ONLY)
                 for p in inspect.signature(value).parameters.values()]]
    lines = [line.split(". ", 1)[-1] if re.match(r"^\d+\. ", line) else line
             for line in value.__doc__.splitlines()]
    signatures = []
    for line in lines:
        if not line.startswith(name + "(") or ") ->" not in line:
            continue
        inner = line[len(name) + 1:line.rindex(") ->")]
        params, keyword = [], False
        for part in split_top(inner):
            if part == "*":
                keyword = True
                continue
            params.append((part.split(":")[0].strip(), keyword))
        signatures.append([p for p in params if p[0] != "self"])
    return signatures


def stub_signature(node):
    args = node.args
    params = [(a.arg, False) for a in args.posonlyargs + args.args if a.arg != "self"]
    return params + [(a.arg, True) for a in args.kwonlyargs]


def documented(value):
    """The docstring past pybind11's signature lines."""
    lines = (value.__doc__ or "").strip().splitlines()
    return [line for line in lines if line.strip() and not re.match(
        r"^(\d+\. )?\w+\(.*\)( -> .*)?$", line) and line != "Overloaded function."]


def test_stubs_are_the_module():
    """The type stubs name what the module has, with the same parameters, and every function,
    class, property and method of the module has a docstring."""
    stub = pathlib.Path(kadenzo.__file__).with_name("kadenzo.pyi")
    tree = ast.parse(stub.read_text(encoding="utf-8"))
    aliases = {"Source", "Path", "CenterC", "FileType", "Language", "os", "numpy", "Any",
               "Iterator", "Literal", "Optional", "Sequence", "Union", "overload"}
    stubbed = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            members = {}
            for n in node.body:
                if isinstance(n, ast.FunctionDef):
                    kind = "property" if any(
                        isinstance(d, ast.Name) and d.id == "property"
                        for d in n.decorator_list) else "method"
                    members.setdefault(n.name, (kind, []))[1].append(stub_signature(n))
                elif isinstance(n, ast.AnnAssign):
                    members[n.target.id] = ("attribute", [])
            stubbed[node.name] = ("class", members)
        elif isinstance(node, ast.FunctionDef):
            stubbed[node.name] = ("function", [stub_signature(node)])
    public = {n for n in dir(kadenzo) if not n.startswith("_")}
    assert public == set(stubbed)
    assert aliases.isdisjoint(public)
    for name, (kind, members) in stubbed.items():
        value = getattr(kadenzo, name)
        assert documented(value), f"{name} has no docstring"
        if kind == "function":
            assert module_signatures(name, value) == members, name
            continue
        if issubclass(value, Exception):
            continue
        own = {n: v for n, v in vars(value).items() if not n.startswith("_")}
        assert set(own) == {m for m in members if not m.startswith("_")}, name
        for member, (member_kind, signatures) in members.items():
            if member not in own and member not in ("__len__", "__getitem__", "__iter__",
                                                    "__reversed__", "__contains__"):
                continue
            attribute = vars(value).get(member)
            if attribute is None:
                continue
            assert documented(attribute), f"{name}.{member} has no docstring"
            if member_kind == "property":
                assert inspect.isdatadescriptor(attribute), f"{name}.{member}"
            elif member_kind == "method":
                assert not inspect.isdatadescriptor(attribute), f"{name}.{member}"
                assert sorted(module_signatures(member, attribute)) == sorted(signatures), \
                    f"{name}.{member}"
    # help() reads well: the class's text names every property with its docstring.
    text = pydoc.render_doc(kadenzo.Song, renderer=pydoc.plaintext)
    assert "end_seconds" in text and "mido's MidiFile.length" in text
