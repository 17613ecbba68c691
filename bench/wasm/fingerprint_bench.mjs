// Times lf_fingerprint on 4 minutes of 44,100 Hz audio in Node beside the native engine on one
// thread, on the same samples. Not a test: run it by hand on a quiet machine.
//
//   node bench/wasm/fingerprint_bench.mjs [build dir] [runs]
//
// The build directory (default "build") must hold lumoq-fingerprint.wasm and
// lumoq-native-words. Each side's fastest of `runs` (default 3) is reported.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { music } from '../../tests/wasm/signals.mjs';

const buildDir = process.argv[2] ?? 'build';
const runs = Math.max(1, Number(process.argv[3] ?? 3));
const RATE = 44100;
const SECONDS = 240;

const samples = music(SECONDS, RATE);
const { exports } = new WebAssembly.Instance(
  new WebAssembly.Module(readFileSync(join(buildDir, 'lumoq-fingerprint.wasm'))), {});

function moduleRun() {
  const address = exports.lf_alloc(samples.byteLength) >>> 0;
  new Float32Array(exports.memory.buffer, address, samples.length).set(samples);
  const start = performance.now();
  const words = exports.lf_fingerprint(address, samples.length, RATE) >>> 0;
  const seconds = (performance.now() - start) / 1000;
  exports.lf_free(address, samples.byteLength);
  return { seconds, words };
}

// The first run also pays for compiling the hot functions' optimised code.
const moduleRuns = Array.from({ length: runs }, moduleRun);
const moduleBest = Math.min(...moduleRuns.map((r) => r.seconds));
const { words } = moduleRuns[0];

const dir = mkdtempSync(join(tmpdir(), 'lumoq-wasm-bench-'));
let nativeBest;
try {
  const file = join(dir, 'samples.f32');
  writeFileSync(file, new Uint8Array(samples.buffer));
  nativeBest = Number(execFileSync(join(buildDir, 'lumoq-native-words'),
    [file, String(RATE), '--time', String(runs)], { encoding: 'latin1' }));
} finally {
  rmSync(dir, { recursive: true, force: true });
}

console.log(`${SECONDS} s at ${RATE} Hz, ${words} words, fastest of ${runs}`);
console.log(`module (Node ${process.version}): ${moduleBest.toFixed(3)} s ` +
  `(runs: ${moduleRuns.map((r) => r.seconds.toFixed(3)).join(', ')})`);
console.log(`native, one thread:  ${nativeBest.toFixed(3)} s`);
console.log(`ratio: ${(moduleBest / nativeBest).toFixed(2)}x (target: at most 3x)`);
