// Pictures of the main states at the window's size at start, written to LUMOQ_PAGE_SHOTS for a
// person to look at: the page at load, a drag over it, a result with both lists and the form, a
// finished registration and the error block.
import test, { after, before } from 'node:test';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { dropPaths, openPage, startSuite, until } from './harness.mjs';
import { config, skipReason } from './page_config.mjs';
import { Refusal, ShellDouble, emit } from './shell_double.mjs';

const skip = skipReason || (!config.shotsDir && 'LUMOQ_PAGE_SHOTS is not set');
const SIGNED_IN = { account: 'ada@example.org', enrolled: true, handle: 'ada', running: true };
const FILE = {
  path: '/music/Night Drive (stem).wav', name: 'Night Drive (stem).wav', bytes: 1,
  file_sha256: '5593f921635d4a71e247be783743b1f4a7eec702f534ac8b4eede26aacff40ef',
  audio_sha256: 'b4bae843ac72fc69adb26279625615b45223a62d5b406485826c1687f2d6570d',
  fingerprint: 'AAAA', iscc: 'ISCC:EIAXNPFSUZ3LZMRO', seconds: 214.6,
};
const GOT = {
  iscc: 'ISCC:EIAXNPFSUZ3LZMRO',
  exact: [{ id: '1', holds: true, s: {
    handle: 'mara', title: 'Night Drive', kind: 'stem', attested_at: Date.UTC(2025, 2, 4, 18, 20),
    via: 'account', reservation: { train_ai: 'n', policy: 'https://mara.example/licensing' } } }],
  recording: [
    { id: '2', holds: true, match: { at_seconds: 61.5, overlap_seconds: 12.25, mean_differing_bits: 3.04 },
      s: { handle: 'mara', title: 'Night Drive (album)', kind: 'track', attested_at: Date.UTC(2024, 10, 1, 9, 0),
        via: 'account', reservation: { train_ai: 'n', policy: 'https://mara.example/licensing' } } },
    { id: '3', holds: false, match: { at_seconds: 3, overlap_seconds: 8, mean_differing_bits: 5.6 },
      s: { title: 'night drive edit', kind: 'loop', attested_at: Date.UTC(2025, 5, 1, 12, 0), via: 'key' } },
  ],
};

let suite;
before(async () => {
  if (skip) return;
  mkdirSync(config.shotsDir, { recursive: true });
  suite = await startSuite();
});
after(async () => { await suite?.close(); });

const shoot = (page, name) =>
  page.screenshot({ path: join(config.shotsDir, `${name}.png`), fullPage: true });

test('screenshots of the main states', { skip }, async () => {
  const double = new ShellDouble()
    .on('manager', () => SIGNED_IN)
    .on('inspect', ({ path }) => {
      if (path.endsWith('broken.wav')) throw new Refusal('cannot read /music/broken.wav: not a WAV file');
      return FILE;
    })
    .on('lookup', () => GOT)
    .on('register', () => ({ id: 'lmq_01JQ7Z3K2', verify: 'https://lumoq.example/verify/lmq_01JQ7Z3K2' }));
  const { page, close } = await openPage(suite, double);
  await until(page, () => document.getElementById('lm').className === 'lm ok');
  await page.evaluate(() => document.fonts.ready);
  await shoot(page, '1-start');
  await emit(page, 'drag-enter', {});
  await shoot(page, '2-drag-over');
  await dropPaths(page, [FILE.path]);
  await until(page, () => document.querySelector('#out .codes'));
  await shoot(page, '3-result');
  await page.fill('#out fieldset > input', 'https://mara.example/licensing');
  await page.click('#out button');
  await until(page, () => !document.querySelector('#out button'));
  await shoot(page, '4-registered');
  await dropPaths(page, ['/music/broken.wav']);
  await until(page, () => document.querySelector('#out .err'));
  await shoot(page, '5-error');
  await close();
});
