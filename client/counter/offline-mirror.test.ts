import { renderHook } from '@testing-library/react';
import type { LiveQuery } from './offline-mirror';
import {
  cleanMirrorScope,
  mirrorKey,
  mirrorScope,
  readMirror,
  resetMirrorMemoryForTesting,
  useOfflineMirror,
  writeMirror,
} from './offline-mirror';
import { MemoryStore } from '../test/memory-store';

afterEach(() => resetMirrorMemoryForTesting());

describe('offline mirror', () => {
  it.each([
    [{ id: 'u1', activeRole: { role: 'kiosk_owner', orgId: 'k9' } }, 'u1.k9'],
    [{ id: 'u1', activeRole: { role: 'consumer' } }, 'u1.consumer'],
    [null, null],
  ])('scopes %j as %j', (profile, scope) => {
    expect(mirrorScope(profile)).toBe(scope);
  });

  it('stores and reads a record; an unreadable one counts as absent', () => {
    const store = new MemoryStore();
    writeMirror('u1.k9', 'kiosk.till.book', { rows: [1] }, new Date('2025-03-01T08:00:00Z'), store);
    expect(readMirror('u1.k9', 'kiosk.till.book', store)).toEqual({
      takenAt: '2025-03-01T08:00:00.000Z',
      data: { rows: [1] },
    });
    store.setItem(mirrorKey('u1.k9', 'broken'), '{"data":');
    store.setItem(mirrorKey('u1.k9', 'shapeless'), '[1,2]');
    expect(readMirror('u1.k9', 'broken', store)).toBeNull();
    expect(readMirror('u1.k9', 'shapeless', store)).toBeNull();
  });

  it('a full store gives up the other mirrored copies, then keeps the record in memory', () => {
    const store = new MemoryStore();
    writeMirror('u1.k9', 'kiosk.campaigns', ['old'], new Date(), store);
    writeMirror('u2.k3', 'kiosk.till.book', ['theirs'], new Date(), store);
    store.setItem('tw_offline_sales', '[]');
    let refusals = 1;
    store.failWrites = () => refusals-- > 0;
    writeMirror('u1.k9', 'kiosk.till.book', ['mine'], new Date(), store);
    expect(store.keys().sort()).toEqual([
      mirrorKey('u1.k9', 'kiosk.till.book'),
      'tw_offline_sales',
    ]);

    store.failWrites = () => true;
    writeMirror('u1.k9', 'kiosk.inventory.local', ['kept'], new Date(), store);
    expect(store.getItem(mirrorKey('u1.k9', 'kiosk.inventory.local'))).toBeNull();
    expect(readMirror('u1.k9', 'kiosk.inventory.local', store)?.data).toEqual(['kept']);
  });

  it('scope hygiene deletes every other user’s or organisation’s copies and nothing else', () => {
    const store = new MemoryStore();
    writeMirror('u1.k9', 'a', 1, new Date(), store);
    writeMirror('u1.k10', 'a', 2, new Date(), store);
    writeMirror('u2.k9', 'a', 3, new Date(), store);
    store.setItem('tw_offline_sales', '[]');
    cleanMirrorScope('u1.k9', store);
    expect(store.keys().sort()).toEqual([mirrorKey('u1.k9', 'a'), 'tw_offline_sales']);
  });

  describe('useOfflineMirror', () => {
    const idle = <T>(data: T | undefined, fetchStatus: LiveQuery<T>['fetchStatus'] = 'idle') => ({
      data,
      dataUpdatedAt: data === undefined ? 0 : 1,
      fetchStatus,
    });

    it('shows live data and stores it; without live data shows the stored copy with its time', () => {
      const { result, rerender } = renderHook(
        ({ query }: { query: LiveQuery<string[]> }) =>
          useOfflineMirror('kiosk.till.book', query, 'u1.k9'),
        { initialProps: { query: idle<string[]>(['live']) } },
      );
      expect(result.current).toEqual({
        data: ['live'],
        takenAt: null,
        fromStore: false,
        loading: false,
      });
      rerender({ query: idle<string[]>(undefined, 'paused') });
      expect(result.current).toMatchObject({ data: ['live'], fromStore: true });
      expect(result.current.takenAt).toMatch(/^\d{4}-\d\d-\d\dT/);
    });

    it('keeps the stored copy in its codec’s form and shows it unpacked; an unreadable one is no copy', () => {
      const codec = {
        pack: (rows: string[]) => rows.join('|'),
        unpack: (stored: unknown) => (typeof stored === 'string' ? stored.split('|') : undefined),
      };
      const { result, rerender } = renderHook(
        ({ query }: { query: LiveQuery<string[]> }) =>
          useOfflineMirror('kiosk.till.book', query, 'u1.k9', codec),
        { initialProps: { query: idle<string[]>(['a', 'b']) } },
      );
      expect(readMirror('u1.k9', 'kiosk.till.book')?.data).toBe('a|b');
      rerender({ query: idle<string[]>(undefined, 'paused') });
      expect(result.current).toMatchObject({ data: ['a', 'b'], fromStore: true });

      writeMirror('u1.k9', 'other', 42, new Date());
      const unreadable = renderHook(() =>
        useOfflineMirror('other', idle<string[]>(undefined, 'paused'), 'u1.k9', codec),
      );
      expect(unreadable.result.current).toMatchObject({ data: undefined, fromStore: false });
    });

    it('is loading only with no live data, no stored copy and a fetch under way', () => {
      const { result } = renderHook(() =>
        useOfflineMirror('x', idle(undefined, 'fetching'), 'u1.k9'),
      );
      expect(result.current).toEqual({
        data: undefined,
        takenAt: null,
        fromStore: false,
        loading: true,
      });
    });

    it('signing in as another user deletes the first user’s copies; without a profile nothing is read or written', () => {
      writeMirror('u1.k9', 'kiosk.till.book', ['first user'], new Date());
      localStorage.setItem('tw_offline_sales', '[{"key":"k"}]');
      const { result, rerender } = renderHook(
        ({ scope }: { scope: string | null }) =>
          useOfflineMirror('kiosk.till.book', idle<string[]>(undefined), scope),
        { initialProps: { scope: null as string | null } },
      );
      expect(result.current.data).toBeUndefined();
      rerender({ scope: 'u2.k9' });
      expect(localStorage.getItem(mirrorKey('u1.k9', 'kiosk.till.book'))).toBeNull();
      expect(localStorage.getItem('tw_offline_sales')).not.toBeNull();
      expect(result.current.data).toBeUndefined();
    });
  });
});
