#!/usr/bin/env python3
"""Synthesises the game's sounds into content/sounds/*.wav (22050 Hz, mono, 16-bit).

Deterministic: the noise comes from a fixed-seed xorshift generator, so running it
again writes the same bytes. Standard library only.

    python3 scripts/make_sounds.py            # writes content/sounds/
    python3 scripts/make_sounds.py --out DIR  # writes elsewhere (to compare)
"""
import argparse
import math
import os
import struct
import wave

RATE = 22050
TAU = 2.0 * math.pi


class Noise:
    """xorshift32: white noise in [-1, 1] that does not depend on Python's generator."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483647.5 - 1.0


class BandPass:
    """State-variable filter; cutoff may change every sample."""

    def __init__(self, q):
        self.damp = 1.0 / q
        self.low = 0.0
        self.band = 0.0

    def step(self, x, cutoff):
        f = 2.0 * math.sin(math.pi * min(cutoff, RATE / 6.0) / RATE)
        self.low += f * self.band
        high = x - self.low - self.damp * self.band
        self.band += f * high
        return self.band


class LowPass:
    """One-pole low-pass; cutoff may change every sample."""

    def __init__(self):
        self.y = 0.0

    def step(self, x, cutoff):
        a = 1.0 - math.exp(-TAU * cutoff / RATE)
        self.y += a * (x - self.y)
        return self.y


def seconds(n):
    return int(round(n * RATE))


def edges(buf, fade_in=0.001, fade_out=0.01):
    """Short fades so a one-shot starts and ends without a click."""
    a, b = seconds(fade_in), seconds(fade_out)
    for i in range(min(a, len(buf))):
        buf[i] *= i / a
    for i in range(min(b, len(buf))):
        buf[-1 - i] *= i / b
    return buf


def dc_block(buf):
    """Removes the offset that saturating an uneven waveform leaves behind."""
    out, x1, y1 = [], 0.0, 0.0
    for x in buf:
        y1 = x - x1 + 0.995 * y1
        x1 = x
        out.append(y1)
    return out


def normalise(buf, peak):
    top = max(abs(x) for x in buf) or 1.0
    return [x * peak / top for x in buf]


def arrow_go():
    """A whoosh: noise through a band-pass that sweeps up and back down as the arrow passes."""
    n = seconds(0.45)
    noise, bp, bp2 = Noise(0xA7701), BandPass(2.5), BandPass(6.0)
    out = []
    for i in range(n):
        t = i / RATE
        u = t / 0.45
        cutoff = 600.0 + 2600.0 * math.sin(math.pi * min(u * 1.3, 1.0)) ** 2
        env = math.sin(math.pi * min(t / 0.14, 1.0) / 2.0) ** 2 * math.exp(-max(t - 0.14, 0.0) / 0.09)
        x = noise.next()
        whistle = 0.25 * bp2.step(x, cutoff * 1.8)
        out.append(env * (bp.step(x, cutoff) + whistle))
    return edges(normalise(out, 0.8))


def arrow_body_hit():
    """A thud: a sine whose pitch falls fast, a muffled noise slap, a little saturation."""
    n = seconds(0.3)
    noise, lp = Noise(0xB0D1), LowPass()
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = 45.0 + 75.0 * math.exp(-t / 0.04)
        phase += TAU * freq / RATE
        body = math.sin(phase) * math.exp(-t / 0.07)
        slap = lp.step(noise.next(), 900.0) * 3.0 * math.exp(-t / 0.012)
        out.append(math.tanh(1.6 * (body + slap)))
    return edges(normalise(dc_block(out), 0.9))


def arrow_wall_hit():
    """A wooden thunk: a click exciting a few damped wood modes, then the shaft's short quiver."""
    n = seconds(0.38)
    noise = Noise(0x3A11)
    modes = [(190.0, 1.0, 0.085), (430.0, 0.7, 0.06), (790.0, 0.45, 0.042),
             (1270.0, 0.3, 0.028), (2150.0, 0.18, 0.016)]
    out, prev = [], 0.0
    for i in range(n):
        t = i / RATE
        wood = sum(a * math.sin(TAU * f * t) * math.exp(-t / d) for f, a, d in modes)
        x = noise.next()
        click = (x - prev) * math.exp(-t / 0.003)  # differentiated noise: a bright tick
        prev = x
        quiver = 0.28 * math.sin(TAU * 150.0 * t + 0.6 * math.sin(TAU * 23.0 * t))
        quiver *= math.sin(math.pi * min(t / 0.02, 1.0) / 2.0) * math.exp(-t / 0.11)
        out.append(wood + 0.8 * click + quiver)
    return edges(normalise(out, 0.85))


