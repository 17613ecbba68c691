// The module's words against the native engine's for the same mono samples. The two builds
// use different FFTs and math libraries, so a word may differ in a rare bit where a classifier
// value lies within the last bits of a threshold, never by more.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FingerprintModule } from './module.mjs';
import { chirp, music, noise, tones } from './signals.mjs';

const helper = process.env.LUMOQ_NATIVE_WORDS;
const SECONDS = 20;

function nativeWords(samples, rate, dir) {
  const file = join(dir, 'samples.f32');
  writeFileSync(file, new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength));
  const text = execFileSync(helper, [file, String(rate)], { encoding: 'latin1' });
  return Uint32Array.from(text.split('\n').filter((line) => line !== ''),
    (line) => parseInt(line, 16));
}

function bitsDiffering(x, y) {
  let n = 0;
  for (let d = (x ^ y) >>> 0; d; d &= d - 1) ++n;
  return n;
}

test('module and native engine agree on generated signals', { skip: !helper }, (t) => {
  const m = new FingerprintModule();
  const dir = mkdtempSync(join(tmpdir(), 'lumoq-wasm-'));
  let total = 0;
  let equal = 0;
  let worst = 0;
  try {
    for (const rate of [11025, 22050, 44100, 48000]) {
      for (const [name, make] of [['noise', noise], ['tones', tones], ['chirp', chirp],
        ['music', music]]) {
        const samples = make(SECONDS, rate);
        const native = nativeWords(samples, rate, dir);
        const module = m.fingerprint(samples, rate);
        assert.equal(module.length, native.length, `${name} at ${rate} Hz: word count`);
        assert.ok(module.length > 100);
        module.forEach((word, k) => {
          const bits = bitsDiffering(word, native[k]);
          if (bits === 0) ++equal;
          worst = Math.max(worst, bits);
        });
        total += module.length;
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  t.diagnostic(`${equal} of ${total} words equal (${((100 * equal) / total).toFixed(3)}%), ` +
    `at most ${worst} bits differ in a word`);
  assert.ok(equal >= 0.999 * total, `${equal} of ${total} words equal`);
  assert.ok(worst <= 2, `a word differs in ${worst} bits`);
});
