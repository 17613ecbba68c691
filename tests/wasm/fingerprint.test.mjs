// lf_fingerprint, lf_out_ptr and the words slot.
import test from 'node:test';
import assert from 'node:assert/strict';
import { EXPORT_NAMES, FingerprintModule, exportsOf, importsOf } from './module.mjs';
import { music } from './signals.mjs';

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
