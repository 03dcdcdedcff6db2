import type { HostBridge } from './platform';

// The host puts its bridge into the page before any script runs; so does each test here, before
// it loads the modules that look for it.
function installFakeHost(answers: Record<string, unknown>) {
  const listeners = new Map<string, (payload: unknown) => void>();
  const invoke = vi.fn(async (command: string, _args?: Record<string, unknown>) => {
    const value = answers[command];
    if (value instanceof Error) throw value.message;
    return value;
  });
  const bridge: HostBridge = {
    invoke: invoke as HostBridge['invoke'],
    listen: vi.fn(async (event: string, callback: (payload: unknown) => void) => {
      listeners.set(event, callback);
      return 1;
    }),
    unlisten: vi.fn(async () => {}),
  };
  Object.assign(window, { __TAWINDO__: bridge, __TAWINDO_DESKTOP__: true });
  return { invoke, emit: (event: string, payload: unknown) => listeners.get(event)?.(payload) };
}

describe('desktop bridge', () => {
  beforeEach(() => vi.resetModules());
  afterEach(() => {
    delete (window as Partial<Window>).__TAWINDO__;
    delete (window as Partial<Window>).__TAWINDO_DESKTOP__;
  });

  it('is detected by the host flag or the bridge object', async () => {
    installFakeHost({});
    expect((await import('./platform')).isDesktopHost).toBe(true);
    delete (window as Partial<Window>).__TAWINDO_DESKTOP__;
    vi.resetModules();
    expect((await import('./platform')).isDesktopHost).toBe(true);
    delete (window as Partial<Window>).__TAWINDO__;
    vi.resetModules();
    const platform = await import('./platform');
    expect(platform.isDesktopHost).toBe(false);
    expect(platform.isAppShell).toBe(false);
  });

  it.each([
    ['3.2.7', '3.2.7'],
    [null, ''],
    [new Error('refused'), ''],
  ])('desktopVersion for a host answer of %s is %j', async (hostAnswer, version) => {
    installFakeHost({ host_version: hostAnswer });
    const { desktopVersion } = await import('./desktop-bridge');
    expect(await desktopVersion()).toBe(version);
  });

  it('routes the start links, then every new link in order', async () => {
    const host = installFakeHost({ current_links: ['tawindo://open?deal=abc123'] });
    const { receivePlatformLinks } = await import('./desktop-bridge');
    const routed: string[] = [];
    await receivePlatformLinks((url) => routed.push(url));
    host.emit('new-link', ['tawindo://open?stay=stay-01', 'tawindo://open?ref=friend1']);
    expect(routed).toEqual([
      'tawindo://open?deal=abc123',
      'tawindo://open?stay=stay-01',
      'tawindo://open?ref=friend1',
    ]);
  });

  it('works on without links when the host refuses them', async () => {
    installFakeHost({ current_links: new Error('not allowed') });
    const { receivePlatformLinks } = await import('./desktop-bridge');
    await expect(receivePlatformLinks(() => {})).resolves.toBeUndefined();
  });

  it('opens outside addresses through the host, ignoring refusals', async () => {
    const host = installFakeHost({ open_url: new Error('the host opens only https…') });
    const { openInBrowser } = await import('./desktop-bridge');
    expect(() => openInBrowser('ftp://files.example')).not.toThrow();
    expect(host.invoke).toHaveBeenCalledWith('open_url', { url: 'ftp://files.example' });
  });

  it('saves through the host with the name and the base64 data, and passes failures on', async () => {
    const host = installFakeHost({ save_file: false });
    const { saveOnDesktop } = await import('./desktop-bridge');
    expect(await saveOnDesktop('aGk=', 'receipt.pdf')).toBe(false);
    expect(host.invoke).toHaveBeenCalledWith('save_file', { name: 'receipt.pdf', data: 'aGk=' });
    installFakeHost({ save_file: new Error('Permission denied (os error 13)') });
    await expect(saveOnDesktop('aGk=', 'r.pdf')).rejects.toThrow('Permission denied (os error 13)');
  });
});
