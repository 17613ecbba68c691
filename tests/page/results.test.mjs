// The drawn result: name line, AI-training box, both lists with their entries, notes and codes;
// every text from a file or the registry goes in as text.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { computed, dropPaths, openPage, outBlocks, startSuite, textOf, until } from './harness.mjs';
import { skipReason } from './page_config.mjs';
import { ShellDouble } from './shell_double.mjs';

const FILE = {
  path: '/music/take.wav', name: 'take.wav', bytes: 1000, file_sha256: 'f'.repeat(64),
  audio_sha256: 'a'.repeat(64), fingerprint: 'AAAA', iscc: 'ISCC:EIAFROMINSPECT', seconds: 125.4,
};
const NOTE = 'The same sound in a different file: re-encoded, trimmed, quieter or cut from a longer track.';
const T1 = Date.UTC(2024, 0, 2, 3, 4, 5);
const T2 = Date.UTC(2024, 5, 6, 7, 8, 9);
const T3 = Date.UTC(2025, 1, 3, 4, 5, 6);

const registration = (s, extra = {}) => ({ id: `id-${Math.random()}`, holds: true, s, ...extra });
const ada = registration({
  handle: 'ada', title: 'Take', kind: 'track', attested_at: T2, via: 'account',
  reservation: { train_ai: 'n', policy: 'https://ada.example/terms' },
});
const keyed = registration({ title: 'Take (edit)', kind: 'stem', attested_at: T3, via: 'key' },
  { holds: false });
const bo = registration({
  handle: 'bo', title: 'Long take', kind: 'sample', attested_at: T1, via: 'account',
  reservation: { train_ai: 'y', policy: null },
}, { match: { at_seconds: 61.5, overlap_seconds: 12.25, mean_differing_bits: 3.04 } });
// A statement whose text was not JSON.
const unreadable = { id: 'x', holds: false, s: null, statement: 'not json' };

let suite;
before(async () => { if (!skipReason) suite = await startSuite(); });
after(async () => { await suite?.close(); });

async function drawn(got, file = FILE) {
  const double = new ShellDouble()
    .on('manager', () => ({ running: false }))
    .on('inspect', () => file)
    .on('lookup', () => got);
  const opened = await openPage(suite, double);
  await dropPaths(opened.page, [file.path]);
  await until(opened.page, () => document.querySelector('#out .codes, #out .err'));
  return opened;
}

const localTime = (page, ms, dateOnly = false) =>
  page.evaluate(([t, d]) => (d ? new Date(t).toLocaleDateString() : new Date(t).toLocaleString()),
    [ms, dateOnly]);

test('registrations in both lists', { skip: skipReason }, async () => {
  const { page, close } = await drawn({ exact: [ada, keyed], iscc: 'ISCC:EIAFROMLOOKUP', recording: [bo, unreadable] });
  const [t1, t2, t3] = [await localTime(page, T1), await localTime(page, T2), await localTime(page, T3)];
  assert.deepEqual(await outBlocks(page), [
    'take.wav · 2:05',
    // The earliest of both lists is the recording match.
    'AI trainingAllowed. @bo allows AI training on it.',
    'This file',
    `Owner of record@adaTake · track · registered ${t2}` +
      'Registered from their LUMOQ account · reserved from AI trainingSigned by LUMOQ: checked here.',
    `a LUMOQ accountTake (edit) · stem · registered ${t3}` +
      "Registered with a machine's hardware keyThe signature does not check out: do not rely on this.",
    'This recording',
    NOTE,
    `@boLong take · sample · registered ${t1}` +
      'Found at 1:02 of their recording, over 12.3 s · 3.0 of 32 bits differ' +
      'Registered from their LUMOQ account · AI training allowed' +
      'Signed by LUMOQ: checked here.',
    "a LUMOQ account— · — · registered —Registered with a machine's hardware key" +
      'The signature does not check out: do not rely on this.',
    'Register as yours',
    'To register ownership, install and open LUMOQ License Manager on this computer and sign in: ' +
      'it holds the key that signs your claim. Until then, Fingerprint looks up and verifies only.',
    'Codes',
    `file ${'f'.repeat(64)}\naudio ${'a'.repeat(64)}\nISCC:EIAFROMLOOKUP`,
  ]);
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#out > *')].map((e) => e.className)), [
    'name', 'res', 'label', 'entry', 'entry', 'label', 'note', 'entry', 'entry', 'label', 'note', 'label', 'codes',
  ]);
  assert.equal(await textOf(page, '.name span'), ' · 2:05');
  assert.equal(await textOf(page, '.res b'), 'Allowed. ');
  assert.equal(await computed(page, '.res b', 'color'), 'rgb(217, 255, 63)');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.entry')].map((e) =>
    [...e.children].map((c) => c.className).join(' '))), [
    'lead who meta how sig ok', 'who meta how sig no', 'who meta meta how sig ok', 'who meta how sig no',
  ]);
  assert.equal(await computed(page, '.sig.no', 'color'), 'rgb(255, 59, 33)');
  assert.equal(await computed(page, '.sig.ok', 'color'), 'rgb(217, 255, 63)');
  assert.equal(await computed(page, '.codes', 'whiteSpace'), 'pre-line');
  await close();
});

