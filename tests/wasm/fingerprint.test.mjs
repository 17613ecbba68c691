// lf_fingerprint, lf_out_ptr and the words slot.
import test from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { EXPORT_NAMES, FingerprintModule, exportsOf, importsOf } from './module.mjs';
import { chirp, music, noise, tones } from './signals.mjs';

const SILENCE_WORD = 0x256df977;

test('the module imports nothing and exports the nine names in order', () => {
  assert.deepEqual(importsOf(), []);
  assert.deepEqual(exportsOf().map((e) => e.name), EXPORT_NAMES);
});

test('before any call the slots hold nothing at their initial addresses', () => {
  const m = new FingerprintModule();
  assert.equal(m.outPtr(), 4);
  assert.equal(m.strPtr(), 1);
  assert.deepEqual(m.words(0), new Uint32Array(0));
  assert.equal(m.text(0), '');
  assert.deepEqual(m.alignment(), { offset: 0, meanBits: 0, overlap: 0 });
});

test('word counts at 44,100 Hz around the first and the 24th word', () => {
  const m = new FingerprintModule();
  for (const [count, words] of [[120123, 0], [120124, 1], [245703, 23], [245704, 24]]) {
    assert.equal(m.fingerprint(new Float32Array(count), 44100).length, words, `${count} samples`);
  }
});

test('silence gives the silence word at every step, at the fast path and resampled', () => {
  const m = new FingerprintModule();
  for (const [rate, count] of [[11025, 61426], [48000, 300000]]) {
    const words = m.fingerprint(new Float32Array(count), rate);
    assert.ok(words.length >= 24);
    assert.ok(words.every((w) => w === SILENCE_WORD), `${rate} Hz`);
  }
});

// The module's own words never change: SHA-256 of the words (little-endian) of 20 s of each
// generated signal, as the scalar build of the module gave them. A build that vectorises, or any
// other change of the module's arithmetic, must give every bit of them.
const FIXED_WORDS = [
  [noise, 11025, 140,
    '9883c2d44551bad990ea29b7ef96032693e409277ade9d67d0ff6c8f45fdf5ec'],
  [tones, 11025, 140,
    '9999765e5898ee3cacca283daaec166744f01d42ad98ba517edc11e1a3d1645e'],
  [chirp, 11025, 140,
    'c998617e64270a2c118f4cdd80a8632950281f66d2405cf8caa0ba3b90d4e713'],
  [music, 11025, 140,
    '077b840d6822a8f94133456e5c4ddd6a738b1b4a7f772cd45ffae8f8a94ac0da'],
  [noise, 22050, 140,
    '8cfc8ea79801a824914f8d8a166926d7b3651f235db291469eeb6c2e1bc59460'],
  [tones, 22050, 140,
    '9999765e5898ee3cacca283daaec166744f01d42ad98ba517edc11e1a3d1645e'],
  [chirp, 22050, 140,
    'c998617e64270a2c118f4cdd80a8632950281f66d2405cf8caa0ba3b90d4e713'],
  [music, 22050, 140,
    '7a715a832825336a4f5647223c731619bab916fa7fb54d19436c4d21ac7f8099'],
  [noise, 44100, 140,
    '5acafdd6fd7748ded167545e6e9390d7f4a2de3794984234d275705f63558c18'],
  [tones, 44100, 140,
    '9999765e5898ee3cacca283daaec166744f01d42ad98ba517edc11e1a3d1645e'],
  [chirp, 44100, 140,
    'c998617e64270a2c118f4cdd80a8632950281f66d2405cf8caa0ba3b90d4e713'],
  [music, 44100, 140,
    '7a715a832825336a4f5647223c731619bab916fa7fb54d19436c4d21ac7f8099'],
  [noise, 48000, 140,
    '6e980f04ae1d62b1b4870214684f8e3866dd116543381b04caef5303f752e1c4'],
  [tones, 48000, 140,
    '9999765e5898ee3cacca283daaec166744f01d42ad98ba517edc11e1a3d1645e'],
  [chirp, 48000, 140,
    'f293d997da38f7d00eeae08934e5e9096697113382fc4434ba8b3a43ac47169a'],
  [music, 48000, 140,
    '00062bc6b0de1c4de90e0646c8e339ce5440c7e3a5809d7bef441ef7d490a58b'],
];

