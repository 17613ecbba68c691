// The road of one dropped file: "inspect", the web view's fingerprint through "read_audio", the
// decoder and the real module, "lookup", and the error block.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import {
  bestMeanDifferingBits, inspect, makeAudio, readAudio, words,
} from './audio_fixtures.mjs';
import {
  dropPaths, openPage, outBlocks, startSuite, textOf, until, untilHere, waitForText,
} from './harness.mjs';
import { skipReason } from './page_config.mjs';
import { Refusal, ShellDouble, held } from './shell_double.mjs';

const NOT_RUNNING = { error: 'LUMOQ License Manager is not running', running: false };
const NOBODY = { exact: [], iscc: null, recording: [] };

let suite;
let audio;
before(async () => {
  if (skipReason) return;
  audio = makeAudio();
  suite = await startSuite();
});
after(async () => { await suite?.close(); });

// A double whose commands work on real files: the native analysis and the file's bytes.
function realFiles(overrides = {}) {
  return new ShellDouble()
    .on('manager', () => NOT_RUNNING)
    .on('inspect', ({ path }) => ({ ...inspect(path), ...overrides }))
    .on('read_audio', ({ path }) => readAudio(path))
    .on('lookup', () => NOBODY);
}

async function lookupOf(page, double) {
  await until(page, () => document.querySelector('#out .name'));
  const lookups = double.callsOf('lookup');
  assert.equal(lookups.length, 1, await textOf(page, '#out'));
  return lookups[0];
}

test('a fingerprint from "inspect": no "read_audio", steps from reading to asking', { skip: skipReason }, async () => {
  const inspected = held();
  const asked = held();
  const report = inspect(audio.wav);
  const double = new ShellDouble()
    .on('manager', () => NOT_RUNNING)
    .on('inspect', () => inspected.promise)
    .on('lookup', () => asked.promise);
  const { page, close } = await openPage(suite, double);
  await dropPaths(page, [audio.wav]);
  await waitForText(page, '#out', 'Reading the file…');
  assert.equal(await page.evaluate(() => document.querySelector('#out').firstChild.className), 'step');
  inspected.resolve(report);
  await waitForText(page, '#out', 'Asking LUMOQ…');
  assert.deepEqual(double.callsOf('lookup'), [
    { hashes: [report.audio_sha256, report.file_sha256], fingerprint: report.fingerprint },
  ]);
  asked.resolve({ ...NOBODY, iscc: 'ISCC:EIAFROMREGISTRY' });
  await waitForText(page, '#out .name', 'music.wav · 0:08');
  assert.deepEqual(double.callsOf('read_audio'), []);
  assert.equal(await textOf(page, '#out .codes'),
    `file ${report.file_sha256}\naudio ${report.audio_sha256}\nISCC:EIAFROMREGISTRY`);
  await close();
});

test('an MP3 is fingerprinted in the web view: close to the native words of its WAV', { skip: skipReason }, async () => {
  const fetched = held();
  const double = realFiles().on('read_audio', async ({ path }) => {
    await fetched.promise;
    return readAudio(path);
  });
  const { page, close } = await openPage(suite, double);
  await dropPaths(page, [audio.mp3]);
  await waitForText(page, '#out', 'Fingerprinting the sound…');
  fetched.resolve();
  const { hashes, fingerprint } = await lookupOf(page, double);
  const report = inspect(audio.mp3);
  assert.deepEqual(hashes, [report.file_sha256]);
  const native = words(inspect(audio.wav).fingerprint);
  const page_ = words(fingerprint);
  assert.ok(Math.abs(page_.length - native.length) <= 1, `${page_.length} vs ${native.length} words`);
  assert.ok(bestMeanDifferingBits(page_, native) <= 3, 'differing bits');
  assert.equal(await textOf(page, '#out .name'), 'music.mp3 · 0:08');
  assert.equal(await textOf(page, '#out .codes'), `file ${report.file_sha256}`);
  await close();
});

test('a WAV fingerprinted in the web view gives the native words', { skip: skipReason }, async () => {
  const double = realFiles({ fingerprint: null });
  const { page, close } = await openPage(suite, double);
  await dropPaths(page, [audio.wav]);
  const { fingerprint } = await lookupOf(page, double);
  const native = words(inspect(audio.wav).fingerprint);
  const got = words(fingerprint);
  assert.equal(got.length, native.length);
  assert.ok(bestMeanDifferingBits(got, native) < 0.1, 'differing bits');
  assert.equal(fingerprint.length, 4 * Math.ceil((4 * got.length) / 3));
  await close();
});

test('a fingerprint text only from 24 words; the decoded length is shown', { skip: skipReason }, async () => {
  for (const [path, count, name] of [[audio.words23, 0, 'words23.wav · 0:06'],
    [audio.words24, 24, 'words24.wav · 0:06']]) {
    // Without the native fingerprint, as "inspect" answers for a file that is too short.
    const double = realFiles({ fingerprint: null, seconds: 99 });
    const { page, close } = await openPage(suite, double);
    await dropPaths(page, [path]);
    const { fingerprint } = await lookupOf(page, double);
    if (count === 0) {
      assert.equal(fingerprint, null);
    } else {
      assert.deepEqual(words(fingerprint).length, count);
      assert.ok(bestMeanDifferingBits(words(fingerprint), words(inspect(path).fingerprint)) < 1);
    }
    assert.equal(await textOf(page, '#out .name'), name);
    await close();
  }
});

