import type { AppVersionSettings } from '../services';
import { ok, type Area } from '../http/router';
import { Problem } from '../http/problem';

/** Numeric comparison of dotted versions ("3.10.0" > "3.9.2"); missing parts count as 0. */
export function compareVersions(a: string, b: string): number {
  const parts = (v: string) => v.split(/[.+-]/).map((part) => Number.parseInt(part, 10) || 0);
  const left = parts(a);
  const right = parts(b);
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const diff = (left[i] ?? 0) - (right[i] ?? 0);
    if (diff !== 0) return Math.sign(diff);
  }
  return 0;
}

export function updateCheck(settings: AppVersionSettings, installed: string) {
  const required =
    settings.minimumVersion !== null && compareVersions(installed, settings.minimumVersion) < 0;
  const available =
    settings.latestVersion !== null && compareVersions(installed, settings.latestVersion) < 0;
  return {
    updateRequired: required,
    updateAvailable: available || required,
    latestVersion: settings.latestVersion ?? installed,
    installedVersion: installed,
    storeUrl: settings.storeUrl,
    storeName: settings.storeName,
    releaseNotes: settings.releaseNotes,
  };
}

export const publicArea: Area = {
  name: 'public',
  routes: [
    {
      method: 'GET',
      path: '/outlet-categories',
      access: 'public',
      summary: 'Outlet categories with the icon shown beside an outlet’s name.',
      answers: { 200: 'array of { id, code, name, icon }' },
      handle(ctx) {
        return ok(
          ctx.services.db
            .prepare('SELECT id, code, name, icon FROM outlet_categories ORDER BY position')
            .all(),
        );
      },
    },
    {
      method: 'GET',
      path: '/public/intl/currencies',
      access: 'public',
      summary: 'Display currencies with their rates in KES, KES first.',
      answers: {
        200: '{ base: "KES", currencies: [{ code, symbol, flag, name, rate }], updatedAt }',
      },
      handle(ctx) {
        const currencies = ctx.services.db
          .prepare('SELECT code, symbol, flag, name, rate FROM currencies ORDER BY position, code')
          .all();
        return ok({
          base: 'KES',
          currencies,
          updatedAt: new Date(ctx.services.now()).toISOString(),
        });
      },
    },
    {
      method: 'GET',
      path: '/app-version',
      access: 'public',
      summary: 'Whether the installed version of the app should or must update.',
      accepts: 'platform, version',
      answers: {
        200: '{ updateRequired, updateAvailable, latestVersion, installedVersion, storeUrl, storeName, releaseNotes }',
        422: 'version missing',
      },
      handle(ctx) {
        const installed = ctx.query.get('version')?.trim() ?? '';
        if (installed === '') throw Problem.validation(['The installed version is required.']);
        return ok(updateCheck(ctx.services.appVersion, installed));
      },
    },
  ],
};
