// The page-side interface of the shell, window.__SHELL__, put into the embedded page before any
// of its own scripts runs. The shell fills in the two constants when it builds the page's web
// view: the IPC endpoint's origin and this launch's bridge key.
//
//   invoke(command, args) -> Promise: the command's JSON result as values, the raw bytes of a
//     binary result as an ArrayBuffer; rejects with the command's error (a string).
//   listen(event, handler) -> a function that stops listening; handler({event, payload}).
//   The shell's built-in commands are called with invoke too, by their area-qualified names
//   (shell/builtins/catalogue.hpp), e.g. invoke("window.inner_size").
//
// Calls are POSTs to <ipc>/invoke/<command>?k=<key>. Large binary results come back as a
// list of pieces, fetched side by side and put together here (one piece at a time is far
// slower in the web view). Events are delivered by the shell through __LUMOQ_EMIT__.
(() => {
  const IPC = "__LUMOQ_IPC_ORIGIN__";
  const KEY = "__LUMOQ_BRIDGE_KEY__";
  const query = "?k=" + encodeURIComponent(KEY);

  const reject = async (response) => {
    const text = await response.text();
    try {
      return Promise.reject(JSON.parse(text));
    } catch {
      return Promise.reject(text);
    }
  };

  const piece = async (id, index) => {
    const response = await fetch(`${IPC}/piece/${id}/${index}${query}`, {cache: "no-store"});
    if (!response.ok) return reject(response);
    return response.arrayBuffer();
  };

  const pieces = async ({id, size, piece: pieceSize}) => {
    const whole = new Uint8Array(size);
    const count = Math.ceil(size / pieceSize);
    const fetches = [];
    for (let index = 0; index < count; index++) {
      fetches.push(piece(id, index).then((bytes) => whole.set(new Uint8Array(bytes), index * pieceSize)));
    }
    await Promise.all(fetches);
    return whole.buffer;
  };

  const invoke = async (command, args = {}) => {
    const binary = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    const response = await fetch(`${IPC}/invoke/${encodeURIComponent(command)}${query}`, {
      method: "POST",
      cache: "no-store",
      headers: {"Content-Type": binary ? "application/octet-stream" : "text/plain;charset=UTF-8"},
      body: binary ? args : JSON.stringify(args === undefined ? {} : args),
    });
    if (!response.ok) return reject(response);
    const type = response.headers.get("Content-Type") || "";
    if (type.startsWith("application/octet-stream")) return response.arrayBuffer();
    if (type.startsWith("application/vnd.lumoq.pieces+json")) return pieces(await response.json());
    return response.json();
  };

  // Each listener is also registered with the shell ("event.listen"), which sends an event only
  // to pages that listen for it; stopping removes it there too ("event.unlisten").
  const listeners = new Map();  // event name -> Set of handlers
  const listen = (event, handler) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    const entry = (message) => handler(message);
    listeners.get(event).add(entry);
    const registered = invoke("event.listen", {event});
    registered.catch((error) => console.error(error));
    return () => {
      const set = listeners.get(event);
      if (set) set.delete(entry);
      registered.then((id) => invoke("event.unlisten", {event, id})).catch(() => {});
    };
  };
  const emit = (event, payload) => {
    for (const handler of [...(listeners.get(event) || [])]) {
      try {
        handler({event, payload});
      } catch (error) {
        console.error(error);
      }
    }
  };

  Object.defineProperty(window, "__LUMOQ_EMIT__", {value: emit});
  Object.defineProperty(window, "__SHELL__", {value: Object.freeze({invoke, listen}), enumerable: true});
})();
