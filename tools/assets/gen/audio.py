"""Sound effects and the background loop: notes are synthesised here, shaped with sox (filters, reverb; repeatable,
no dither), levelled to one loudness and encoded with lame as mono MP3."""
import array
import math
import os
import random
import subprocess
import tempfile
import wave

RATE = 22050
TARGET_RMS_DB = -17.0  # loudness every sound is levelled to (RMS over its audible part)
PEAK_DB = -1.0

NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def freq(name):
    """'A4' -> 440.0"""
    n, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((NOTE[n] + 12 * (octave + 1) - 69) / 12)


class Buf:
    def __init__(self, seconds):
        self.s = array.array("d", bytes(8 * int(seconds * RATE)))

    def add(self, start, samples, gain=1.0):
        i0 = int(start * RATE)
        s = self.s
        n = len(s)
        for k, v in enumerate(samples):
            j = i0 + k
            if j >= n:
                break
            s[j] += v * gain

    def add_wrapped(self, start, samples, gain=1.0):
        """Adds past the end back at the start, so a loop carries its tails over the seam."""
        i0 = int(start * RATE)
        s = self.s
        n = len(s)
        for k, v in enumerate(samples):
            s[(i0 + k) % n] += v * gain


def tone(f, dur, wave_="sine", attack=0.005, decay=None, harmonics=(1.0,), vibrato=0.0, slide_to=None):
    """One note: additive partials with an attack and an exponential (decay) or linear-release envelope."""
    n = int(dur * RATE)
    out = [0.0] * n
    phase = 0.0
    for i in range(n):
        t = i / RATE
        ff = f if slide_to is None else f * (slide_to / f) ** (t / dur)
        if vibrato:
            ff *= 1 + vibrato * math.sin(2 * math.pi * 5.5 * t)
        phase += 2 * math.pi * ff / RATE
        v = 0.0
        for h, a in enumerate(harmonics, 1):
            if wave_ == "square" and h % 2 == 0:
                continue
            v += a * math.sin(phase * h)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay:
            env *= math.exp(-t / decay)
        env *= min(1.0, (dur - t) / 0.01)  # no click at the end
        out[i] = v * env
    return out


def noise(dur, seed, decay=0.1, attack=0.002):
    rnd = random.Random(seed)
    n = int(dur * RATE)
    return [rnd.uniform(-1, 1) * min(1.0, (i / RATE) / attack) * math.exp(-(i / RATE) / decay) * min(1.0, (dur - i / RATE) / 0.01)
            for i in range(n)]


BELL = (1.0, 0.5, 0.0, 0.25, 0.0, 0.1)
SOFT = (1.0, 0.3, 0.12)
SQUARE = (1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14)


def notes(buf, seq, start=0.0, step=0.08, dur=0.3, harm=BELL, decay=0.12, gain=0.6):
    for k, n in enumerate(seq):
        if n:
            buf.add(start + k * step, tone(freq(n), dur, harmonics=harm, decay=decay), gain)


# ---- the effects -----------------------------------------------------------------------------------------------

def fx_click(b):
    b.add(0, tone(1500, 0.06, harmonics=(1.0, 0.2), decay=0.012), 0.8)
    b.add(0, noise(0.02, 1, decay=0.004), 0.15)


def fx_slide(b):
    b.add(0, tone(330, 0.14, harmonics=SOFT, decay=0.05, slide_to=520), 0.7)
    b.add(0, noise(0.12, 2, decay=0.03), 0.08)


def merge_pair(b, lo, hi, harm=BELL, extra=None):
    notes(b, [lo, hi] + ([extra] if extra else []), step=0.07, dur=0.45, harm=harm, decay=0.14)


def fx_merge_main(b):
    merge_pair(b, "C5", "E5", extra="G5")


def fx_merge_robot(b):
    notes(b, ["D5", "F#5", "A5"], step=0.06, dur=0.12, harm=SQUARE, decay=0.06, gain=0.35)
    b.add(0.2, tone(freq("D6"), 0.25, harmonics=SOFT, decay=0.08), 0.4)


def fx_merge_gem(b):
    merge_pair(b, "E5", "G#5", extra="B5")
    b.add(0.14, tone(freq("E6"), 0.5, harmonics=(1.0, 0.0, 0.3), decay=0.2), 0.3)


def fx_big_ball(b):
    b.add(0, tone(260, 0.35, harmonics=SOFT, decay=0.2, slide_to=900, vibrato=0.02), 0.6)
    merge_pair(b, "G5", "B5", extra="D6")


