// Put into every page before its own scripts: the bridge to the host, the desktop flag, the
// alert replacement and the hand-over of links that ask for a new window. Requests go to the
// relay script (page_relay.js), which alone can reach the host's channel.
(() => {
  'use strict';
  if (window.__TAWINDO__) return;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const listeners = new Map();
  const pending = new Map();
  let nextId = 1;

  window.addEventListener('tawindo-host-answer', (event) => {
    let answer;
    try {
      answer = parse(event.detail);
    } catch {
      return;
    }
    const waiting = answer && pending.get(answer.id);
    if (!waiting) return;
    pending.delete(answer.id);
    if (answer.ok) waiting.resolve(answer.value);
    else waiting.reject(answer.error);
  });

  function invoke(command, args) {
    const id = nextId++;
    let message;
    try {
      message = stringify({ id, command: String(command), args: args ?? {} });
    } catch (error) {
      return Promise.reject(String(error));
    }
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent('tawindo-host-request', { detail: message }));
    });
  }

  async function listen(event, callback) {
    if (typeof callback !== 'function') throw 'the event callback must be a function';
    const handle = await invoke('listen', { event });
    listeners.set(handle, { event, callback });
    return handle;
  }

  async function unlisten(handle) {
    listeners.delete(handle);
    await invoke('unlisten', { handle });
  }

  function emit(event, payload) {
    for (const listener of listeners.values()) {
      if (listener.event !== event) continue;
      try {
        listener.callback(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }

  const constant = (value) => ({ value, enumerable: false, configurable: false, writable: false });
  Object.defineProperty(
    window,
    '__TAWINDO__',
    constant(Object.freeze({ invoke, listen, unlisten, _emit: emit })),
  );
  Object.defineProperty(window, '__TAWINDO_DESKTOP__', constant(true));

  // alert shows the host's message box and returns without waiting for it.
  window.alert = function alert(message) {
    invoke('show_message', { message: message === undefined ? '' : String(message) }).catch(
      () => {},
    );
  };

  // Links that ask for a new window open in the system browser instead.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest('a, area') : null;
    if (!(link instanceof HTMLAnchorElement || link instanceof HTMLAreaElement) || !link.href)
      return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(link.protocol)) return;
    event.preventDefault();
    invoke('open_url', { url: link.href }).catch(() => {});
  });
})();
