import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { parseMultipart } from '../http/multipart';
import { Problem } from '../http/problem';
import { created, type Area, type RawBody } from '../http/router';

/** The largest picture the platform keeps; the client sends 512-pixel JPEGs far below it. */
export const AVATAR_MAX_BYTES = 5 * 1024 * 1024;
// Room for the form's boundaries and part headers around the file.
const FORM_OVERHEAD_BYTES = 64 * 1024;

export const MEDIA_PREFIX = '/v1/media/avatars/';

interface ImageType {
  contentType: string;
  extension: string;
  matches(bytes: Buffer): boolean;
}

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// The type is read from the bytes themselves; the sender's declared type and name are ignored.
const IMAGE_TYPES: readonly ImageType[] = [
  {
    contentType: 'image/jpeg',
    extension: 'jpg',
    matches: (b) => b.length > 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff,
  },
  {
    contentType: 'image/png',
    extension: 'png',
    matches: (b) => b.length > 8 && b.subarray(0, 8).equals(PNG_SIGNATURE),
  },
  {
    contentType: 'image/webp',
    extension: 'webp',
    matches: (b) =>
      b.length > 12 &&
      b.subarray(0, 4).toString('latin1') === 'RIFF' &&
      b.subarray(8, 12).toString('latin1') === 'WEBP',
  },
];

export function imageTypeOf(bytes: Buffer): ImageType | undefined {
  return IMAGE_TYPES.find((type) => type.matches(bytes));
}

const MEDIA_NAME = /^([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\.([a-z]{3,4})$/;

interface MediaRow {
  id: string;
  owner_user_id: string | null;
  content_type: string;
  extension: string;
  bytes: Buffer;
}

function findMedia(db: Db, name: string): MediaRow | undefined {
  const match = MEDIA_NAME.exec(name);
  if (!match) return undefined;
  const row = db
    .prepare(
      'SELECT id, owner_user_id, content_type, extension, bytes FROM media_files WHERE id = ?',
    )
    .get(match[1]) as MediaRow | undefined;
  return row && row.extension === match[2] ? row : undefined;
}

/** Whether `url` names a picture this user uploaded, so a profile never points elsewhere. */
export function isOwnAvatarUrl(db: Db, userId: string, url: string): boolean {
  if (!url.startsWith(MEDIA_PREFIX)) return false;
  return findMedia(db, url.slice(MEDIA_PREFIX.length))?.owner_user_id === userId;
}

export const mediaArea: Area = {
  name: 'media',
  routes: [
    {
      method: 'POST',
      path: '/media/avatar',
      access: 'user',
      summary: 'Upload a profile picture (multipart, part "file"); answers where it is served.',
      accepts: 'multipart/form-data with a JPEG, PNG or WebP picture in the part "file"',
      answers: {
        201: '{ id, url, contentType, size }',
        400: 'the form is malformed',
        413: 'the picture is larger than 5 MB',
        415: 'not a form, or the file is not a JPEG, PNG or WebP picture',
        422: 'no file in the form, or an empty one',
      },
      rawBody: { maxBytes: AVATAR_MAX_BYTES + FORM_OVERHEAD_BYTES },
      handle(ctx) {
        const auth = ctx.user();
        const parts = parseMultipart(ctx.body as RawBody);
        const file = parts.find((part) => part.name === 'file');
        if (!file || file.bytes.length === 0) {
          throw Problem.validation(['Attach the picture as the form part "file".']);
        }
        if (file.bytes.length > AVATAR_MAX_BYTES) {
          throw new Problem(413, 'That picture is larger than 5 MB.');
        }
        const type = imageTypeOf(file.bytes);
        if (!type) throw new Problem(415, 'Only JPEG, PNG or WebP pictures can be uploaded.');
        const id = randomUUID();
        ctx.services.db
          .prepare(
            `INSERT INTO media_files (id, owner_user_id, kind, content_type, extension, bytes, created_at)
             VALUES (?, ?, 'avatar', ?, ?, ?, ?)`,
          )
          .run(
            id,
            auth.userId,
            type.contentType,
            type.extension,
            Buffer.from(file.bytes),
            ctx.services.now(),
          );
        return created({
          id,
          url: `${MEDIA_PREFIX}${id}.${type.extension}`,
          contentType: type.contentType,
          size: file.bytes.length,
        });
      },
    },
    {
      method: 'GET',
      path: '/media/avatars/:name',
      access: 'public',
      summary: 'A profile picture, as uploaded; pictures are shown to other people, so unsigned.',
      answers: { 200: 'the picture (image/jpeg, image/png or image/webp)', 404: 'no such picture' },
      handle(ctx) {
        const row = findMedia(ctx.services.db, ctx.params.name);
        if (!row) throw Problem.notFound('There is no such picture.');
        return {
          file: { contentType: row.content_type, bytes: row.bytes },
          headers: {
            'X-Content-Type-Options': 'nosniff',
            'Content-Security-Policy': "default-src 'none'; sandbox",
            'Content-Disposition': `inline; filename="picture.${row.extension}"`,
          },
        };
      },
    },
  ],
};
