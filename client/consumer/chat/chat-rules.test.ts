import { describe, expect, it } from 'vitest';
import {
  asPayload,
  fileRefusal,
  isBlockedName,
  megabytes,
  safeFileName,
  storageBar,
  timerShortLabel,
} from './chat-rules';
import { withKeyChanges } from './conversation-screen';

const status = { mediaMaxMb: 10, mediaMaxBytes: 10 * 1_048_576, mediaMaxMbSubscribed: 50 };

describe('file checks', () => {
  it.each([
    ['setup.EXE', true],
    ['notes.exe.txt', false],
    ['run.sh ', true],
    ['photo.jpg', false],
    ['archive', false],
  ])('%s blocked: %s', (name, blocked) => expect(isBlockedName(name)).toBe(blocked));

  it('refuses before upload, naming the subscription limit only when not subscribed', () => {
    const big = { name: 'video.mp4', size: 12 * 1_048_576 };
    expect(fileRefusal(big, { ...status, subscribed: false })).toBe(
      'Files can be up to 10 MB (50 MB with a chat subscription).',
    );
    expect(fileRefusal(big, { ...status, subscribed: true })).toBe('Files can be up to 10 MB.');
    expect(fileRefusal({ name: 'a.exe', size: 1 }, undefined)).toBe(
      'Executable files are not allowed.',
    );
  });

  it.each([
    ['../../.bashrc', 'bashrc'],
    ['C:\\Users\\x\\evil.exe', 'evil.exe.download'],
    ['report\u0000.pdf', 'report_.pdf'],
    ['...', 'file'],
  ])('saves a received %j as %j', (name, saved) => expect(safeFileName(name)).toBe(saved));
});

describe('payloads, sizes and timers', () => {
  it('reads a peer payload member by member', () => {
    expect(asPayload({ t: 'product', productId: 'p1', price: '250' })).toMatchObject({
      price: 250,
      kioskName: 'Tawindo',
      kioskId: '',
    });
    expect(asPayload({ t: 'media', mediaId: 'm' })).toBeNull();
    expect(asPayload({ t: 'script', text: 'x' })).toBeNull();
  });

  it.each([
    [95, 100, 95, true],
    [150, 100, 100, true],
    [10, 100, 10, false],
  ])('storage %d of %d is a %d%% bar', (used, limit, percent, warning) =>
    expect(storageBar(used, limit)).toEqual({ percent, warning }),
  );

  it('labels sizes and timers', () => {
    expect([megabytes(1_572_864), megabytes(12 * 1_048_576)]).toEqual(['1.5', '12']);
    expect([timerShortLabel(24), timerShortLabel(0), timerShortLabel(3)]).toEqual([
      '1 day',
      'Off — messages stay',
      '3h',
    ]);
  });
});

describe('key changes', () => {
  it('marks a peer key published after the chat began, where it happened', () => {
    const m = (id: string, at: string) => ({
      id,
      senderId: 'p',
      ciphertext: '',
      nonce: '',
      createdAt: at,
    });
    const key = (fp: string, createdAt: string) => ({
      fingerprint: fp,
      publicKeyJwk: {},
      createdAt,
    });
    const timeline = withKeyChanges(
      [m('a', '2026-01-01T10:00:00Z'), m('b', '2026-01-03T10:00:00Z')],
      [key('old', '2025-12-01T00:00:00Z'), key('new', '2026-01-02T00:00:00Z')],
      'Mercy',
    );
    expect(timeline.map((e) => (e.kind === 'marker' ? e.text : e.message.id))).toEqual([
      'a',
      "Mercy's security key changed",
      'b',
    ]);
  });
});
