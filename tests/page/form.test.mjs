// The registration section: the two notes, the form's fields, its one check, and the states of a
// press (waiting, registered, failed).
import test, { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { computed, dropPaths, openPage, startSuite, textOf, until, waitForText } from './harness.mjs';
import { skipReason } from './page_config.mjs';
import { Refusal, ShellDouble, held } from './shell_double.mjs';

const SIGNED_IN = { account: 'ada@example.org', enrolled: true, handle: 'ada', running: true };
const NOT_SIGNED_IN = { account: null, enrolled: false, handle: null, running: true };
const NOT_RUNNING = { error: 'LUMOQ License Manager is not running', running: false };
const INSTALL = 'To register ownership, install and open LUMOQ License Manager on this computer and sign in: ' +
  'it holds the key that signs your claim. Until then, Fingerprint looks up and verifies only.';
const SIGN_IN = 'To register ownership, sign in to LUMOQ License Manager on this computer: it holds the key that signs your claim.';
const WAITING = 'Waiting for you to approve it in LUMOQ License Manager…';
const TERMS_RULE = 'Licensing terms are an https:// address.';
const NOBODY = { exact: [], iscc: null, recording: [] };
const T1 = Date.UTC(2024, 0, 2, 3, 4, 5);

const report = (name, fingerprint = 'FINGERPRINT') => ({
  path: `/music/${name}`, name, bytes: 1, file_sha256: 'f'.repeat(64), audio_sha256: null,
  fingerprint, iscc: null, seconds: 3,
});

let suite;
before(async () => { if (!skipReason) suite = await startSuite(); });
after(async () => { await suite?.close(); });

// Opens the page with the given status and drops one file; resolves once the result is drawn.
async function withResult({ status = SIGNED_IN, file = report('take.final.wav'), got = NOBODY, register, clock = false } = {}) {
  const double = new ShellDouble()
    .on('inspect', () => file)
    .on('lookup', () => got)
    .on('register', register ?? (() => ({ id: 'reg-1', verify: 'https://lumoq.example/v/reg-1' })));
  double.on('manager', () => (status === 'held' ? held().promise : status));
  const opened = await openPage(suite, double, { clock });
  if (status !== 'held') await until(opened.page, () => document.getElementById('lm').className !== 'lm');
  await dropPaths(opened.page, [file.path]);
  await until(opened.page, () => document.querySelector('#out .codes'));
  return { ...opened, double };
}

const section = (page) => page.evaluate(() => {
  const labels = [...document.querySelectorAll('#out .label')];
  const at = labels.findIndex((l) => l.textContent === 'Register as yours');
  return labels[at].nextElementSibling?.textContent ?? null;
});

test('the notes when no form can be offered', { skip: skipReason }, async () => {
  for (const [status, note] of [['held', INSTALL], [NOT_RUNNING, INSTALL], [NOT_SIGNED_IN, SIGN_IN]]) {
    const { page, close } = await withResult({ status });
    assert.equal(await section(page), note, JSON.stringify(status));
    assert.equal(await page.evaluate(() => document.querySelector('#out button')), null);
    await close();
  }
});

test('the form: its fields at start, in order', { skip: skipReason }, async () => {
  const { page, close } = await withResult();
  assert.deepEqual(await page.evaluate(() => {
    const form = [...document.querySelectorAll('#out .label')]
      .find((l) => l.textContent === 'Register as yours').parentElement;
    return {
      children: [...form.children].map((e) => e.tagName + (e.className ? `.${e.className}` : '')),
      title: [form.querySelector('input').value, form.querySelector('input').placeholder,
        form.querySelector('input').maxLength],
      kinds: [...form.querySelectorAll('option')].map((o) => [o.value, o.textContent]),
      kind: form.querySelector('select').value,
      group: [...form.querySelector('fieldset').children].map((e) => e.tagName),
      legend: form.querySelector('legend').textContent,
      options: [...form.querySelectorAll('fieldset label')].map((l) =>
        [l.querySelector('input').name, l.querySelector('input').value, l.querySelector('input').checked,
          l.textContent, l.querySelector('small')?.textContent ?? null]),
      terms: [form.querySelector('fieldset > input').value, form.querySelector('fieldset > input').placeholder],
      button: [form.querySelector('button').textContent, form.querySelector('button').disabled],
      result: form.querySelector('.done').textContent,
    };
  }), {
    children: ['DIV.label', 'INPUT', 'SELECT', 'FIELDSET', 'BUTTON', 'DIV.done'],
    title: ['take.final', 'Title', 200],
    kinds: ['track', 'stem', 'sample', 'loop', 'rack', 'midi', 'other'].map((k) => [k, k]),
    kind: 'track',
    group: ['LEGEND', 'LABEL', 'LABEL', 'INPUT'],
    legend: 'AI training',
    options: [
      ['train', 'n', true,
        'Reserve it from AI trainingA text-and-data-mining reservation any AI developer can find by the sound itself.',
        'A text-and-data-mining reservation any AI developer can find by the sound itself.'],
      ['train', 'y', false, 'Allow AI training', null],
    ],
    terms: ['', 'Licensing terms (optional): https://…'],
    button: ['Register as mine', false],
    result: '',
  });
  assert.equal(await computed(page, '#out button', 'textTransform'), 'uppercase');
  assert.equal(await computed(page, '#out legend', 'textTransform'), 'uppercase');
  await close();
});

test('the title is the name without its last extension; typing stops at 200 characters', { skip: skipReason }, async () => {
  const long = `${'x'.repeat(240)}.wav`;
  for (const [name, title] of [['take.final.wav', 'take.final'], ['song', 'song'], ['.wav', ''],
    ['song.', 'song.'], [long, 'x'.repeat(240)]]) {
    const { page, close } = await withResult({ file: report(name) });
    assert.equal(await page.inputValue('#out input'), title, name);
    if (name === long) {
      await page.focus('#out input');
      await page.keyboard.press('End');
      await page.keyboard.type('abc');
      assert.equal(await page.inputValue('#out input'), title);
    }
    await close();
  }
});

test('licensing terms: the one check, and what goes out', { skip: skipReason }, async () => {
  const cases = [
    ['http://ada.example/terms', TERMS_RULE],
    ['HTTPS://ada.example/terms', TERMS_RULE],
    ['  ftp://x ', TERMS_RULE],
    ['   ', null],
    ['  https://ada.example/terms  ', 'https://ada.example/terms'],
  ];
  for (const [terms, expected] of cases) {
    const { page, close, double } = await withResult();
    await page.fill('#out fieldset > input', terms);
    await page.click('#out button');
    if (expected === TERMS_RULE) {
      await waitForText(page, '#out .err', TERMS_RULE);
      assert.deepEqual(double.callsOf('register'), [], terms);
      assert.equal(await page.isEnabled('#out button'), true);
    } else {
      await until(page, () => !document.querySelector('#out button'));
      assert.deepEqual(double.callsOf('register').map((c) => c.reservation), [
        { train_ai: 'n', policy: expected }], terms);
    }
    await close();
  }
});

test('a press: waiting, then registered; the claim as the form holds it', { skip: skipReason }, async () => {
  const answer = held();
  const { page, close, double } = await withResult({ register: () => answer.promise });
  await page.fill('#out input', '  My take  ');
  await page.selectOption('#out select', 'stem');
  await page.check('#out input[value="y"]');
  await page.fill('#out fieldset > input', 'https://ada.example/terms');
  await page.click('#out button');
  await waitForText(page, '#out .done', WAITING);
  assert.equal(await page.isDisabled('#out button'), true);
  assert.equal(await computed(page, '#out button', 'opacity'), '0.4');
  assert.deepEqual(double.callsOf('register'), [{
    path: '/music/take.final.wav', title: '  My take  ', kind: 'stem', fingerprint: 'FINGERPRINT',
    reservation: { train_ai: 'y', policy: 'https://ada.example/terms' },
  }]);
  answer.resolve({ id: 'reg-1', verify: 'https://lumoq.example/v/reg-1' });
  await waitForText(page, '#out .done', 'Registered · reg-1\nAnyone can check it: https://lumoq.example/v/reg-1');
  assert.equal(await page.evaluate(() => document.querySelector('#out button')), null);
  assert.equal(await computed(page, '#out .done', 'userSelect'), 'text');
  await close();
});

test('a failed press shows the text and can be pressed again', { skip: skipReason }, async () => {
  let calls = 0;
  const register = () => {
    calls += 1;
    if (calls === 1) throw new Refusal('not registered');
    return { id: 'reg-2', verify: 'https://lumoq.example/v/reg-2' };
  };
  const { page, close, double } = await withResult({ file: report('take.wav', null), register });
  await page.click('#out button');
  await waitForText(page, '#out .err', 'not registered');
  assert.equal(await computed(page, '#out .err', 'color'), 'rgb(255, 59, 33)');
  assert.equal(await page.isEnabled('#out button'), true);
  await page.click('#out button');
  await waitForText(page, '#out .done', 'Registered · reg-2\nAnyone can check it: https://lumoq.example/v/reg-2');
  assert.deepEqual(double.callsOf('register').map((c) => c.fingerprint), [null, null]);
  await close();
});

test('a reply without the identifier or the address says which is missing', { skip: skipReason }, async () => {
  const cases = [
    [null, 'Registered, but LUMOQ License Manager sent no identifier for it.\nLUMOQ License Manager sent no address to check it.'],
    [{ id: 'reg-3' }, 'Registered · reg-3\nLUMOQ License Manager sent no address to check it.'],
    [{ verify: 'https://v' }, 'Registered, but LUMOQ License Manager sent no identifier for it.\nAnyone can check it: https://v'],
  ];
  for (const [reply, text] of cases) {
    const { page, close } = await withResult({ register: () => reply });
    await page.click('#out button');
    await waitForText(page, '#out .done', text);
    assert.equal(await page.evaluate(() => document.querySelector('#out button')), null);
    await close();
  }
});

test('the warning names the earliest registration, also a recording match', { skip: skipReason }, async () => {
  const earlier = (handle) => ({ id: 'e', holds: true, s: { handle, attested_at: T1 } });
  const later = { id: 'l', holds: true, s: { handle: 'cy', attested_at: T1 + 1 } };
  for (const [got, by] of [[{ exact: [later], recording: [earlier('ada')] }, '@ada'],
    [{ exact: [earlier(null), later], recording: [] }, 'another account']]) {
    const { page, close } = await withResult({ got: { iscc: null, ...got } });
    const date = await page.evaluate((t) => new Date(t).toLocaleDateString(), T1);
    assert.equal(await textOf(page, '#out .warn'),
      `Already registered by ${by} (${date}). Registering adds your claim after theirs, in its history.`);
    await close();
  }
  const { page, close } = await withResult();
  assert.equal(await page.evaluate(() => document.querySelector('#out .warn')), null);
  await close();
});

test('the form drawn while signed in stays after the status changes', { skip: skipReason }, async () => {
  const { page, close, double } = await withResult({ clock: true });
  double.on('manager', () => NOT_RUNNING);
  await page.clock.runFor(5000);
  await until(page, () => document.getElementById('lm').className === 'lm bad');
  assert.ok(double.callsOf('manager').length >= 2);
  assert.equal(await page.isEnabled('#out button'), true);
  await close();
});

test('a long address in the error or the result block breaks onto the next line at the narrowest window', { skip: skipReason }, async () => {
  const digits = '0123456789abcdef'.repeat(4);
  const failed = `LUMOQ did not answer: error sending request for url (https://registry.lumoq.example/verify/${digits})`;
  const verify = `https://lumoq.example/verify/${digits}`;
  const cases = [
    ['err', () => { throw new Refusal(failed); }, failed],
    ['done', () => ({ id: 'reg-1', verify }), `Registered · reg-1\nAnyone can check it: ${verify}`],
  ];
  for (const [style, register, text] of cases) {
    const { page, close } = await withResult({ register });
    await page.setViewportSize({ width: 420, height: 760 }); // the window's minimum width
    await page.click('#out button');
    await until(page, ([s, d]) => document.querySelector(`#out .${s}`)?.textContent.includes(d), [style, digits]);
    const block = await page.evaluate((s) => {
      const b = document.querySelector(`#out .${s}`);
      return b && { text: b.textContent, scroll: b.scrollWidth, client: b.clientWidth };
    }, style);
    assert.equal(block?.text, text, style);
    assert.ok(block.scroll <= block.client, `${style}: ${block.scroll} > ${block.client}`);
    await close();
  }
});
