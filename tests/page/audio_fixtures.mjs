// Audio files made with sox for the page tests (in a temporary directory removed at exit), the
// native analysis of a path through lumoq-inspect, and the fingerprint text's words.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { config } from './page_config.mjs';
import { Refusal } from './shell_double.mjs';

const sox = (...args) => execFileSync('sox', ['-R', ...args], { stdio: 'pipe' });

// 245,704 samples at 44.1 kHz are the fewest that give 24 words.
export const SAMPLES_FOR_24_WORDS = 245704;

export function makeAudio() {
  const dir = mkdtempSync(join(tmpdir(), 'lumoq-page-'));
  process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
  const at = (name) => join(dir, name);
  // 8 s of stereo: a rising tone left, pink noise right.
  sox('-r', '44100', '-n', '-c', '2', '-b', '16', at('music.wav'),
    'synth', '8', 'sine', '300-3000', 'pinknoise', 'vol', '0.5');
  sox(at('music.wav'), '-C', '128', at('music.mp3'));
  for (const [name, samples] of [['words23.wav', SAMPLES_FOR_24_WORDS - 1],
    ['words24.wav', SAMPLES_FOR_24_WORDS]]) {
    sox('-r', '44100', '-n', '-c', '1', '-b', '16', at(name), 'synth', `${samples}s`,
      'sine', '200-2000', 'vol', '0.5');
  }
  writeFileSync(at('noise.mp3'), Buffer.from('this is not audio at all, only text'.repeat(64)));
  return {
    wav: at('music.wav'),
    mp3: at('music.mp3'),
    words23: at('words23.wav'),
    words24: at('words24.wav'),
    garbage: at('noise.mp3'),
  };
}

// The FileReport that "inspect" answers for path, or a Refusal with its error text.
export function inspect(path) {
  const run = spawnSync(config.inspectTool, [path], { encoding: 'utf8' });
  if (run.status !== 0) throw new Refusal(run.stderr.trim());
  return JSON.parse(run.stdout);
}

export const readAudio = (path) => new Uint8Array(readFileSync(path));

export function words(text) {
  const bytes = Buffer.from(text, 'base64');
  return Array.from({ length: bytes.length / 4 }, (_, i) => bytes.readUInt32LE(4 * i));
}

function bits(x) {
  let n = 0;
  for (let v = x >>> 0; v; v &= v - 1) n++;
  return n;
}

// The least mean of differing bits per word over the offsets -1, 0 and +1 words.
export function bestMeanDifferingBits(a, b) {
  let best = Infinity;
  for (const offset of [-1, 0, 1]) {
    let sum = 0;
    let count = 0;
    for (let i = Math.max(0, -offset); i < a.length && i + offset < b.length; i++) {
      sum += bits(a[i] ^ b[i + offset]);
      count++;
    }
    if (count) best = Math.min(best, sum / count);
  }
  return best;
}