test('the words of generated signals are the fixed ones, bit for bit', () => {
  const m = new FingerprintModule();
  for (const [make, rate, count, digest] of FIXED_WORDS) {
    const words = m.fingerprint(make(20, rate), rate);
    const what = `${make.name} at ${rate} Hz`;
    assert.equal(words.length, count, what);
    assert.equal(createHash('sha256').update(new Uint8Array(words.buffer)).digest('hex'), digest,
      what);
  }
});

test('no samples give no words at any rate and release the previous words', () => {
  const m = new FingerprintModule();
  for (const rate of [0, 1, 11025, 44100, 0xffffffff]) {
    assert.equal(m.fingerprint(new Float32Array(40000), 11025).length, 8);
    assert.notEqual(m.outPtr(), 4);
    assert.equal(m.fingerprintAt(m.alloc(0), 0, rate), 0, `rate ${rate}`);
    assert.equal(m.outPtr(), 4);
  }
});

// Every case traps and must leave the words of the call before in place.
test('traps keep the previous words', () => {
  const m = new FingerprintModule();
  const before = m.fingerprint(music(8, 22050), 22050);
  const address = m.outPtr();
  const end = m.memory.buffer.byteLength;
  const one = m.place(new Float32Array([0.25]));
  const cases = [
    ['rate 0 with one sample', () => m.fingerprintAt(one, 1, 0)],
    // 11025 × 97392 ≥ 2^30 resampled samples; 97391 would be just below.
    ['a resampled length of 2^30', () => m.fingerprintAt(m.alloc(97392 * 4), 97392, 1)],
    ['samples ending beyond the memory', () => m.fingerprintAt(end - 8, 3, 44100)],
    ['a start beyond the memory', () => m.fingerprintAt(end + 8, 0, 44100)],
  ];
  for (const [name, call] of cases) {
    assert.throws(call, WebAssembly.RuntimeError, name);
    assert.equal(m.outPtr(), address, name);
    assert.deepEqual(m.words(before.length), before, name);
  }
});

test('repeated calls release the earlier words: the memory stops growing', () => {
  const m = new FingerprintModule();
  const samples = music(10, 44100);
  const first = m.fingerprint(samples, 44100);
  // The second call holds its new words beside the first call's until it releases them.
  assert.deepEqual(m.fingerprint(samples, 44100), first);
  const grown = m.memory.buffer.byteLength;
  for (let round = 0; round < 4; ++round) {
    assert.deepEqual(m.fingerprint(samples, 44100), first);
    assert.equal(m.memory.buffer.byteLength, grown);
  }
});

// The only way to trap while a slot is being replaced is a damaged block: here the size that the
// allocator records just before the words block (its header's second field) is overwritten, so
// releasing the old words traps. The slot then stays busy and its exports trap from then on.
test('a trap while the words are replaced leaves the words slot busy', () => {
  const m = new FingerprintModule();
  m.fingerprint(new Float32Array(40000), 11025);
  new Uint32Array(m.memory.buffer, m.outPtr() - 4, 1)[0] = 12345;
  assert.throws(() => m.fingerprintAt(m.alloc(0), 0, 11025), WebAssembly.RuntimeError);
  assert.throws(() => m.outPtr(), WebAssembly.RuntimeError);
  assert.throws(() => m.fingerprintAt(m.alloc(0), 0, 11025), WebAssembly.RuntimeError);
  assert.equal(m.iscc([]), 'ISCC:EIAQAAAAAAAAAAAA', 'the other slots still work');
});
