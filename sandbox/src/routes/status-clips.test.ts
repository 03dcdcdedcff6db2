import { spawnSync } from 'node:child_process';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { statusClips } from '../seed/scenarios/status-clips';
import { startHarness, type Harness } from '../test/harness';

const hasGstreamer = spawnSync('gst-launch-1.0', ['--version']).status === 0;

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

/** The length a WebM file states in its segment information, in milliseconds. */
function webmDurationMs(file: Buffer): number | null {
  let scale = 1_000_000;
  const scaleAt = file.indexOf(Buffer.from([0x2a, 0xd7, 0xb1]));
  if (scaleAt >= 0) {
    const size = file[scaleAt + 3] & 0x7f;
    scale = file.readUIntBE(scaleAt + 4, size);
  }
  for (let at = file.indexOf(Buffer.from([0x44, 0x89])); at >= 0;) {
    const size = file[at + 2];
    if (size === 0x88) return (file.readDoubleBE(at + 3) * scale) / 1e6;
    if (size === 0x84) return (file.readFloatBE(at + 3) * scale) / 1e6;
    at = file.indexOf(Buffer.from([0x44, 0x89]), at + 1);
  }
  return null;
}

it.runIf(hasGstreamer)(
  'seeds playable WebM clips as long as their posts say, each with its picture as poster',
  async () => {
    const token = (await h.login(personas.consumer)).tokens.accessToken;
    for (const { postId, look } of statusClips) {
      const post = (await h.call('GET', `/status/${postId}`, { token })).body.data;
      expect(post).toMatchObject({
        kind: 'video',
        durationMs: look.seconds * 1000,
        hasAudio: false,
      });
      expect(post.posterUrl).toMatch(/\.svg$/);
      const answer = await fetch(h.base.replace(/\/v1$/, '') + post.url);
      expect(answer.headers.get('content-type')).toContain('video/webm');
      const file = Buffer.from(await answer.arrayBuffer());
      // EBML header, the "webm" document type and a VP8 track.
      expect(file.subarray(0, 4)).toEqual(Buffer.from([0x1a, 0x45, 0xdf, 0xa3]));
      expect(file.includes('webm')).toBe(true);
      expect(file.includes('V_VP8')).toBe(true);
      expect(webmDurationMs(file)).toBeCloseTo(look.seconds * 1000, -2);
      const poster = await fetch(h.base.replace(/\/v1$/, '') + post.posterUrl);
      expect(poster.status).toBe(200);
    }
  },
);

it.skipIf(hasGstreamer)('keeps those posts as pictures where GStreamer is missing', async () => {
  const token = (await h.login(personas.consumer)).tokens.accessToken;
  const post = (await h.call('GET', `/status/${statusClips[0].postId}`, { token })).body.data;
  expect(post.kind).toBe('image');
});