test('failures of the web-view step are silent: the registry is asked by hash alone', { skip: skipReason }, async () => {
  const cases = [
    ['"read_audio" refused', (d) => d.on('read_audio', () => { throw new Refusal('this file is over 1 GB'); })],
    ['bytes the decoder refuses', (d) => d.on('read_audio', () => readAudio(audio.garbage))],
    ['the module cannot be fetched', () => suite.server.withdrawModule()],
  ];
  for (const [what, arrange] of cases) {
    const double = realFiles({ seconds: null });
    arrange(double);
    const { page, close } = await openPage(suite, double);
    await dropPaths(page, [audio.mp3]);
    const lookup = await lookupOf(page, double);
    assert.deepEqual(lookup, { hashes: [inspect(audio.mp3).file_sha256], fingerprint: null }, what);
    assert.equal(await textOf(page, '#out .name'), 'music.mp3', what);
    assert.equal(await page.evaluate(() => document.querySelector('#out .err')), null, what);
    if (suite.server.state.moduleServed) {
      await close();
      continue;
    }
    // The module is fetched again at the next file once it can be.
    suite.server.restoreModule();
    await dropPaths(page, [audio.mp3]);
    await until(page, () => document.querySelector('#out .name')?.textContent.includes('0:08'));
    assert.equal(double.callsOf('lookup').length, 2);
    assert.equal(words(double.callsOf('lookup')[1].fingerprint).length > 24, true);
    await close();
  }
});

test('the module is fetched once for the life of the page', { skip: skipReason }, async () => {
  const double = realFiles({ fingerprint: null });
  // Counted from before the page loads: it may fetch the module while idle, before any drop.
  const before = suite.server.state.requests.filter((r) => r.endsWith('.wasm')).length;
  const { page, close } = await openPage(suite, double);
  for (const path of [audio.words24, audio.mp3]) {
    await dropPaths(page, [path]);
    await until(page, () => document.querySelector('#out .name'));
    await page.evaluate(() => document.getElementById('out').replaceChildren());
  }
  assert.equal(double.callsOf('lookup').filter((l) => l.fingerprint).length, 2);
  assert.equal(suite.server.state.requests.filter((r) => r.endsWith('.wasm')).length - before, 1);
  await close();
});

test('the module is fetched while the page is idle, before any file is dropped', { skip: skipReason }, async () => {
  const fetched = () => suite.server.state.requests.filter((r) => r.endsWith('.wasm')).length;
  const before = fetched();
  const { page, close } = await openPage(suite, realFiles());
  for (let waited = 0; fetched() === before && waited < 60000; waited += 50) {
    await new Promise((resolve) => { setTimeout(resolve, 50); });
  }
  assert.equal(fetched() - before, 1);
  assert.deepEqual(await outBlocks(page), []);
  await close();
});

test('a refused "inspect" or "lookup" ends in the error block with the text unchanged', { skip: skipReason }, async () => {
  const cases = [
    ['inspect', 'cannot read /music/gone.wav: No such file or directory (os error 2)'],
    ['lookup', 'LUMOQ did not answer: error sending request for url (https://registry.example/verify/ab)'],
    ['lookup', '<b>not bold</b> & <img src=x>'],
  ];
  for (const [command, text] of cases) {
    const double = realFiles().on(command, () => { throw new Refusal(text); });
    const { page, close } = await openPage(suite, double);
    await dropPaths(page, [audio.wav]);
    await until(page, () => document.querySelector('#out .err'));
    assert.deepEqual(await outBlocks(page), [text]);
    assert.equal(await page.evaluate(() => document.querySelector('#out .err').childElementCount), 0);
    if (command === 'inspect') {
      assert.deepEqual(double.callsOf('read_audio'), []);
      assert.deepEqual(double.callsOf('lookup'), []);
    }
    await close();
  }
});

test('only the latest drop writes to the results area', { skip: skipReason }, async () => {
  const first = held();
  const double = realFiles().on('inspect', ({ path }) =>
    (path === audio.wav ? first.promise : inspect(path)));
  const { page, close } = await openPage(suite, double);
  await dropPaths(page, [audio.wav]);
  await dropPaths(page, [audio.words24]);
  await waitForText(page, '#out .name', 'words24.wav · 0:06');
  first.resolve(inspect(audio.wav));
  // The first drop's road goes on to its lookup; then a moment for its answer not to be drawn.
  await untilHere(() => double.callsOf('lookup').length === 2);
  await until(page, () => false, null, 500);
  assert.equal(double.callsOf('lookup').length, 2);
  assert.equal(await textOf(page, '#out .name'), 'words24.wav · 0:06');
  await close();
});
