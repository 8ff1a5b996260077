#!/usr/bin/env python3
"""Helpers for the real-host checks: the notes of an LMMS project as a MIDI file or as Lua
event rows, and level and pitch comparisons of two renders (hosts render at their own pace, so samples never line
up; levels and pitches do)."""
import argparse
import math
import struct
import sys
import wave
import xml.etree.ElementTree as ElementTree

TICKS_PER_QUARTER = 48  # LMMS counts 192 ticks to a 4/4 bar


def project_notes(path):
    """(bpm, [(start tick, length, key, velocity)]) of every note in the project's patterns."""
    root = ElementTree.parse(path).getroot()
    bpm = float(root.find("head").get("bpm"))
    notes = []
    for track in root.iter("instrumenttrack"):
        base_velocity = int(track.find("midiport").get("basevelocity", "63"))
    for pattern in root.iter("pattern"):
        offset = int(pattern.get("pos", "0"))
        for note in pattern.iter("note"):
            # LMMS sends volume * base velocity / 100 as the note's velocity.
            velocity = min(127, int(note.get("vol")) * base_velocity // 100)
            notes.append((offset + int(note.get("pos")), int(note.get("len")),
                          int(note.get("key")), velocity))
    return bpm, notes


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def write_midi(bpm, notes, path):
    events = []
    for start, length, key, velocity in notes:
        events.append((start, 1, bytes([0x90, key, velocity])))
        events.append((start + length, 0, bytes([0x80, key, 0])))  # offs before ons
    events.sort()
    tempo = round(60_000_000 / bpm)
    track = b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big")
    now = 0
    for tick, _, data in events:
        track += variable_length(tick - now) + data
        now = tick
    track += b"\x00\xff\x2f\x00"
    with open(path, "wb") as out:
        out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER))
        out.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def write_lua_events(bpm, notes, rate, path):
    """The notes as rows { sample, status, data1, data2 } for the Ardour note generator."""
    samples_per_tick = rate * 60.0 / bpm / TICKS_PER_QUARTER
    rows = []
    for start, length, key, velocity in notes:
        rows.append((round(start * samples_per_tick), 1, 0x90, key, velocity))
        rows.append((round((start + length) * samples_per_tick), 0, 0x80, key, 0))
    rows.sort()
    with open(path, "w") as out:
        for sample, _, status, key, velocity in rows:
            out.write("    { %d, 0x%02X, %d, %d },\n" % (sample, status, key, velocity))