def fx_two(b):
    b.add(0, tone(freq("E5"), 0.22, harmonics=SOFT, decay=0.15, slide_to=freq("A5")), 0.45)
    b.add(0, tone(freq("C5"), 0.22, harmonics=SOFT, decay=0.15, slide_to=freq("A5")), 0.45)
    notes(b, ["A5", "C#6", "E6"], start=0.22, step=0.05, dur=0.5, decay=0.18)


def fx_bomb(b):
    b.add(0, tone(110, 0.6, harmonics=SOFT, decay=0.16, slide_to=45), 0.9)
    b.add(0, noise(0.7, 8, decay=0.18), 0.55)


def fx_shuffle(b):
    for k in range(7):
        b.add(0.05 * k, noise(0.05, 20 + k, decay=0.012), 0.5)
        b.add(0.05 * k, tone(700 + 90 * ((k * 5) % 7), 0.05, harmonics=SOFT, decay=0.02), 0.25)


def fx_meter_full(b):
    notes(b, ["C5", "E5", "G5", "C6", "E6", "G6"], step=0.07, dur=0.6, decay=0.2, gain=0.45)


def fx_power(b):
    b.add(0, noise(0.8, 11, decay=0.35, attack=0.25), 0.25)
    for n in ("C4", "G4", "C5", "E5"):
        b.add(0.25, tone(freq(n), 0.9, harmonics=SOFT, decay=0.4, attack=0.05), 0.3)
    notes(b, ["G5", "C6", "E6", "G6"], start=0.3, step=0.06, dur=0.6, decay=0.2, gain=0.35)


def fx_collection(b):
    notes(b, ["C5", "E5", "G5"], step=0.11, dur=0.3, decay=0.12, gain=0.5)
    for n in ("C5", "E5", "G5", "C6"):
        b.add(0.36, tone(freq(n), 1.0, harmonics=BELL, decay=0.35), 0.3)


def fx_refuse(b):
    b.add(0, tone(freq("E4"), 0.1, harmonics=SQUARE, decay=0.06), 0.35)
    b.add(0.1, tone(freq("C4"), 0.16, harmonics=SQUARE, decay=0.08), 0.35)


def fx_warning(b):
    for k in range(2):
        b.add(0.14 * k, tone(freq("A5"), 0.09, harmonics=(1.0, 0.0, 0.2), decay=0.06), 0.5)


def fx_game_end(b):
    notes(b, ["G5", "E5", "C5", "D5"], step=0.16, dur=0.4, harm=SOFT, decay=0.18, gain=0.5)
    for n in ("C4", "G4", "C5", "E5"):
        b.add(0.64, tone(freq(n), 1.0, harmonics=SOFT, decay=0.4), 0.28)


def fx_coin(b):
    notes(b, ["B5", "E6"], step=0.07, dur=0.35, harm=(1.0, 0.0, 0.4, 0.0, 0.2), decay=0.1, gain=0.55)


def fx_sparkle(b):
    notes(b, ["E6", "B6", "G#6", "E7"], step=0.05, dur=0.3, harm=(1.0, 0.0, 0.2), decay=0.08, gain=0.35)


def fx_pop(b):
    b.add(0, tone(500, 0.1, harmonics=SOFT, decay=0.03, slide_to=1100), 0.6)


EFFECTS = {
    1: (fx_click, 0.08, ""),
    2: (fx_slide, 0.2, ""),
    3: (fx_merge_main, 0.7, "reverb 25 50 40"),
    4: (fx_merge_robot, 0.55, "reverb 20 50 30"),
    5: (fx_merge_gem, 0.8, "reverb 30 50 40"),
    6: (fx_big_ball, 0.8, "reverb 30 50 40"),
    7: (fx_two, 0.9, "reverb 30 50 40"),
    8: (fx_bomb, 0.8, "lowpass 1800"),
    9: (fx_shuffle, 0.45, "highpass 300"),
    10: (fx_meter_full, 1.1, "reverb 40 50 50"),
    11: (fx_power, 1.4, "reverb 40 50 50"),
    12: (fx_collection, 1.5, "reverb 40 50 60"),
    13: (fx_refuse, 0.3, ""),
    14: (fx_warning, 0.3, ""),
    15: (fx_game_end, 1.8, "reverb 40 50 60"),
    16: (fx_sparkle, 0.5, "reverb 30 50 40"),
    17: (fx_pop, 0.15, ""),
    18: (fx_coin, 0.5, "reverb 20 50 30"),
}


