// Loads the built fingerprint module (path in LUMOQ_WASM_MODULE) and wraps its exports the way
// the page calls them. Every helper makes its memory views after the calls that may grow it.
import { readFileSync } from 'node:fs';

const modulePath = process.env.LUMOQ_WASM_MODULE;
if (!modulePath) {
  throw new Error('LUMOQ_WASM_MODULE must name the built lumoq-fingerprint.wasm');
}
const compiled = new WebAssembly.Module(readFileSync(modulePath));

export const EXPORT_NAMES = [
  'memory', 'lf_alloc', 'lf_compare', 'lf_compare_out', 'lf_fingerprint', 'lf_free', 'lf_iscc',
  'lf_out_ptr', 'lf_str_ptr',
];

export function exportsOf() {
  return WebAssembly.Module.exports(compiled);
}

export function importsOf() {
  return WebAssembly.Module.imports(compiled);
}

export class FingerprintModule {
  constructor() {
    this.exports = new WebAssembly.Instance(compiled, {}).exports;
  }

  get memory() {
    return this.exports.memory;
  }

  alloc(size) {
    return this.exports.lf_alloc(size) >>> 0;
  }

  free(address, size) {
    this.exports.lf_free(address, size);
  }

  outPtr() {
    return this.exports.lf_out_ptr() >>> 0;
  }

  strPtr() {
    return this.exports.lf_str_ptr() >>> 0;
  }

  // Copies a typed array into a fresh block; returns its address.
  place(values) {
    const address = this.alloc(values.byteLength);
    new Uint8Array(this.memory.buffer, address, values.byteLength)
      .set(new Uint8Array(values.buffer, values.byteOffset, values.byteLength));
    return address;
  }

  // The raw call: samples already in memory at `address`.
  fingerprintAt(address, count, rate) {
    return this.exports.lf_fingerprint(address, count, rate) >>> 0;
  }

  // The words currently in the words slot.
  words(count) {
    return new Uint32Array(this.memory.buffer, this.outPtr(), count).slice();
  }

  // The page's calling order: place the samples, fingerprint, free, copy the words out.
  fingerprint(samples, rate) {
    const address = this.place(samples);
    const count = this.fingerprintAt(address, samples.length, rate);
    this.free(address, samples.byteLength);
    return this.words(count);
  }

  iscc(words) {
    const address = this.place(Uint32Array.from(words));
    const length = this.exports.lf_iscc(address, words.length) >>> 0;
    this.free(address, words.length * 4);
    return this.text(length);
  }

  text(length) {
    const bytes = new Uint8Array(this.memory.buffer, this.strPtr(), length);
    return Buffer.from(bytes).toString('latin1');
  }

  // 1 and the alignment, or 0 and null.
  compare(a, b) {
    const pa = this.place(Uint32Array.from(a));
    const pb = this.place(Uint32Array.from(b));
    const found = this.exports.lf_compare(pa, a.length, pb, b.length);
    this.free(pa, a.length * 4);
    this.free(pb, b.length * 4);
    return found;
  }

  alignment() {
    const [offset, meanBits, overlap] =
      new Float64Array(this.memory.buffer, this.exports.lf_compare_out() >>> 0, 3);
    return { offset, meanBits, overlap };
  }
}
