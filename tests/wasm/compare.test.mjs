// lf_compare and lf_compare_out: voting on shared 12-bit keys, then the best 8 offsets by bits.
import test from 'node:test';
import assert from 'node:assert/strict';
import { FingerprintModule } from './module.mjs';
import { random } from './signals.mjs';

// Words whose keys (top 12 bits) all differ, with random lower bits.
function distinctKeys(count, seed) {
  const next = random(seed);
  return Array.from({ length: count }, (_, i) =>
    ((i * 37 + 5) % 4096 << 20 | Math.floor(next() * 0x100000)) >>> 0);
}

const w = 0xabc12345;
const v = 0x12312345; // another key than w

test('alignment cases', () => {
  const a = distinctKeys(60, 3);
  const sameKey = (low) => ((0x5a5 << 20) | low) >>> 0;
  const cases = [
    ['b equal to a', a, a, { offset: 0, meanBits: 0, overlap: 60 }],
    ['b is a from position 10 on', a, a.slice(10), { offset: 10, meanBits: 0, overlap: 50 }],
    ['equal votes: the higher offset', [w, w], [w], { offset: 1, meanBits: 0, overlap: 1 }],
    ['b starts before a', [w], [v, w], { offset: -1, meanBits: 0, overlap: 1 }],
    // b = [x]: offsets 0 … 8 get one vote each; offset 0 would match exactly, but only the
    // eight highest offsets are compared, and the first of them (8) keeps its tie.
    ['nine offsets: only the best 8 are compared',
      [sameKey(0), ...repeat(8, sameKey(0xff))], [sameKey(0)],
      { offset: 8, meanBits: 8, overlap: 1 }],
    ['eight offsets: the lowest mean wins',
      [sameKey(0), ...repeat(7, sameKey(0xff))], [sameKey(0)],
      { offset: 0, meanBits: 0, overlap: 1 }],
    // Offsets 0 and -1 both get 3 votes (0 ranks first); the means run over every pair of
    // the overlap: offset 0 has (0 + 1 + 2 + 13) / 4 = 4, offset -1 has (0 + 1 + 6) / 3.
    ['a later candidate with a lower mean', [w, w ^ 1, w ^ 3, v], [w, w, w, (w ^ 0xf0) >>> 0],
      { offset: -1, meanBits: 7 / 3, overlap: 3 }],
  ];
  const m = new FingerprintModule();
  for (const [name, ra, rb, expected] of cases) {
    assert.equal(m.compare(ra, rb), 1, name);
    assert.deepEqual(m.alignment(), expected, name);
  }
});

test('no alignment leaves the last result as it was', () => {
  const m = new FingerprintModule();
  assert.equal(m.compare([], [w]), 0);
  assert.deepEqual(m.alignment(), { offset: 0, meanBits: 0, overlap: 0 });
  assert.equal(m.compare([w, w], [w]), 1);
  const last = m.alignment();
  for (const [a, b] of [[[], [w]], [[w], []], [[w, w], [v, v]]]) {
    assert.equal(m.compare(a, b), 0);
    assert.deepEqual(m.alignment(), last);
  }
  const end = m.memory.buffer.byteLength;
  assert.throws(() => m.exports.lf_compare(end - 4, 2, end - 4, 1), WebAssembly.RuntimeError);
  assert.deepEqual(m.alignment(), last);
});

// An empty side ends the call at once, before either range is looked at.
test('an empty side returns 0 whatever the addresses', () => {
  const m = new FingerprintModule();
  const word = m.place(Uint32Array.from([w]));
  const beyond = m.memory.buffer.byteLength + 64;
  for (const [a, aCount, b, bCount] of [[beyond, 0, word, 1], [word, 1, beyond, 0],
    [word, 0, beyond, 5], [beyond, 5, word, 0], [beyond, 0, beyond, 0]]) {
    assert.equal(m.exports.lf_compare(a, aCount, b, bCount), 0, `${aCount} and ${bCount} words`);
  }
  assert.deepEqual(m.alignment(), { offset: 0, meanBits: 0, overlap: 0 });
});

function repeat(count, word) {
  return new Array(count).fill(word);
}
