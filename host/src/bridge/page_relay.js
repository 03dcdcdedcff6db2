// Put into the main frame of every page, in a script world of its own: the page's scripts cannot
// reach this world, nor the host's channel that only this world has. It passes the page's
// requests on, each marked with the origin of the frame that sent it at that moment, so the
// host never takes a request of one page for another's.
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.tawindo) return;
  const channel = handlers.tawindo;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;

  window.addEventListener('tawindo-host-request', (event) => {
    const request = event.detail;
    if (typeof request !== 'string') return;
    const envelope = stringify({ origin: location.origin, top: window === window.top, request });
    post(envelope).then(
      (answer) => window.dispatchEvent(new CustomEvent('tawindo-host-answer', { detail: answer })),
      () => {},
    );
  });
})();
