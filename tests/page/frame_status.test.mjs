// The frame, the status line with its poll, and the drop zone's drag states.
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { computed, dropPaths, openPage, startSuite, textOf, waitForText } from './harness.mjs';
import { skipReason } from './page_config.mjs';
import { Refusal, ShellDouble, emit, held } from './shell_double.mjs';

const NOT_RUNNING =
  "LUMOQ License Manager is not running. Lookups work; registering needs it (it holds this machine's key).";
const NOT_SIGNED_IN =
  'LUMOQ License Manager is running but this machine is not signed in. Sign in there to register.';
const SIGNED_IN = 'LUMOQ License Manager · signed in as ';

const ACID = 'rgb(217, 255, 63)';
const FLARE = 'rgb(255, 59, 33)';
const FAINT = 'rgb(98, 98, 107)';

let suite;
before(async () => { if (!skipReason) suite = await startSuite(); });
after(async () => { await suite?.close(); });

test('the frame at load, before LUMOQ License Manager has answered', { skip: skipReason }, async () => {
  const double = new ShellDouble().on('manager', () => held().promise);
  // The clock stands still, so that the poll's next tick cannot come while the frame is read.
  const { page, close } = await openPage(suite, double, { clock: true });
  assert.equal(await page.title(), 'LUMOQ Fingerprint');
  assert.deepEqual(await page.evaluate(() => ({
    lang: document.documentElement.lang,
    charset: document.characterSet,
    viewport: document.querySelector('meta[name=viewport]').content,
    styles: document.querySelectorAll('style').length,
    scripts: [...document.scripts].map((s) => s.type),
    inBody: document.body.lastElementChild.tagName,
    card: [...document.querySelector('.card').children].map((e) => `${e.tagName}.${e.className}#${e.id}`),
    live: document.getElementById('out').getAttribute('aria-live'),
  })), {
    lang: 'en', charset: 'UTF-8', viewport: 'width=device-width, initial-scale=1', styles: 1,
    scripts: ['module'], inBody: 'SCRIPT',
    card: ['H1.#', 'P.sub#', 'DIV.lm#lm', 'DIV.drop#drop', 'DIV.#out'], live: 'polite',
  });
  assert.equal(await textOf(page, 'h1'), 'Fingerprint');
  assert.equal(await computed(page, 'h1', 'textTransform'), 'uppercase');
  assert.equal(await computed(page, '.card', 'content', '::before'), '"LUMOQ"');
  assert.equal(await textOf(page, '.sub'),
    'Who owns this recording, in any file, and what they say about AI training. Registering ' +
    "your own needs LUMOQ License Manager on this computer, signed in: it signs your claim with this machine's key.");
  assert.equal(await textOf(page, '#lm'), 'Looking for LUMOQ License Manager…');
  assert.equal(await page.evaluate(() => document.getElementById('lm').className), 'lm');
  assert.equal(await computed(page, '#lm', 'color'), FAINT);
  assert.equal(await computed(page, '#lm', 'content', '::before'), 'none');
  assert.equal(await textOf(page, '#drop'),
    'Drop a track, a stem, a sample or a clip' +
    'WAV, AIFF, FLAC, MP3, AAC. Only its fingerprint and hashes leave this computer.');
  assert.equal(await textOf(page, '#drop small'),
    'WAV, AIFF, FLAC, MP3, AAC. Only its fingerprint and hashes leave this computer.');
  assert.equal(await textOf(page, '#out'), '');
  assert.equal(await computed(page, 'body', 'backgroundColor'), 'rgb(8, 8, 10)');
  assert.deepEqual(double.callsOf('manager').length, 1);
  await close();
});

// Each row is one answer of "manager"; the poll asks again every 5000 ms and each answer
// rewrites the line.
const STATUSES = [
  [{ error: 'LUMOQ License Manager is not running: open it', running: false }, NOT_RUNNING, 'bad'],
  [{ account: null, enrolled: false, handle: null, running: true }, NOT_SIGNED_IN, 'bad'],
  [{ account: 'ada@example.org', enrolled: true, handle: 'ada', running: true },
    `${SIGNED_IN}@ada · ada@example.org`, 'ok'],
  [{ account: 'ada@example.org', enrolled: true, handle: null, running: true },
    `${SIGNED_IN}ada@example.org`, 'ok'],
  [{ account: null, enrolled: true, handle: null, running: true }, SIGNED_IN, 'ok'],
  [{ account: '', enrolled: 'yes', handle: 'ada', running: true }, `${SIGNED_IN}@ada · `, 'ok'],
  [{ account: 'a', enrolled: 0, handle: 'ada', running: true }, NOT_SIGNED_IN, 'bad'],
  [{ account: null, enrolled: null, handle: null, running: true }, NOT_SIGNED_IN, 'bad'],
  [{ enrolled: true, running: false }, NOT_RUNNING, 'bad'],
];

