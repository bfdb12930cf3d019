"""Kadenzo: read MIDI songs (Standard MIDI Files and SLG documents) and write them as SMF or SLG.

Outputs are byte for byte those of kadenzo-cli with the same options. Reading, writing and
converting release the GIL, so threads convert in parallel; one song is used by one thread at a
time. Texts are str decoded from UTF-8 with "surrogateescape": bytes of other encodings (Shift_JIS
lyrics) come back unchanged with text.encode("utf-8", "surrogateescape"). Message texts are
Japanese whatever the locale, as kadenzo-cli prints them with --lang ja.
"""

import os
from typing import Literal, Optional, Union

__version__: str

Source = Union[str, os.PathLike[str], bytes, bytearray, memoryview]
Path = Union[str, os.PathLike[str]]
CenterC = Literal["C3", "C4"]
FileType = Literal["smf", "slg"]

class Message:
    """A message of a read or write."""

    @property
    def kind(self) -> Literal["stop", "caution", "note", "plain"]: ...
    @property
    def kind_text(self) -> str:
        """"中止", "警告", "注意", or "" for a plain message."""
    @property
    def text(self) -> str: ...
    @property
    def explanation(self) -> str: ...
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
    def tick(self) -> Optional[int]: ...
    @property
    def byte(self) -> Optional[int]:
        """Byte offset in the SMF."""
    @property
    def line(self) -> Optional[int]:
        """Line in the SLG document, from 1."""
    def __str__(self) -> str:
        """The message as kadenzo-cli prints it after the file name."""

class Error(Exception):
    """A read or write that stopped."""

    messages: list[Message]

class ReadError(Error):
    """The input could not be read; .messages says why."""

class WriteError(Error):
    """The song could not be written (or not with these options); .messages says why."""

class Event:
    """One event of a track."""

    @property
    def tick(self) -> int: ...
    @property
    def time(self) -> str:
        """Measure, beat and tick: "001|1|000"."""
    @property
    def channel(self) -> Optional[int]:
        """0-15 for channel messages, None for others."""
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
    ]: ...
    @property
    def bytes(self) -> bytes:
        """The event as in the SMF, without its delta time."""
    @property
    def slg(self) -> str:
        """Its SLG line ("" for a note-off: its note is on the note-on's line)."""

class Track:
    """A track or XF chunk of a song."""

    @property
    def number(self) -> int:
        """Index from 0; -1 the XFIH chunk, -2 the XFKM chunk."""
    @property
    def chunk(self) -> Literal["MTrk", "XFIH", "XFKM"]: ...
    @property
    def name(self) -> str: ...
    @property
    def event_count(self) -> int: ...
    @property
    def events(self) -> list[Event]:
        """The events in song order (made anew at each access)."""
    def events_with(self, *, no_comment: bool = False, center_c: CenterC = "C3") -> list[Event]: ...
    def __len__(self) -> int: ...

class Song:
    """A song read by read()."""

    @property
    def name(self) -> str: ...
    @property
    def type(self) -> FileType:
        """What was read."""
    @property
    def format(self) -> int: ...
    @property
    def time_base(self) -> int:
        """Ticks per quarter note."""
    @property
    def division(self) -> int:
        """The header's division word."""
    @property
    def event_count(self) -> int: ...
    @property
    def has_xfih(self) -> bool: ...
    @property
    def has_xfkm(self) -> bool: ...
    @property
    def is_xfih(self) -> bool: ...
    @property
    def is_xfkm(self) -> bool: ...
    @property
    def tracks(self) -> list[Track]: ...
    @property
    def xfih(self) -> Optional[Track]: ...
    @property
    def xfkm(self) -> Optional[Track]: ...
    @property
    def messages(self) -> list[Message]:
        """The messages of the read."""
    @property
    def write_messages(self) -> list[Message]:
        """The messages of the last to_slg, to_smf or write."""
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
    ) -> str: ...
    def to_smf(
        self,
        format: Optional[Literal[0, 1]] = None,
        by_channel: bool = False,
        xf_text: bool = False,
        lyrics: bool = False,
    ) -> bytes: ...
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
    ) -> list[Message]:
        """Writes the song to a file, its type from the extension unless given."""

def read(source: Source, *, center_c: CenterC = "C3", name: str = "") -> Song:
    """Reads a song from a path (str or os.PathLike) or from its bytes (bytes-like: an SMF or an
    SLG document, named name); raises ReadError when it cannot be read."""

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