# ---- background loop -------------------------------------------------------------------------------------------

BPM = 96
BAR = 4 * 60 / BPM
BARS = 16
CHORDS = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]), ("G2", ["G3", "B3", "D4"])]
MELODY = {  # bar -> eighth notes (None = rest), played only in the second and fourth phrase
    4: ["E5", None, "G5", None, "A5", "G5", "E5", None],
    5: ["C5", None, "E5", None, "A5", None, "G5", None],
    6: ["A5", None, "G5", "F5", None, "E5", "C5", None],
    7: ["D5", None, "E5", None, "D5", None, None, None],
    12: ["G5", None, "E5", None, "D5", "E5", "G5", None],
    13: ["A5", None, "C6", None, "A5", None, "G5", None],
    14: ["F5", None, "A5", "G5", None, "E5", "D5", None],
    15: ["C5", None, "D5", None, "C5", None, None, None],
}


def bgm(b):
    eighth = BAR / 8
    for bar in range(BARS):
        root, chord = CHORDS[bar % 4]
        t0 = bar * BAR
        # soft pad
        for n in chord:
            b.add_wrapped(t0, tone(freq(n), BAR + 0.6, harmonics=(1.0, 0.15), attack=0.4, decay=2.5), 0.08)
        # bass on beats 1 and 3
        for beat in (0, 2):
            b.add_wrapped(t0 + beat * BAR / 4, tone(freq(root), BAR / 2, harmonics=(1.0, 0.3), attack=0.01, decay=0.5), 0.22)
        # plucked arpeggio
        pattern = [0, 1, 2, 1, 0, 1, 2, 1] if bar % 2 == 0 else [0, 2, 1, 2, 0, 2, 1, 2]
        for k, idx in enumerate(pattern):
            n = chord[idx]
            f = freq(n) * 2
            b.add_wrapped(t0 + k * eighth, tone(f, 0.6, harmonics=(1.0, 0.25, 0.08), attack=0.004, decay=0.18), 0.1)
        for k, n in enumerate(MELODY.get(bar, [])):
            if n:
                b.add_wrapped(t0 + k * eighth, tone(freq(n), 0.7, harmonics=BELL, attack=0.006, decay=0.3), 0.16)


# ---- rendering --------------------------------------------------------------------------------------------------

def _write_wav(path, samples, rate=RATE):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = 0.95 / peak if peak > 0.95 else 1.0
    data = array.array("h", (int(max(-32767, min(32767, v * scale * 32767))) for v in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def _read_wav(path):
    with wave.open(path, "rb") as w:
        data = array.array("h", w.readframes(w.getnframes()))
    return [v / 32767 for v in data]


def _level(samples):
    """Scales to the common loudness: RMS over the samples above -40 dB, limited by the peak ceiling."""
    loud = [v for v in samples if abs(v) > 0.01]
    rms = math.sqrt(sum(v * v for v in loud) / max(1, len(loud)))
    peak = max(abs(v) for v in samples)
    gain = 10 ** (TARGET_RMS_DB / 20) / max(rms, 1e-9)
    gain = min(gain, 10 ** (PEAK_DB / 20) / max(peak, 1e-9))
    return [v * gain for v in samples]


def _encode(samples, sox_effects, bitrate, loop=False):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        shaped = os.path.join(tmp, "shaped.wav")
        final = os.path.join(tmp, "final.wav")
        mp3 = os.path.join(tmp, "out.mp3")
        _write_wav(raw, samples)
        cmd = ["sox", "-R", "-D", "-V1", raw, "-b", "16", shaped]
        if sox_effects:
            cmd += sox_effects.split()
        subprocess.run(cmd, check=True)
        out = _read_wav(shaped)
        if loop:
            # the reverb tail past the loop end belongs to its start
            n = len(samples)
            tail = out[n:]
            out = out[:n]
            for i, v in enumerate(tail):
                out[i % n] += v
        _write_wav(final, _level(out))
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", str(bitrate), "-q", "2", final, mp3],
                       check=True)
        return open(mp3, "rb").read()


def sound(name):
    if name == "bgm.mp3":
        b = Buf(BARS * BAR)
        bgm(b)
        return _encode(list(b.s), "reverb 50 50 80 pad 0 2", 48, loop=True)
    n = int(name.split("_")[0])
    fn, dur, fx = EFFECTS[n]
    b = Buf(dur)
    fn(b)
    effects = (fx + " pad 0 0.3") if "reverb" in fx else fx
    data = _encode(list(b.s), effects.strip(), 64)
    return data