def read_mono(path):
    """The left channel of a PCM WAV file as floats in [-1, 1], and the sample rate."""
    with wave.open(path) as wav:
        frames = wav.readframes(wav.getnframes())
        width, channels, rate = wav.getsampwidth(), wav.getnchannels(), wav.getframerate()
    if width == 2:
        values = struct.unpack("<%dh" % (len(frames) // 2), frames)
        scale = 32768.0
    elif width == 3:
        values = [int.from_bytes(frames[i:i + 3], "little", signed=True)
                  for i in range(0, len(frames), 3)]
        scale = 8388608.0
    else:
        sys.exit("host_audio: %s: unsupported sample width %d" % (path, width))
    return [v / scale for v in values[::channels]], rate


def level_db(samples):
    energy = sum(x * x for x in samples) / max(1, len(samples))
    return 10 * math.log10(energy) if energy > 0 else -200.0


def pitch_hz(samples, rate, low=60.0, high=1500.0):
    """The fundamental by autocorrelation: the first lag whose correlation comes close to the
    best one, so that an octave below never wins."""
    lags = range(int(rate / high), int(rate / low))
    n = len(samples) - lags[-1]
    scores = [(sum(samples[i] * samples[i + lag] for i in range(0, n, 2)), lag) for lag in lags]
    best = max(score for score, _ in scores)
    if best <= 0:
        return 0.0
    index = next(i for i, (score, _) in enumerate(scores) if score >= 0.9 * best)
    while index + 1 < len(scores) and scores[index + 1][0] > scores[index][0]:
        index += 1  # climb to the top of that peak
    lag = float(scores[index][1])
    if 0 < index < len(scores) - 1:  # a parabola through the peak and its neighbours
        left, top, right = (scores[index + d][0] for d in (-1, 0, 1))
        curvature = left - 2 * top + right
        if curvature < 0:
            lag += 0.5 * (left - right) / curvature
    return rate / lag


def first_sound(samples, threshold=1e-3):
    return next((i for i, x in enumerate(samples) if abs(x) > threshold), len(samples))


def compare(args):
    reference, rate = read_mono(args.reference)
    candidate, candidate_rate = read_mono(args.candidate)
    failures = []
    if rate != candidate_rate:
        failures.append("sample rates differ: %d and %d" % (rate, candidate_rate))
    # Each render is measured from its first sound, over the notes' span.
    span = int(args.seconds * rate)
    reference = reference[first_sound(reference):][:span]
    candidate = candidate[first_sound(candidate):][:span]
    ref_db, cand_db = level_db(reference), level_db(candidate)
    print("level: %s %.1f dB, %s %.1f dB" % (args.reference_name, ref_db, args.name, cand_db))
    if cand_db < -60:
        failures.append("%s is silent" % args.name)
    if abs(ref_db - cand_db) > args.max_db:
        failures.append("levels differ by %.1f dB (at most %.1f allowed)"
                        % (abs(ref_db - cand_db), args.max_db))
    for at in args.pitch_at:
        start = int(at * rate)
        window = int(0.08 * rate)
        ref_hz = pitch_hz(reference[start:start + window], rate)
        cand_hz = pitch_hz(candidate[start:start + window], rate)
        print("pitch at %.2f s: %s %.1f Hz, %s %.1f Hz" % (at, args.reference_name, ref_hz,
                                                         args.name, cand_hz))
        if ref_hz <= 0 or cand_hz <= 0 or abs(12 * math.log2(cand_hz / ref_hz)) > 0.5:
            failures.append("pitches at %.2f s differ" % at)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


def differs(args):
    """Exits 0 when the two renders clearly differ in level or pitch (another program)."""
    first, rate = read_mono(args.first)
    second, _ = read_mono(args.second)
    span = int(args.seconds * rate)
    first = first[first_sound(first):][:span]
    second = second[first_sound(second):][:span]
    change = abs(level_db(first) - level_db(second))
    window = int(0.08 * rate)
    start = int(args.pitch_at * rate)
    first_hz = pitch_hz(first[start:start + window], rate)
    second_hz = pitch_hz(second[start:start + window], rate)
    # The waveform changes too: correlation of the two renders over the same span.
    n = min(len(first), len(second))
    dot = sum(first[i] * second[i] for i in range(0, n, 3))
    norm = math.sqrt(sum(first[i] ** 2 for i in range(0, n, 3)) *
                     sum(second[i] ** 2 for i in range(0, n, 3))) or 1.0
    print("another program: level change %.1f dB, pitch %.1f Hz and %.1f Hz, correlation %.2f"
          % (change, first_hz, second_hz, dot / norm))
    if change < 1.0 and dot / norm > 0.9:
        print("FAILED: the program changed nothing audible")
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    midi = commands.add_parser("midi", help="write the notes of an LMMS project as a MIDI file")
    midi.add_argument("project")
    midi.add_argument("output")
    lua = commands.add_parser("lua-events",
                              help="write the notes of an LMMS project as Lua event rows")
    lua.add_argument("project")
    lua.add_argument("rate", type=int)
    lua.add_argument("output")
    cmp = commands.add_parser("compare", help="compare the level and pitches of two renders")
    cmp.add_argument("reference")
    cmp.add_argument("candidate")
    cmp.add_argument("--reference-name", default="ours")
    cmp.add_argument("--name", default="host")
    cmp.add_argument("--seconds", type=float, default=2.0)
    cmp.add_argument("--max-db", type=float, default=3.0)
    cmp.add_argument("--pitch-at", type=float, action="append", default=[])
    dif = commands.add_parser("differs", help="check that two renders sound different")
    dif.add_argument("first")
    dif.add_argument("second")
    dif.add_argument("--seconds", type=float, default=2.0)
    dif.add_argument("--pitch-at", type=float, default=1.1)
    args = parser.parse_args()
    if args.command == "midi":
        write_midi(*project_notes(args.project), args.output)
        return 0
    if args.command == "lua-events":
        bpm, notes = project_notes(args.project)
        write_lua_events(bpm, notes, args.rate, args.output)
        return 0
    return compare(args) if args.command == "compare" else differs(args)


if __name__ == "__main__":
    sys.exit(main())
