// lf_iscc, lf_str_ptr and the text slot.
import test from 'node:test';
import assert from 'node:assert/strict';
import { FingerprintModule } from './module.mjs';

const repeat = (count, word) => new Array(count).fill(word);

test('ISCC Audio-Code texts', () => {
  const m = new FingerprintModule();
  const cases = [
    [[], 'ISCC:EIAQAAAAAAAAAAAA'],
    [repeat(24, 0x12345678), 'ISCC:EIARENCWPAJDIVTY'],
    [[...repeat(12, 0), ...repeat(12, 0xffffffff)], 'ISCC:EIA7777774AAAAAA'],
    [[...repeat(12, 0xffffffff), ...repeat(13, 0)], 'ISCC:EIAQAAAAAD777777'],
  ];
  for (const [words, text] of cases) assert.equal(m.iscc(words), text, `${words.length} words`);
});

test('lf_iscc returns 21 and a trap keeps the previous text', () => {
  const m = new FingerprintModule();
  const address = m.place(Uint32Array.from(repeat(24, 0x12345678)));
  assert.equal(m.exports.lf_iscc(address, 24), 21);
  const text = m.strPtr();
  const end = m.memory.buffer.byteLength;
  assert.throws(() => m.exports.lf_iscc(end - 4, 2), WebAssembly.RuntimeError);
  assert.equal(m.strPtr(), text);
  assert.equal(m.text(21), 'ISCC:EIARENCWPAJDIVTY');
});

// As for the words slot: a damaged text block makes its release trap mid-replacement.
test('a trap while the text is replaced leaves the text slot busy', () => {
  const m = new FingerprintModule();
  m.iscc([1, 2, 3]);
  new Uint32Array(m.memory.buffer, m.strPtr() - 4, 1)[0] = 12345;
  assert.throws(() => m.iscc([]), WebAssembly.RuntimeError);
  assert.throws(() => m.strPtr(), WebAssembly.RuntimeError);
  assert.equal(m.fingerprint(new Float32Array(40000), 11025).length, 8, 'the words slot still works');
});
