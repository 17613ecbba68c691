// Generated test audio: deterministic noise, tones, chirps and music-like mixes.

// mulberry32: a small seeded generator, so every run sees the same samples.
export function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function make(seconds, rate, sampleAt) {
  const samples = new Float32Array(Math.round(seconds * rate));
  for (let i = 0; i < samples.length; ++i) samples[i] = sampleAt(i / rate, i);
  return samples;
}

export function noise(seconds, rate, seed = 1) {
  const next = random(seed);
  return make(seconds, rate, () => (next() * 2 - 1) * 0.5);
}

export function tones(seconds, rate) {
  const parts = [[220, 0.3], [330, 0.2], [1244.5, 0.1], [2793.8, 0.05]];
  return make(seconds, rate, (t) => {
    const swell = 0.6 + 0.4 * Math.sin(2 * Math.PI * 0.3 * t);
    return swell * parts.reduce((sum, [f, a]) => sum + a * Math.sin(2 * Math.PI * f * t), 0);
  });
}

// Exponential sweep from 40 Hz to 5 kHz and back down, every 6 s.
export function chirp(seconds, rate) {
  const low = 40;
  const high = 5000;
  const period = 6;
  const k = Math.log(high / low) / (period / 2);
  let phase = 0;
  return make(seconds, rate, (t) => {
    const u = t % period;
    const f = u < period / 2 ? low * Math.exp(k * u) : high * Math.exp(-k * (u - period / 2));
    phase += (2 * Math.PI * f) / rate;
    return 0.4 * Math.sin(phase);
  });
}

// Notes with harmonics and decaying envelopes, a bass line and a little noise.
export function music(seconds, rate, seed = 7) {
  const next = random(seed);
  const scale = [0, 2, 3, 5, 7, 8, 10];
  const noteLength = 0.25;
  const notes = Array.from({ length: Math.ceil(seconds / noteLength) + 1 }, () =>
    261.63 * 2 ** (scale[Math.floor(next() * scale.length)] / 12 + Math.floor(next() * 2)));
  const bass = notes.map((f, n) => (n % 8 < 4 ? f / 4 : f / 3));
  const hiss = random(seed + 1);
  return make(seconds, rate, (t) => {
    const n = Math.floor(t / noteLength);
    const u = t - n * noteLength;
    const envelope = Math.exp(-6 * u);
    let v = 0;
    for (let h = 1; h <= 4; ++h) v += (0.25 / h) * Math.sin(2 * Math.PI * notes[n] * h * t);
    v = v * envelope + 0.2 * Math.sin(2 * Math.PI * bass[n] * t);
    return v + (hiss() - 0.5) * 0.02;
  });
}
