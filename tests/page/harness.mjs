// One headless Chromium per test file, one fresh context and page per test: the page served by
// page_server.mjs, the shell double attached before the page's script runs. close() fails the test
// when the page threw, broke its policy, or the double itself failed.
import assert from 'node:assert/strict';
import { chromium } from '../node_modules/playwright-core/index.mjs';
import { config } from './page_config.mjs';
import { startPageServer } from './page_server.mjs';
import { emit } from './shell_double.mjs';

// What the closed network of the test machines needs; Playwright adds a new empty
// --user-data-dir of its own.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// The window's size at start.
export const WINDOW = { width: 520, height: 760 };

// How long a test waits for anything (the browser, the page, its double) before it calls it a
// hang: on a busy machine what takes a second at rest can take half a minute.
export const HANG_MS = 120_000;

// Where a test's fake clock starts (then paused: only the test moves it on).
const CLOCK_START = Date.UTC(2026, 0, 1);

export async function startSuite() {
  const browser = await chromium.launch({
    executablePath: config.chromium, args: CHROMIUM_ARGS, timeout: HANG_MS,
  });
  const server = await startPageServer();
  return {
    browser,
    server,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

export async function openPage(suite, double, { clock = false } = {}) {
  const context = await suite.browser.newContext({
    viewport: WINDOW, locale: 'en-US', timezoneId: 'UTC',
  });
  context.setDefaultTimeout(HANG_MS);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // A fake clock stands still between the test's steps: without the pause it also runs on
  // with the real time, and on a busy machine a step can take longer than a poll's interval.
  // (Paused a minute on, before the page has any timer: the install's time has gone by.)
  if (clock) {
    await page.clock.install({ time: CLOCK_START });
    await page.clock.pauseAt(CLOCK_START + 60_000);
  }
  await double.attach(page);
  await page.goto(suite.server.url);
  await page.waitForFunction(() => window.__lumoqListening('drag-drop'));
  return {
    page,
    async close() {
      const violations = await page.evaluate(() => window.__lumoqViolations);
      await context.close();
      assert.deepEqual([...problems, ...violations, ...double.failures.map(String)], []);
    },
  };
}

// Waits until fn(arg) in the page is truthy; on time-out returns so that the caller's assertion
// reports what the page shows instead.
export async function until(page, fn, arg, timeout = HANG_MS) {
  await page.waitForFunction(fn, arg, { timeout }).catch(() => {});
}

// The same for a condition on the test's side (what the double has been asked, say).
export async function untilHere(condition, timeout = HANG_MS) {
  const deadline = Date.now() + timeout;
  while (!condition() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
}

export const textOf = (page, selector) =>
  page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);

export async function waitForText(page, selector, expected) {
  await until(page, ([s, t]) => document.querySelector(s)?.textContent === t, [selector, expected]);
  assert.equal(await textOf(page, selector), expected, selector);
}

// The texts of the results area's children, one per block.
export const outBlocks = (page) =>
  page.evaluate(() => [...document.getElementById('out').children].map((e) => e.textContent));

export const dropPaths = (page, paths) => emit(page, 'drag-drop', { paths });

export const computed = (page, selector, property, pseudo = null) =>
  page.evaluate(([s, p, ps]) => getComputedStyle(document.querySelector(s), ps)[p],
    [selector, property, pseudo]);
