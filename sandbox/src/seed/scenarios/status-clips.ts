import { execFile } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { SeedScenario } from '../scenario';

// Short clips are drawn at seed time with GStreamer's test source, so the sandbox ships no media.
// Without `gst-launch-1.0` (scripts/setup-debian.sh installs it) these posts stay pictures.

export interface ClipLook {
  /** A videotestsrc pattern name. */
  pattern: string;
  /** 0xAARRGGBB, for the patterns that draw with two colours. */
  foreground: number;
  background: number;
  seconds: number;
}

const WIDTH = 360;
const HEIGHT = 640;
const FPS = 24;

/** The posts that are clips, each with its look. */
export const statusClips: ReadonlyArray<{ postId: string; look: ClipLook }> = [
  {
    postId: 'sp-cc-choma',
    look: { pattern: 'ball', foreground: 0xfff0b429, background: 0xff7b2d0b, seconds: 4 },
  },
  {
    postId: 'sp-gg-avocado',
    look: { pattern: 'circular', foreground: 0xff2e7d32, background: 0xffc5e1a5, seconds: 3 },
  },
  {
    postId: 'sp-kb-mandazi',
    look: { pattern: 'ball', foreground: 0xfffff3e0, background: 0xffa0522d, seconds: 5 },
  },
];

function pipeline(look: ClipLook, file: string): string[] {
  return [
    '-q',
    'videotestsrc',
    `num-buffers=${look.seconds * FPS}`,
    `pattern=${look.pattern}`,
    `foreground-color=${look.foreground >>> 0}`,
    `background-color=${look.background >>> 0}`,
    '!',
    `video/x-raw,width=${WIDTH},height=${HEIGHT},framerate=${FPS}/1`,
    '!',
    'videoconvert',
    '!',
    'vp8enc',
    'deadline=1',
    'cpu-used=8',
    'target-bitrate=400000',
    '!',
    'webmmux',
    '!',
    'filesink',
    `location=${file}`,
  ];
}

function run(args: string[]): Promise<void> {
  return new Promise((resolve, reject) => {
    execFile('gst-launch-1.0', args, { timeout: 30_000 }, (error) =>
      error ? reject(error) : resolve(),
    );
  });
}

// Every reset seeds again; a clip is made once per machine and kept in the temporary folder.
const made = new Map<string, Promise<Buffer | null>>();

/** A WebM (VP8) clip of the look, or null when GStreamer is not installed or fails. */
export function makeClip(look: ClipLook): Promise<Buffer | null> {
  const id = createHash('sha256')
    .update(JSON.stringify([pipeline(look, ''), WIDTH, HEIGHT]))
    .digest('hex')
    .slice(0, 16);
  let clip = made.get(id);
  if (!clip) {
    clip = (async () => {
      const folder = join(tmpdir(), 'tawindo-status-clips');
      const file = join(folder, `${id}.webm`);
      try {
        return readFileSync(file);
      } catch {
        // Not made yet.
      }
      try {
        mkdirSync(folder, { recursive: true });
        const partial = `${file}.${process.pid}.part`;
        await run(pipeline(look, partial));
        renameSync(partial, file);
        return readFileSync(file);
      } catch {
        return null;
      }
    })();
    made.set(id, clip);
  }
  return clip;
}

export const statusClipsScenario: SeedScenario = {
  name: 'status-clips',
  description:
    'Three status posts of Home (Nyama Choma Spot, Greenspoon Grocers, Karen Bakery) are short silent WebM clips with their picture as the poster; pictures only where GStreamer is missing.',
  async seed({ db }) {
    const media = db.prepare(
      'INSERT INTO status_media (name, content_type, bytes) VALUES (?, ?, ?)',
    );
    const toClip = db.prepare(
      `UPDATE status_posts SET kind = 'video', poster_name = media_name, media_name = ?,
         duration_ms = ?, has_audio = 0 WHERE id = ?`,
    );
    for (const { postId, look } of statusClips) {
      const clip = await makeClip(look);
      if (!clip) return;
      const name = `${postId}.webm`;
      media.run(name, 'video/webm', clip);
      toClip.run(name, look.seconds * 1000, postId);
    }
  },
};