test('AI-training box, owner of record and notes, case by case', { skip: skipReason }, async () => {
  const reserved = registration({ handle: 'ada', attested_at: T1, reservation: { train_ai: 'n', policy: 'https://t.example' } });
  const silent = registration({ attested_at: T1 });
  const cases = [
    ['only recording matches: the first is the owner of record', { exact: [], recording: [bo, ada] },
      'AI trainingAllowed. @bo allows AI training on it.', ['lead who meta meta how sig ok', 'who meta how sig ok']],
    ['a policy ends the sentence without a full stop', { exact: [reserved], recording: [] },
      'AI trainingReserved. @ada reserves this recording from AI training — licensing: https://t.example', null],
    ['no reservation, no handle', { exact: [silent], recording: [] },
      'AI trainingThe owner of record has not said.', null],
    ['an unreadable statement sorts last', { exact: [unreadable, silent], recording: [] },
      'AI trainingThe owner of record has not said.', null],
    ['only an unreadable statement', { exact: [unreadable], recording: [] },
      'AI trainingThe owner of record has not said.', null],
  ];
  for (const [what, got, box, entries] of cases) {
    const { page, close } = await drawn({ iscc: null, ...got });
    assert.equal(await textOf(page, '#out .res'), box, what);
    if (entries) {
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.entry')].map((e) =>
        [...e.children].map((c) => c.className).join(' '))), entries, what);
    }
    await close();
  }
  const { page, close } = await drawn({ exact: [], iscc: null, recording: [] });
  assert.deepEqual(await outBlocks(page), [
    'take.wav · 2:05', 'No one has registered this with LUMOQ.', 'Register as yours',
    'To register ownership, install and open LUMOQ License Manager on this computer and sign in: ' +
      'it holds the key that signs your claim. Until then, Fingerprint looks up and verifies only.',
    'Codes',
    `file ${'f'.repeat(64)}\naudio ${'a'.repeat(64)}\nISCC:EIAFROMINSPECT`,
  ]);
  await close();
});

test('the length after the name and the codes, from what "inspect" gave', { skip: skipReason }, async () => {
  const cases = [
    [{ seconds: 59.6 }, 'take.wav · 1:00'],
    [{ seconds: 125.4 }, 'take.wav · 2:05'],
    [{ seconds: 0.4 }, 'take.wav · 0:00'],
    [{ seconds: 0 }, 'take.wav'],
    [{ seconds: null }, 'take.wav'],
  ];
  for (const [change, name] of cases) {
    const { page, close } = await drawn({ exact: [], iscc: null, recording: [] }, { ...FILE, ...change });
    assert.equal(await textOf(page, '#out .name'), name);
    await close();
  }
  const { page, close } = await drawn({ exact: [], iscc: null, recording: [] },
    { ...FILE, audio_sha256: null, iscc: null, fingerprint: 'AAAA' });
  assert.equal(await textOf(page, '#out .codes'), `file ${'f'.repeat(64)}`);
  await close();
});

test('markup in a file name, a statement or a match shows as text', { skip: skipReason }, async () => {
  const markup = '<img src=x onerror="document.title=1"><b>bold</b>';
  const file = { ...FILE, name: `${markup}.wav` };
  const hostile = registration({
    handle: markup, title: markup, kind: markup, attested_at: T1, via: markup,
    reservation: { train_ai: 'n', policy: markup },
  }, { match: { at_seconds: 1, overlap_seconds: 2, mean_differing_bits: 3 } });
  const { page, close } = await drawn({ exact: [], iscc: markup, recording: [hostile] }, file);
  assert.equal(await page.evaluate(() => document.querySelectorAll('#out img, #out .entry b, .name b').length), 0);
  assert.equal(await textOf(page, '#out .name'), `${markup}.wav · 2:05`);
  assert.equal(await textOf(page, '#out .who'), `@${markup}`);
  assert.ok((await textOf(page, '#out .res')).endsWith(`— licensing: ${markup}`));
  assert.ok((await textOf(page, '#out .codes')).endsWith(`\n${markup}`));
  assert.equal(await page.title(), 'LUMOQ Fingerprint');
  await close();
});

test('a match that lacks its numbers reads with dashes; a negative position keeps its sign', { skip: skipReason }, async () => {
  const cases = [
    [{}, 'Found at — of their recording, over — s · — of 32 bits differ'],
    [{ at_seconds: '61', overlap_seconds: null, mean_differing_bits: 3 },
      'Found at — of their recording, over — s · 3.0 of 32 bits differ'],
    [{ at_seconds: -4.6, overlap_seconds: 0, mean_differing_bits: 0.05 },
      'Found at -0:05 of their recording, over 0.0 s · 0.1 of 32 bits differ'],
  ];
  for (const [match, line] of cases) {
    const { page, close } = await drawn({ exact: [], iscc: null, recording: [registration({ attested_at: T1 }, { match })] });
    assert.equal(await page.evaluate(() => document.querySelectorAll('#out .entry .meta')[1].textContent), line);
    await close();
  }
});

test('an empty title or kind is drawn empty; only an absent one reads as a dash', { skip: skipReason }, async () => {
  const missing = undefined;
  // [title, kind, attested_at]; a key whose value is `missing` is left out of the statement.
  const cases = [
    ['', '', T1, ' ·  · registered {T1}'],
    ['', 'track', T1, ' · track · registered {T1}'],
    ['Take', '', T1, 'Take ·  · registered {T1}'],
    [null, 'stem', T1, '— · stem · registered {T1}'],
    ['Take', null, T1, 'Take · — · registered {T1}'],
    [missing, missing, T1, '— · — · registered {T1}'],
    ['', null, missing, ' · — · registered —'],
  ];
  const statement = ([title, kind, attested_at]) =>
    Object.fromEntries(Object.entries({ title, kind, attested_at }).filter(([, v]) => v !== missing));
  const { page, close } = await drawn({ exact: cases.map((c) => registration(statement(c))), iscc: null, recording: [] });
  const t1 = await localTime(page, T1);
  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll('#out .entry')].map((e) => e.querySelector('.meta').textContent)),
    cases.map((c) => c[3].replace('{T1}', t1)));
  await close();
});