test('the status line follows every answer of the 5000 ms poll', { skip: skipReason }, async () => {
  let answer = STATUSES[0][0];
  const double = new ShellDouble().on('manager', () => answer);
  const { page, close } = await openPage(suite, double, { clock: true });
  for (const [i, [status, text, mark]] of STATUSES.entries()) {
    answer = status;
    if (i > 0) await page.clock.runFor(5000);
    assert.equal(double.callsOf('manager').length, i + 1);
    await waitForText(page, '#lm', text);
    assert.equal(await page.evaluate(() => document.getElementById('lm').className), `lm ${mark}`);
    assert.equal(await computed(page, '#lm', 'color'), mark === 'bad' ? FLARE : FAINT);
    assert.equal(await computed(page, '#lm', 'backgroundColor', '::before'),
      mark === 'ok' ? ACID : 'rgba(0, 0, 0, 0)');
  }
  await close();
});

test('a refused status call leaves the line as it was and the next tick asks again', { skip: skipReason }, async () => {
  let refuse = false;
  const double = new ShellDouble().on('manager', () => {
    if (refuse) throw new Refusal('the window is closing');
    return STATUSES[2][0];
  });
  const { page, close } = await openPage(suite, double, { clock: true });
  await waitForText(page, '#lm', STATUSES[2][1]);
  refuse = true;
  await page.clock.runFor(10000);
  assert.equal(double.callsOf('manager').length, 3);
  assert.equal(await textOf(page, '#lm'), STATUSES[2][1]);
  assert.equal(await page.evaluate(() => document.getElementById('lm').className), 'lm ok');
  refuse = false;
  double.on('manager', () => STATUSES[1][0]);
  await page.clock.runFor(5000);
  await waitForText(page, '#lm', NOT_SIGNED_IN);
  await close();
});

test('polls do not wait for each other: answers apply in their order of arrival', { skip: skipReason }, async () => {
  const replies = [held(), held()];
  const double = new ShellDouble().on('manager', () => replies[double.callsOf('manager').length - 1].promise);
  const { page, close } = await openPage(suite, double, { clock: true });
  await page.clock.runFor(5000);
  assert.equal(double.callsOf('manager').length, 2);
  replies[1].resolve(STATUSES[2][0]);
  await waitForText(page, '#lm', STATUSES[2][1]);
  replies[0].resolve(STATUSES[0][0]);
  await waitForText(page, '#lm', NOT_RUNNING);
  await close();
});

const isOver = (page) => page.evaluate(() => document.getElementById('drop').className);

test('drag states of the drop zone, and which drops start work', { skip: skipReason }, async () => {
  const double = new ShellDouble()
    .on('manager', () => STATUSES[0][0])
    .on('inspect', () => held().promise);
  const { page, close } = await openPage(suite, double);
  assert.equal(await isOver(page), 'drop');
  await emit(page, 'drag-enter', {});
  assert.equal(await isOver(page), 'drop over');
  assert.equal(await computed(page, '#drop', 'borderTopColor'), ACID);
  assert.equal(await computed(page, '#drop', 'color'), 'rgb(246, 245, 243)');
  await emit(page, 'drag-leave', {});
  assert.equal(await isOver(page), 'drop');
  assert.equal(await computed(page, '#drop', 'borderTopStyle'), 'dashed');
  // Drops that name no usable first path: the zone goes plain and nothing is worked on.
  for (const payload of [{}, { paths: [] }, { paths: [''] }, { paths: 'a.wav' }, null]) {
    await emit(page, 'drag-enter', {});
    await emit(page, 'drag-drop', payload);
    assert.equal(await isOver(page), 'drop', JSON.stringify(payload));
  }
  assert.equal(await textOf(page, '#out'), '');
  // Several files at once: only the first is worked on.
  await emit(page, 'drag-enter', {});
  await dropPaths(page, ['/music/first.wav', '/music/second.wav']);
  assert.equal(await isOver(page), 'drop');
  await waitForText(page, '#out', 'Reading the file…');
  assert.deepEqual(double.callsOf('inspect'), [{ path: '/music/first.wav' }]);
  await close();
});
