import { interceptOutsideLinks, outsideLinkAddress, replaceWindowOpener } from './outside-links';

const PAGE = 'http://tawindo.localhost/index.html';

describe('outsideLinkAddress', () => {
  it.each([
    ['https://example.com/terms', false, 'https://example.com/terms'],
    ['mailto:help@example.com', false, 'mailto:help@example.com'],
    ['tel:+254700000001', false, 'tel:+254700000001'],
    ['//other.example/x', false, 'http://other.example/x'], // scheme-relative: another origin
    ['/settings', false, null], // same origin
    ['http://tawindo.localhost/other', false, null],
    ['#top', false, null],
    ['', false, null],
    ['https://example.com/report.pdf', true, null], // downloads proceed normally
    ['blob:http://tawindo.localhost/1234', false, null],
    ['data:text/plain,hi', false, null],
    ['about:blank', false, null],
    ['http://[bad', false, null], // does not resolve
  ])('%s (download %s) → %s', (href, download, expected) => {
    expect(outsideLinkAddress(href, download, PAGE)).toBe(expected);
  });
});

describe('interceptOutsideLinks', () => {
  it('cancels clicks on outside links, still lets page handlers run, and leaves others alone', () => {
    const open = vi.fn();
    const stop = interceptOutsideLinks(open);
    document.body.innerHTML = `
      <a id="out" href="https://example.com/privacy"><span id="inner">Privacy Policy</span></a>
      <a id="same" href="/home">Home</a>`;
    const pageHandler = vi.fn();
    document.getElementById('out')!.addEventListener('click', pageHandler);

    const outside = new MouseEvent('click', { bubbles: true, cancelable: true });
    document.getElementById('inner')!.dispatchEvent(outside);
    expect(outside.defaultPrevented).toBe(true);
    expect(open).toHaveBeenCalledWith('https://example.com/privacy');
    expect(pageHandler).toHaveBeenCalled();

    // Record what reaches the page, then stop the test document from navigating.
    let cancelledBeforePage: boolean | undefined;
    document.getElementById('same')!.addEventListener('click', (event) => {
      cancelledBeforePage = event.defaultPrevented;
      event.preventDefault();
    });
    document
      .getElementById('same')!
      .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
    expect(cancelledBeforePage).toBe(false);
    expect(open).toHaveBeenCalledTimes(1);

    stop();
    document.body.innerHTML = '';
  });
});

describe('replaceWindowOpener', () => {
  it('sends the absolute address to the system browser and returns no window', () => {
    const original = window.open;
    const open = vi.fn();
    replaceWindowOpener(open);
    expect(window.open('https://store.example/app', '_blank')).toBeNull();
    expect(open).toHaveBeenCalledWith('https://store.example/app');
    window.open = original;
  });
});
