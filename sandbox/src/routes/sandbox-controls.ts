import { Problem } from '../http/problem';
import { ok, type Area } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import type { AppVersionSettings, SandboxSettings } from '../services';

// Test-only controls under /v1/_sandbox; `--no-controls` leaves them out.

const APP_VERSION_MEMBERS: (keyof AppVersionSettings)[] = [
  'latestVersion',
  'minimumVersion',
  'storeUrl',
  'storeName',
  'releaseNotes',
];

export const sandboxControlsArea: Area = {
  name: 'sandbox-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/reset',
      access: 'public',
      summary:
        'Empty every table and seed the demo data again; settings back to their start values.',
      answers: { 200: '{ message }' },
      async handle(ctx) {
        await ctx.services.reset();
        return ok({ message: 'The sandbox was reset to its demo data.' });
      },
    },
    {
      method: 'GET',
      path: '/_sandbox/otp',
      access: 'public',
      summary: 'The last one-time code sent to a phone number.',
      accepts: 'phone, purpose? ("register" | "reset_pin")',
      answers: {
        200: '{ phone, code, purpose, text, sentAt }',
        404: 'no code was sent to that number',
        422: 'phone missing',
      },
      handle(ctx) {
        const raw = ctx.query.get('phone') ?? '';
        if (raw.trim() === '') throw Problem.validation(['Give the phone number as ?phone=+2547…']);
        const phone = normalisePhone(raw);
        const purpose = ctx.query.get('purpose');
        const message = [...ctx.services.sms]
          .reverse()
          .find((sms) => sms.phone === phone && (purpose === null || sms.purpose === purpose));
        if (!message) throw Problem.notFound(`No code was sent to ${phone}.`);
        return ok({ ...message, sentAt: new Date(message.sentAt).toISOString() });
      },
    },
    {
      method: 'GET',
      path: '/_sandbox/app-version',
      access: 'public',
      summary: 'What /app-version answers from.',
      answers: { 200: '{ latestVersion, minimumVersion, storeUrl, storeName, releaseNotes }' },
      handle(ctx) {
        return ok(ctx.services.appVersion);
      },
    },
    {
      method: 'PUT',
      path: '/_sandbox/app-version',
      access: 'public',
      summary: 'Change what /app-version answers; members left out stay as they are.',
      accepts:
        'latestVersion?, minimumVersion?, storeUrl?, storeName?, releaseNotes? (text or null each)',
      answers: { 200: 'the new settings', 422: 'a member that is neither text nor null' },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const next = { ...ctx.services.appVersion };
        for (const member of APP_VERSION_MEMBERS) {
          if (!body.has(member)) continue;
          const value = body.raw(member);
          if (value === null || typeof value === 'string') next[member] = value;
          else body.fail(`${member} must be a text or null.`);
        }
        body.done();
        Object.assign(ctx.services.appVersion, next);
        return ok(ctx.services.appVersion);
      },
    },
    {
      method: 'PUT',
      path: '/_sandbox/maps-config',
      access: 'public',
      summary:
        'Name the map provider /geo/maps-config answers until the next reset: "google" with a key draws static maps, "osm" goes back to tiles.',
      accepts: 'provider ("osm" | "google"), googleMapsApiKey (text, for "google")',
      answers: {
        200: 'the new maps configuration',
        422: 'an unknown provider, or "google" without a key',
      },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const provider = body.raw('provider');
        const key = body.raw('googleMapsApiKey');
        if (provider !== 'osm' && provider !== 'google')
          body.fail('provider must be "osm" or "google".');
        else if (provider === 'google' && (typeof key !== 'string' || key.trim() === ''))
          body.fail('A "google" provider needs a googleMapsApiKey.');
        body.done();
        Object.assign(ctx.services.mapsConfig, {
          provider,
          googleMapsApiKey: provider === 'google' ? (key as string).trim() : null,
        });
        return ok(ctx.services.mapsConfig);
      },
    },
    {
      method: 'GET',
      path: '/_sandbox/settings',
      access: 'public',
      summary: 'The rules in force: token lifetimes, PIN lock, code lifetimes.',
      answers: { 200: 'the settings' },
      handle(ctx) {
        return ok(ctx.services.settings);
      },
    },
    {
      method: 'PUT',
      path: '/_sandbox/settings',
      access: 'public',
      summary: 'Change rules until the next reset, e.g. { "accessTokenTtlSeconds": 5 }.',
      accepts: 'any setting, as a positive whole number',
      answers: { 200: 'the new settings', 422: 'unknown setting or not a positive whole number' },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const settings = ctx.services.settings;
        const next = { ...settings };
        for (const [name, value] of Object.entries((ctx.body ?? {}) as Record<string, unknown>)) {
          if (!(name in settings)) body.fail(`There is no setting ${name}.`);
          else if (!Number.isInteger(value) || (value as number) <= 0) {
            body.fail(`${name} must be a positive whole number.`);
          } else next[name as keyof SandboxSettings] = value as number;
        }
        body.done();
        Object.assign(settings, next);
        return ok(settings);
      },
    },
    {
      method: 'GET',
      path: '/_sandbox/routes',
      access: 'public',
      summary: 'Every route with what it accepts and answers.',
      answers: { 200: 'list of { area, method, path, access, summary, accepts, answers }' },
      handle(ctx) {
        return ok(ctx.services.routes());
      },
    },
  ],
};
