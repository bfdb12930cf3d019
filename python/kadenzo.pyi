"""Kadenzo: read MIDI songs (Standard MIDI Files and SLG documents) and write them as SMF or SLG.

Outputs are byte for byte those of kadenzo-cli with the same options. Events carry mido's types
and fields, notes are paired as the SLG text pairs them (in ticks and seconds, also as NumPy
arrays), and songs, events, notes, messages and errors pickle. Reading, writing and converting
release the GIL, so threads convert in parallel; one song is used by one thread at a time. Texts
are str decoded from UTF-8 with "surrogateescape": bytes of other encodings (Shift_JIS lyrics)
come back unchanged with text.encode("utf-8", "surrogateescape"). Message texts follow
set_language() ("auto" by default: the locale's, as kadenzo-cli reads it); Message.code is the
same in every language. The module installs no signal handler and changes no environment
variable or locale.
"""

import os
from typing import Any, Iterator, Literal, Optional, Sequence, Union, overload

import numpy

__version__: str

Source = Union[str, os.PathLike[str], bytes, bytearray, memoryview]
Path = Union[str, os.PathLike[str]]
CenterC = Literal["C3", "C4"]
FileType = Literal["smf", "slg"]
Language = Literal["en", "ja", "auto"]

class Message:
    """A message of a read or write: what happened (code), how bad (kind), its texts in the
    language chosen, and where in the input a reader's message arose."""

    @property
    def code(self) -> str:
        """What happened, as a short English identifier that is the same in every language
        ("file_not_found", "not_midi", ...; see message_codes())."""
    @property
    def kind(self) -> Literal["stop", "caution", "note", "plain"]:
        """"stop", "caution", "note" or "plain" (a detail of the message before it)."""
    @property
    def kind_text(self) -> str:
        """"中止", "警告", "注意" ("Stop", "Caution", "Note" in English), or "" for a plain
        message."""
    @property
    def text(self) -> str:
        """The message."""
    @property
    def explanation(self) -> str:
        """What the message means for the output, or the system's reason; may be empty."""
    @property
    def language(self) -> Literal["ja", "en"]:
        """The language of text and explanation."""
    @property
    def where(self) -> str:
        """Where a reader's message arose: "track 2, tick 480, byte 1234", "track 1, line 7"."""
    @property
    def chunk(self) -> str:
        """"MTrk", "XFIH", "XFKM", or "" when the message concerns no chunk."""
    @property
    def track(self) -> Optional[int]:
        """The track (an index of Song.tracks) when chunk is "MTrk"."""
    @property
    def tick(self) -> Optional[int]:
        """The tick of the event being read."""
    @property
    def byte(self) -> Optional[int]:
        """Byte offset in the SMF."""
    @property
    def line(self) -> Optional[int]:
        """Line in the SLG document, from 1."""
    def __str__(self) -> str:
        """The message as kadenzo-cli prints it after the file name."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Error(Exception):
    """A read or write that stopped."""

    messages: list[Message]
    code: str
    filename: Optional[str]

class ReadError(Error):
    """The input could not be read; .messages says why."""

class WriteError(Error):
    """The song could not be written (or not with these options); .messages says why."""

class ReadFileNotFoundError(ReadError, FileNotFoundError):
    """The file to read is not there."""

class ReadIsADirectoryError(ReadError, IsADirectoryError):
    """The path to read is a folder."""

class ReadPermissionError(ReadError, PermissionError):
    """The file may not be read."""

class Event:
    """One event of a track, with mido's type and the fields of its type (None for a field the
    type has not)."""

    @property
    def type(self) -> str:
        """mido's type: "note_on", "note_off", "control_change", "set_tempo", ..."""
    @property
    def kind(
        self,
    ) -> Literal[
        "note_off",
        "note_on",
        "poly_pressure",
        "control_change",
        "program_change",
        "channel_pressure",
        "pitch_bend",
        "sysex",
        "meta",
    ]:
        """The library's kind."""
    @property
    def tick(self) -> int:
        """The time in ticks from the start of the song."""
    @property
    def seconds(self) -> float:
        """The time in seconds from the start of the song, through its tempo map."""
    @property
    def time(self) -> str:
        """Measure, beat and tick as the SLG text writes them: "001|1|000"."""
    @property
    def track(self) -> int:
        """The track of the event (an index of Song.tracks; -1 XFIH, -2 XFKM)."""
    @property
    def channel(self) -> Optional[int]:
        """0-15 for channel messages and channel_prefix, None for others."""
    @property
    def note(self) -> Optional[int]:
        """note_on, note_off, polytouch: the note number."""
    @property
    def velocity(self) -> Optional[int]:
        """note_on, note_off: the velocity."""
    @property
    def control(self) -> Optional[int]:
        """control_change: the controller number."""
    @property
    def value(self) -> Optional[int]:
        """control_change: the value; polytouch, aftertouch: the pressure."""
    @property
    def program(self) -> Optional[int]:
        """program_change: the program."""
    @property
    def pitch(self) -> Optional[int]:
        """pitchwheel: the bend, -8192 to 8191."""
    @property
    def tempo(self) -> Optional[int]:
        """set_tempo: microseconds per quarter note."""
    @property
    def numerator(self) -> Optional[int]:
        """time_signature: the beats of a measure."""
    @property
    def denominator(self) -> Optional[int]:
        """time_signature: the note value of a beat."""
    @property
    def clocks_per_click(self) -> Optional[int]:
        """time_signature: MIDI clocks per metronome click."""
    @property
    def notated_32nd_notes_per_beat(self) -> Optional[int]:
        """time_signature: 32nd notes per quarter note."""
    @property
    def key(self) -> Optional[str]:
        """key_signature: "C", "F#", "Am", "Ebm", ..."""
    @property
    def text(self) -> Optional[str]:
        """The text of a text meta event."""
    @property
    def name(self) -> Optional[str]:
        """track_name, instrument_name, program_name, device_name: the name."""
    @property
    def data(self) -> Optional[bytes]:
        """sysex: the data without F0 and F7; sequencer_specific, smpte_offset, unknown_meta:
        the data bytes."""
    @property
    def number(self) -> Optional[int]:
        """sequence_number: the number."""
    @property
    def port(self) -> Optional[int]:
        """midi_port: the port."""
    @property
    def type_byte(self) -> Optional[int]:
        """unknown_meta: the meta type byte."""
    @property
    def is_meta(self) -> bool:
        """True for a meta event."""
    @property
    def bytes(self) -> bytes:
        """The event as in the SMF, without its delta time."""
    @property
    def slg(self) -> str:
        """Its SLG line ("" for a note-off: its note is on the note-on's line)."""
    def dict(self) -> dict[str, Any]:
        """The type, the fields of the type, tick, seconds and track as a dict."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Events(Sequence[Event]):
    """The events of a track in song order: made once, read without copying."""

    def __len__(self) -> int:
        """The number of items."""
    @overload
    def __getitem__(self, index: int) -> Event:
        """The event at an index (negative: from the end)."""
    @overload
    def __getitem__(self, slice: slice) -> list[Event]:
        """The events of a slice, as a list."""
    def __iter__(self) -> Iterator[Event]:
        """Iterates over the items in order."""
    def __reversed__(self) -> Iterator[Event]:
        """Iterates over the items from the last."""
    def __contains__(self, item: object) -> bool:
        """Whether an item equal to this one is in the sequence."""
    def index(self, item: object) -> int:  # type: ignore[override]
        """The index of the first item equal to this one (ValueError if none)."""
    def count(self, item: object) -> int:
        """The number of items equal to this one."""

class Note(tuple[int, int, int, int, int, int, int, float, float, bool]):
    """A note-on paired with its note-off as the SLG text pairs them, in ticks and seconds. A named
    tuple: it compares, hashes and pickles as one."""

    n_fields: int
    n_sequence_fields: int
    n_unnamed_fields: int

    @property
    def track(self) -> int:
        """The track (an index of Song.tracks)."""
    @property
    def channel(self) -> int:
        """The channel, 0-15."""
    @property
    def pitch(self) -> int:
        """The note number, 0-127 (60 is middle C)."""
    @property
    def velocity(self) -> int:
        """The note-on's velocity, 1-127."""
    @property
    def program(self) -> int:
        """The program of the last program change on the note's channel in its track before it,
        or -1."""
    @property
    def start_tick(self) -> int:
        """The note-on's tick."""
    @property
    def end_tick(self) -> int:
        """The note-off's tick (for a held note, the end of its track)."""
    @property
    def start(self) -> float:
        """The start in seconds."""
    @property
    def end(self) -> float:
        """The end in seconds."""
    @property
    def held(self) -> bool:
        """True for a note-on that met no note-off."""
    @property
    def duration(self) -> float:
        """end - start, in seconds."""
    @property
    def duration_ticks(self) -> int:
        """end_tick - start_tick."""

