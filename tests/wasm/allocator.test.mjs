// The module's allocator as the host sees it through lf_alloc and lf_free.
import test from 'node:test';
import assert from 'node:assert/strict';
import { FingerprintModule } from './module.mjs';
import { random } from './signals.mjs';

const INITIAL_BYTES = 17 * 65536;

test('size 0 gives address 1 and freeing it does nothing', () => {
  const m = new FingerprintModule();
  assert.equal(m.alloc(0), 1);
  m.free(1, 0);
  assert.equal(m.memory.buffer.byteLength, INITIAL_BYTES);
});

test('sizes of 2^31 or more trap', () => {
  const m = new FingerprintModule();
  for (const size of [2 ** 31, 2 ** 31 + 8, 2 ** 32 - 1]) {
    assert.throws(() => m.exports.lf_alloc(size), WebAssembly.RuntimeError, `size ${size}`);
  }
  assert.ok(m.alloc(16) >= INITIAL_BYTES, 'the instance still allocates after the traps');
});

// Fills every live block with its own byte and checks that no other block overwrote it.
function checkDisjoint(m, blocks) {
  const mark = (n) => (n % 251) + 1;
  const bytesOf = ({ address, size }) => new Uint8Array(m.memory.buffer, address, size);
  blocks.forEach((block, n) => bytesOf(block).fill(mark(n)));
  blocks.forEach((block, n) => {
    assert.ok(bytesOf(block).every((b) => b === mark(n)),
      `block ${n} of ${block.size} bytes at ${block.address} overwritten`);
  });
}

test('blocks are 8-aligned, lie beyond the initial memory and never overlap', () => {
  const m = new FingerprintModule();
  const sizes = [1, 7, 8, 9, 24, 100, 4096, 65536, 65537, 300000, 3, 5];
  const blocks = sizes.map((size) => ({ address: m.alloc(size), size }));
  for (const { address, size } of blocks) {
    assert.equal(address % 8, 0, `address ${address} for ${size} bytes`);
    assert.ok(address >= INITIAL_BYTES);
    assert.ok(address + size <= m.memory.buffer.byteLength);
  }
  checkDisjoint(m, blocks);

  // Free every other block, allocate a mix again (reusing and splitting freed space).
  const kept = blocks.filter((_, n) => n % 2 === 0);
  blocks.filter((_, n) => n % 2 === 1).forEach(({ address, size }) => m.free(address, size));
  const again = [2, 16, 4000, 70000, 9, 65536].map((size) => ({ address: m.alloc(size), size }));
  checkDisjoint(m, [...kept, ...again]);
});

test('the memory grows by whole pages only when no freed block fits', () => {
  const m = new FingerprintModule();
  const size = 3 * 1024 * 1024 + 5;
  const first = m.alloc(size);
  const grown = m.memory.buffer.byteLength;
  assert.equal(grown % 65536, 0);
  assert.ok(grown >= first + size);
  m.free(first, size);
  for (let round = 0; round < 20; ++round) {
    const small = m.alloc(1000);
    const big = m.alloc(size - 2000);
    m.free(big, size - 2000);
    m.free(small, 1000);
  }
  assert.equal(m.alloc(size), first, 'the freed and merged space is used again');
  assert.equal(m.memory.buffer.byteLength, grown);
});

test('a free whose size does not fit the block traps and keeps the block', () => {
  const m = new FingerprintModule();
  const address = m.alloc(100);
  for (const wrong of [1, 4, 99, 101, 104, 1000000, 2 ** 31, 2 ** 32 - 1]) {
    assert.throws(() => m.free(address, wrong), WebAssembly.RuntimeError, `size ${wrong}`);
  }
  m.free(address, 100);
  assert.throws(() => m.free(address, 100), WebAssembly.RuntimeError, 'a second free');
});

test('random allocations and frees keep blocks intact and merge all free space', () => {
  const m = new FingerprintModule();
  const next = random(11);
  const live = [];
  for (let step = 0; step < 3000; ++step) {
    if (live.length > 0 && next() < 0.45) {
      const [{ address, size }] = live.splice(Math.floor(next() * live.length), 1);
      m.free(address, size);
    } else {
      const size = 1 + Math.floor(next() ** 3 * 200000);
      live.push({ address: m.alloc(size), size });
    }
    if (step % 500 === 499) checkDisjoint(m, live);
  }
  checkDisjoint(m, live);
  live.forEach(({ address, size }) => m.free(address, size));
  // Everything freed lies in one block again: the whole heap fits without growing.
  const grown = m.memory.buffer.byteLength;
  const whole = grown - INITIAL_BYTES - 8;
  assert.equal(m.alloc(whole), INITIAL_BYTES + 8);
  assert.equal(m.memory.buffer.byteLength, grown);
});
