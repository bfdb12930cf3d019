"""Random MIDI songs for the Python tests: format 0 and 1, every kind of channel message, metre
and tempo changes, texts (some in Shift_JIS), SysEx, running status, and now and then a fault
the reader cautions about (a note-on without note-off, a data byte of 128 or more)."""

import random
import struct

SYSEX = [bytes.fromhex("7E7F0901F7"), bytes.fromhex("43104C00007E00F7"),
         bytes.fromhex("411042124000007F0041F7")]
NAMES = [b"Piano", b"Bass", "\u30d4\u30a2\u30ce".encode("shift_jis"), b"Strings", b""]


def vlq(value):
    out = bytearray([value & 0x7F])
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def meta(kind, data):
    return bytes([0xFF, kind]) + vlq(len(data)) + data


def track(events, running_status):
    """events: (tick, bytes) in any order; written in time order with an end of track."""
    body, now, status = bytearray(), 0, None
    for tick, event in sorted(events, key=lambda e: e[0]):
        body += vlq(tick - now)
        now = tick
        if running_status and event[0] < 0xF0 and event[0] == status:
            body += event[1:]
        else:
            body += event
        status = event[0] if event[0] < 0xF0 else None
    body += vlq(0) + meta(0x2F, b"")
    return chunk(b"MTrk", bytes(body))


def song(rng):
    fmt = rng.choice((0, 1, 1))
    division = rng.choice((96, 120, 480, 960))
    bars = rng.randint(2, 12)
    conductor = [(0, meta(0x51, struct.pack(">I", rng.randint(300000, 900000))[1:]))]
    tick = 0
    for _ in range(rng.randint(1, 3)):
        numerator, denominator = rng.choice(((4, 2), (3, 2), (6, 3), (5, 2), (2, 1)))
        conductor.append((tick, meta(0x58, bytes([numerator, denominator, 24, 8]))))
        tick += division * 4 * rng.randint(1, 3)
    conductor.append((0, meta(0x59, bytes([rng.randint(0, 4), rng.randint(0, 1)]))))
    conductor.append((division * 4, meta(0x06, b"A")))
    channel_tracks = []
    for n in range(1 if fmt == 0 else rng.randint(1, 4)):
        channel = rng.randrange(16)
        events = [(0, meta(0x03, rng.choice(NAMES))), (0, bytes([0xC0 | channel, rng.randrange(128)]))]
        end = bars * division * 4
        for _ in range(rng.randint(5, 60)):
            at = rng.randrange(end)
            note = rng.randrange(24, 100)
            events.append((at, bytes([0x90 | channel, note, rng.randint(1, 127)])))
            if rng.random() > 0.003:  # now and then a note that never ends
                events.append((at + rng.randint(1, division * 2), bytes([0x90 | channel, note, 0])))
            kind = rng.randrange(6)
            if kind == 0:
                events.append((at, bytes([0xB0 | channel, rng.choice((1, 7, 10, 11, 64, 91)), rng.randrange(128)])))
            elif kind == 1:
                events.append((at, bytes([0xE0 | channel, rng.randrange(128), rng.randrange(128)])))
            elif kind == 2:
                events.append((at, bytes([0xD0 | channel, rng.randrange(128)])))
            elif kind == 3:
                events.append((at, bytes([0xA0 | channel, note, rng.randrange(128)])))
            elif kind == 4:
                events.append((at, bytes([0xF0]) + vlq(len(sysex := rng.choice(SYSEX))) + sysex))
            else:
                events.append((at, meta(0x05, rng.choice((b"la", b"li", "\u3042".encode("shift_jis"))))))
        if rng.random() < 0.02:  # a damaged data byte the reader cautions about
            events.append((0, bytes([0xB0 | channel, 7, 0xC8])))
        channel_tracks.append(events)
    if fmt == 0:
        tracks = [track(conductor + channel_tracks[0], rng.random() < 0.5)]
    else:
        tracks = [track(conductor, False)] + [track(t, rng.random() < 0.5) for t in channel_tracks]
    header = chunk(b"MThd", struct.pack(">HHH", fmt, len(tracks), division))
    return header + b"".join(tracks)


def songs(count, seed=1):
    rng = random.Random(seed)
    return [song(rng) for _ in range(count)]