class Notes(Sequence[Note]):
    """The notes of a song in song order: made once, read without copying."""

    def __len__(self) -> int:
        """The number of items."""
    @overload
    def __getitem__(self, index: int) -> Note:
        """The note at an index (negative: from the end)."""
    @overload
    def __getitem__(self, slice: slice) -> list[Note]:
        """The notes of a slice, as a list."""
    def __iter__(self) -> Iterator[Note]:
        """Iterates over the items in order."""
    def __reversed__(self) -> Iterator[Note]:
        """Iterates over the items from the last."""
    def __contains__(self, item: object) -> bool:
        """Whether an item equal to this one is in the sequence."""
    def index(self, item: object) -> int:  # type: ignore[override]
        """The index of the first item equal to this one (ValueError if none)."""
    def count(self, item: object) -> int:
        """The number of items equal to this one."""

class TempoChange:
    """A set-tempo event of the tempo map."""

    @property
    def tick(self) -> int:
        """Its tick."""
    @property
    def seconds(self) -> float:
        """Its time in seconds through the map."""
    @property
    def tempo(self) -> int:
        """Microseconds per quarter note."""
    @property
    def bpm(self) -> float:
        """Quarter notes per minute."""
    @property
    def track(self) -> int:
        """The track it stands in."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Track:
    """A track or XF chunk of a song."""

    @property
    def number(self) -> int:
        """Index from 0; -1 the XFIH chunk, -2 the XFKM chunk."""
    @property
    def chunk(self) -> Literal["MTrk", "XFIH", "XFKM"]:
        """"MTrk", "XFIH" or "XFKM"."""
    @property
    def name(self) -> str:
        """Its first sequence or track name."""
    @property
    def event_count(self) -> int:
        """The number of its events, note-offs and the end of track included."""
    @property
    def events(self) -> Events:
        """The events in song order, made once for the song."""
    def events_with(self, *, no_comment: bool = False, center_c: CenterC = "C3") -> Events:
        """The events, their SLG lines written with these settings."""
    def __len__(self) -> int:
        """The number of its events."""

class Tracks(Sequence[Track]):
    """The tracks of a song, in order."""

    def __len__(self) -> int:
        """The number of items."""
    @overload
    def __getitem__(self, index: int) -> Track:
        """The track at an index (negative: from the end)."""
    @overload
    def __getitem__(self, slice: slice) -> list[Track]:
        """The tracks of a slice, as a list."""
    def __iter__(self) -> Iterator[Track]:
        """Iterates over the items in order."""
    def __reversed__(self) -> Iterator[Track]:
        """Iterates over the items from the last."""
    def __contains__(self, item: object) -> bool:
        """Whether an item equal to this one is in the sequence."""
    def index(self, item: object) -> int:  # type: ignore[override]
        """The index of the first item equal to this one (ValueError if none)."""
    def count(self, item: object) -> int:
        """The number of items equal to this one."""

class Song:
    """A song read by read(). It pickles as its SMF bytes and read options."""

    @property
    def name(self) -> str:
        """The file's name without its folder."""
    @property
    def path(self) -> Optional[str]:
        """The path the song was read from; None for bytes."""
    @property
    def type(self) -> FileType:
        """What was read."""
    @property
    def format(self) -> int:
        """The SMF format: 0, 1 or 2."""
    @property
    def time_base(self) -> int:
        """Ticks per quarter note."""
    @property
    def division(self) -> int:
        """The header's division word."""
    @property
    def event_count(self) -> int:
        """The events of the whole song."""
    @property
    def has_xfih(self) -> bool:
        """The song has an XF information chunk."""
    @property
    def has_xfkm(self) -> bool:
        """The song has an XF karaoke chunk."""
    @property
    def is_xfih(self) -> bool:
        """Its XF version ID declares an information header."""
    @property
    def is_xfkm(self) -> bool:
        """Its XF version ID declares karaoke data."""
    @property
    def tracks(self) -> Tracks:
        """The tracks in order."""
    @property
    def xfih(self) -> Optional[Track]:
        """The XF information chunk, or None."""
    @property
    def xfkm(self) -> Optional[Track]:
        """The XF karaoke chunk, or None."""
    @property
    def messages(self) -> list[Message]:
        """The messages of the read."""
    @property
    def write_messages(self) -> list[Message]:
        """The messages of the last to_slg, to_smf or write."""
    @property
    def end_tick(self) -> int:
        """The tick of the song's last event."""
    @property
    def end_seconds(self) -> float:
        """The song's length in seconds (mido's MidiFile.length)."""
    @overload
    def seconds(self, tick: int) -> float:
        """A tick in seconds."""
    @overload
    def seconds(self, ticks: Union[numpy.ndarray, Sequence[int]]) -> numpy.ndarray:
        """Ticks in seconds, as an array."""
    def notes(self) -> Notes:
        """The notes of every track in song order."""
    def note_arrays(self) -> dict[str, numpy.ndarray]:
        """The notes as NumPy arrays, one per field."""
    def tempo_changes(self) -> list[TempoChange]:
        """The set-tempo events in song order."""
    def to_slg(
        self,
        *,
        format: Optional[Literal[0, 1]] = None,
        by_channel: bool = False,
        xf_text: bool = False,
        lyrics: bool = False,
        no_comment: bool = False,
        end_time: bool = False,
        center_c: CenterC = "C3",
    ) -> str:
        """The song as an SLG document."""
    def to_smf(
        self,
        format: Optional[Literal[0, 1]] = None,
        by_channel: bool = False,
        xf_text: bool = False,
        lyrics: bool = False,
    ) -> bytes:
        """The song as a Standard MIDI File."""
    def write(
        self,
        path: Path,
        *,
        type: Optional[FileType] = None,
        format: Optional[Literal[0, 1]] = None,
        by_channel: bool = False,
        xf_text: bool = False,
        lyrics: bool = False,
        no_comment: bool = False,
        end_time: bool = False,
        center_c: CenterC = "C3",
        overwrite: bool = False,
    ) -> list[Message]:
        """Writes the song to a file; the file it was read from only with overwrite=True."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def read(source: Source, *, center_c: CenterC = "C3", name: str = "") -> Song:
    """Reads a song from a path or from its bytes; raises ReadError when it cannot be read."""

def convert(
    src: Path,
    dst: Path,
    *,
    type: Optional[FileType] = None,
    format: Optional[Literal[0, 1]] = None,
    by_channel: bool = False,
    xf_text: bool = False,
    lyrics: bool = False,
    no_comment: bool = False,
    end_time: bool = False,
    center_c: CenterC = "C3",
) -> list[Message]:
    """Converts a file as kadenzo-cli SRC -o DST does; returns the messages."""

def set_language(language: Language) -> None:
    """Chooses the language of the messages' texts: "en", "ja" or "auto"."""

def get_language() -> Language:
    """The language chosen with set_language()."""

def message_codes() -> dict[str, str]:
    """Every code a message may have, with its text."""