def explosion(seed, length, rumble_hz, tail):
    """A blast: bright noise whose low-pass closes quickly, a deep thump and a rumbling tail."""
    n = seconds(length)
    noise, lp, lp2 = Noise(seed), LowPass(), LowPass()
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        x = noise.next()
        cutoff = 180.0 + 6000.0 * math.exp(-t / 0.12)
        crack = lp.step(x, cutoff) * math.exp(-t / 0.3)
        rumble = lp2.step(x, rumble_hz) * 6.0 * min(t / 0.03, 1.0) * math.exp(-t / tail)
        phase += TAU * (30.0 + 40.0 * math.exp(-t / 0.08)) / RATE
        thump = 0.9 * math.sin(phase) * math.exp(-t / 0.22)
        out.append(math.tanh(2.2 * (crack + rumble + thump)))
    return edges(normalise(dc_block(out), 0.9), fade_out=0.15)


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def theme():
    """A calm loop: four bars of pad chords, a soft bass and a plucked pentatonic tune.

    Every voice is added modulo the loop length, so tails that run past the end
    sound at the start and the loop has no seam.
    """
    beat = 60.0 / 80.0
    bar = 4 * beat
    n = seconds(4 * bar)
    buf = [0.0] * n

    def add(start, length, fn):
        s = seconds(start)
        for i in range(seconds(length)):
            buf[(s + i) % n] += fn(i / RATE)

    chords = [(48, 52, 55), (45, 48, 52), (41, 45, 48), (43, 47, 50)]  # C, Am, F, G
    for k, chord in enumerate(chords):
        for note in chord:
            f = midi_hz(note)
            rise, hold, fall = 0.7, bar - 0.7, 1.2

            def pad(t, f=f, rise=rise, hold=hold, fall=fall):
                if t < rise:
                    env = math.sin(math.pi * t / rise / 2.0) ** 2
                elif t < rise + hold:
                    env = 1.0
                else:
                    env = math.cos(math.pi * min((t - rise - hold) / fall, 1.0) / 2.0) ** 2
                tone = (math.sin(TAU * f * t) + 0.3 * math.sin(TAU * 2.0 * f * t + 0.4)
                        + 0.08 * math.sin(TAU * 3.0 * f * t))
                return 0.12 * env * tone

            add(k * bar - 0.35, rise + hold + fall, pad)
        root = midi_hz(chord[0] - 12)
        for b in (0, 2):
            add(k * bar + b * beat, 1.4,
                lambda t, f=root: 0.35 * math.sin(TAU * f * t) * min(t / 0.01, 1.0) * math.exp(-t / 0.45))

    tune = [[76, None, 79, None, 81, 79, 76, None],
            [72, None, 76, None, 74, 72, 69, None],
            [69, None, 72, None, 74, None, 72, 69],
            [67, None, 74, None, 71, None, None, None]]
    for k, notes in enumerate(tune):
        for j, note in enumerate(notes):
            if note is None:
                continue
            f = midi_hz(note)

            def pluck(t, f=f):
                env = min(t / 0.004, 1.0) * math.exp(-t / 0.55)
                return 0.22 * env * (math.sin(TAU * f * t) + 0.35 * math.sin(TAU * 2.0 * f * t) * math.exp(-t / 0.15)
                                     + 0.12 * math.sin(TAU * 3.0 * f * t) * math.exp(-t / 0.08))

            add(k * bar + j * beat / 2.0, 2.2, pluck)
    return normalise(buf, 0.45)


SOUNDS = {
    "ArrowGo": arrow_go,
    "ArrowBodyHit": arrow_body_hit,
    "ArrowWallHit": arrow_wall_hit,
    "Theme": theme,
    "Explosion": lambda: explosion(0xE1, 1.6, 140.0, 0.55),
    "Explosion2": lambda: explosion(0xE2, 1.9, 110.0, 0.7),
    "Explosion3": lambda: explosion(0xE3, 1.4, 170.0, 0.45),
}


def write(path, samples):
    ints = [max(-32767, min(32767, int(round(x * 32767.0)))) for x in samples]
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(ints), *ints))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "sounds"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, make in SOUNDS.items():
        path = os.path.join(args.out, name + ".wav")
        write(path, make())
        print("%-14s %7d bytes" % (name, os.path.getsize(path)))


if __name__ == "__main__":
    main()
