// Serves the page the way the shell does: index.html (also for "/") with a fresh style nonce in
// place of the placeholder and the shell's Content-Security-Policy for that nonce, the
// fingerprint module as application/wasm and the fonts as font/ttf. A missing font is a 404 (the
// page falls back to the next face); the module can be withdrawn to test a failed fetch.
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { config } from './page_config.mjs';

const NONCE_PLACEHOLDER = '__LUMOQ_STYLE_NONCE__';

// The policy the shell sends with index.html for this nonce, as the build's own tool prints it
// (its script hash comes from the page built into the program: rebuild after editing the page).
function policyFor(nonce) {
  return execFileSync(config.policyTool, [nonce], { encoding: 'utf8' }).trim();
}

async function pageReply() {
  const nonce = randomBytes(16).toString('base64');
  const html = (await readFile(config.pagePath, 'utf8')).replaceAll(NONCE_PLACEHOLDER, nonce);
  return {
    type: 'text/html',
    body: html,
    headers: { 'Content-Security-Policy': policyFor(nonce) },
  };
}

async function assetReply(path, state) {
  if (path === '/lumoq-fingerprint.wasm') {
    if (!state.moduleServed) return null;
    return { type: 'application/wasm', body: await readFile(config.wasmPath) };
  }
  const font = /^\/fonts\/(Archivo|JetBrainsMono)\.ttf$/.exec(path);
  if (font) {
    const body = await readFile(join(config.fontsDir, `${font[1]}.ttf`)).catch(() => null);
    return body && { type: 'font/ttf', body };
  }
  return null;
}

export async function startPageServer() {
  const state = { moduleServed: true, requests: [] };
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    state.requests.push(path);
    try {
      const reply = path === '/' || path === '/index.html'
        ? await pageReply()
        : await assetReply(path, state);
      if (!reply) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      response.writeHead(200, { 'Content-Type': reply.type, ...reply.headers }).end(reply.body);
    } catch (e) {
      response.writeHead(500, { 'Content-Type': 'text/plain' }).end(String(e));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/index.html`,
    state,
    withdrawModule() { state.moduleServed = false; },
    restoreModule() { state.moduleServed = true; },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
