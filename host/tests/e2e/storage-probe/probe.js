// Reports the value the previous run stored, then stores a new one, through the host's
// default handler (the test points it at a script that writes the address down).
const previous = localStorage.getItem('tw.e2e.marker') ?? 'none';
const next = `run-${Date.now()}`;
localStorage.setItem('tw.e2e.marker', next);
window.__TAWINDO__.invoke('open_url', { url: `https://probe.test/${previous}/${next}` });
