// A test double of the shell's window.__SHELL__: invoke() asks the test (in Node) for each reply,
// listen() keeps the page's handlers so that the test can emit the drag events. A handler set with
// on() answers one command: its return value (or the value of its promise) is the JSON result,
// a Uint8Array is a raw-bytes reply (an ArrayBuffer on the page), and throwing a Refusal rejects
// the call with its text. Every call is recorded in order.

export class Refusal {
  constructor(text) {
    this.text = text;
  }
}

// A reply the test settles later: `promise` goes to on(), resolve/refuse settle it.
export function held() {
  let settle;
  const promise = new Promise((resolve) => { settle = resolve; });
  return {
    promise: promise.then((r) => {
      if (r instanceof Refusal) throw r;
      return r;
    }),
    resolve: (value) => settle(value),
    refuse: (text) => settle(new Refusal(text)),
  };
}

// Runs in the page before its own script (an init script, which the page's policy does not
// govern). It also records every policy violation, so that a test can assert there was none.
function installShell() {
  const handlers = new Map();
  const bytesOf = (base64) => {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes.buffer;
  };
  window.__SHELL__ = {
    invoke(command, args) {
      return window.__lumoqShellDouble(command, args).then((reply) => {
        if ('refused' in reply) throw reply.refused;
        if ('bytes' in reply) return bytesOf(reply.bytes);
        return reply.value;
      });
    },
    listen(event, handler) {
      if (!handlers.has(event)) handlers.set(event, new Set());
      const own = (e) => handler(e);
      handlers.get(event).add(own);
      return () => handlers.get(event).delete(own);
    },
  };
  window.__lumoqEmit = (event, payload) => {
    for (const handler of handlers.get(event) ?? []) handler({ event, payload });
  };
  window.__lumoqListening = (event) => (handlers.get(event)?.size ?? 0) > 0;
  window.__lumoqViolations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__lumoqViolations.push(`${e.violatedDirective} (${e.blockedURI || 'inline'})`);
  });
}

export class ShellDouble {
  constructor() {
    this.calls = [];
    this.handlers = new Map();
    this.failures = [];
  }

  on(command, handler) {
    this.handlers.set(command, handler);
    return this;
  }

  callsOf(command) {
    return this.calls.filter((c) => c.command === command).map((c) => c.args);
  }

  async attach(page) {
    await page.exposeBinding('__lumoqShellDouble', (_source, command, args) =>
      this.#answer(command, args));
    await page.addInitScript(installShell);
  }

  async #answer(command, args) {
    this.calls.push({ command, args });
    const handler = this.handlers.get(command);
    if (!handler) return { refused: `Command ${command} not found` };
    try {
      const value = await handler(args);
      if (value instanceof Uint8Array) return { bytes: Buffer.from(value).toString('base64') };
      return { value: value === undefined ? null : value };
    } catch (e) {
      if (e instanceof Refusal) return { refused: e.text };
      this.failures.push(e);
      return { refused: `the test double failed: ${e}` };
    }
  }
}

// Emits one of the shell's events to the page's handlers.
export function emit(page, event, payload) {
  return page.evaluate(([e, p]) => window.__lumoqEmit(e, p), [event, payload]);
}
