import { makeDefaultRole, profile, roleRecords } from '../auth/accounts';
import {
  SESSION_EXPIRED,
  countOtherDevices,
  endSessions,
  listDevices,
  rotateRefreshToken,
} from '../auth/sessions';
import { sha256 } from '../auth/secrets';
import { Problem } from '../http/problem';
import { ok, page, type Area } from '../http/router';
import { isOwnAvatarUrl } from './media';
import { BodyReader, pageRequest } from '../http/validate';

// Roles whose holders must be activated by the platform before they can use them.
const NEEDS_ACTIVATION = new Set(['ground_agent', 'node_operator', 'outlet_staff']);

export const meArea: Area = {
  name: 'me',
  routes: [
    {
      method: 'GET',
      path: '/me',
      access: 'user',
      summary: "The caller's profile seen through the role of the access token.",
      answers: {
        200: '{ id, fullName, phone, avatarUrl, referralCode, userRoleId, activeRole, roles, pinChangeRequired, importedFrom? }',
      },
      handle(ctx) {
        const auth = ctx.user();
        return ok(profile(ctx.services, auth.userId, auth.userRoleId));
      },
    },
    {
      method: 'PATCH',
      path: '/me',
      access: 'user',
      summary: 'Change the display name and/or the picture.',
      accepts: 'fullName?, avatarUrl? (a /v1/media/… address from POST /media/avatar, or null)',
      answers: {
        200: 'the profile, as GET /me',
        422: 'name shorter than 2 or longer than 80, bad avatarUrl',
      },
      handle(ctx) {
        const auth = ctx.user();
        const body = new BodyReader(ctx.body);
        const { db } = ctx.services;
        const changes: [string, unknown][] = [];
        if (body.has('fullName')) {
          const raw = body.raw('fullName');
          const name = typeof raw === 'string' ? raw.trim().replace(/\s+/g, ' ') : '';
          if (name.length < 2) body.fail('Your name must have at least 2 characters.');
          else if (name.length > 80) body.fail('Your name can have at most 80 characters.');
          else changes.push(['full_name', name]);
        }
        if (body.has('avatarUrl')) {
          const raw = body.raw('avatarUrl');
          if (raw === null) changes.push(['avatar_url', null]);
          // Only a picture this user uploaded: a profile never makes others' clients fetch elsewhere.
          else if (typeof raw === 'string' && isOwnAvatarUrl(db, auth.userId, raw)) {
            changes.push(['avatar_url', raw]);
          } else body.fail('The picture address is not valid.');
        }
        body.done();
        for (const [column, value] of changes) {
          db.prepare(`UPDATE users SET ${column} = ? WHERE id = ?`).run(value, auth.userId);
        }
        return ok(profile(ctx.services, auth.userId, auth.userRoleId));
      },
    },
    {
      method: 'GET',
      path: '/me/roles',
      access: 'user',
      summary: "The caller's roles; `isActive` marks the token's role.",
      accepts: 'page?, perPage?',
      answers: {
        200: 'list of { userRoleId, role, roleName, orgId, orgName?, isActive, activated }',
      },
      handle(ctx) {
        const auth = ctx.user();
        return page(
          roleRecords(ctx.services, auth.userId, auth.userRoleId),
          pageRequest(ctx.query, 50),
        );
      },
    },
    {
      method: 'POST',
      path: '/me/switch-role',
      access: 'user',
      summary: "Switch the session to another of the caller's roles; answers a new pair for it.",
      accepts: 'userRoleId, refreshToken (the current one)',
      answers: {
        200: '{ tokens, userRoleId, activeRole }',
        401: 'refresh token unknown, spent or of a closed session',
        403: 'the refresh token belongs to another session, or the role is not activated',
        404: 'the role is not on this account',
        422: 'userRoleId or refreshToken missing',
      },
      handle(ctx) {
        const { services } = ctx;
        const auth = ctx.user();
        const body = new BodyReader(ctx.body);
        const userRoleId = body.text('userRoleId', { missing: 'Choose a role.' });
        const refreshToken = body.text('refreshToken', { missing: 'A refresh token is required.' });
        body.done();
        const target = roleRecords(services, auth.userId, auth.userRoleId).find(
          (role) => role.userRoleId === userRoleId,
        );
        if (!target) throw Problem.notFound('That role is not on your account.');
        if (NEEDS_ACTIVATION.has(target.role) && !target.activated) {
          throw Problem.forbidden('That role is not activated yet.');
        }
        const owner = services.db
          .prepare('SELECT session_id FROM refresh_tokens WHERE token_hash = ?')
          .get(sha256(refreshToken)) as { session_id: string } | undefined;
        if (!owner) throw Problem.unauthorized(SESSION_EXPIRED);
        if (owner.session_id !== auth.sessionId) {
          throw Problem.forbidden('That refresh token belongs to another sign-in.');
        }
        const { tokens } = rotateRefreshToken(services, refreshToken, ctx.device, userRoleId);
        makeDefaultRole(services, auth.userId, userRoleId);
        const activeRole = roleRecords(services, auth.userId, userRoleId).find(
          (role) => role.isActive,
        );
        return ok({ tokens, userRoleId, activeRole });
      },
    },
    {
      method: 'GET',
      path: '/me/devices',
      access: 'user',
      summary: 'Devices holding a live session, this one first.',
      answers: {
        200: '{ devices: [{ id, label, platform, appVersion, current, lastSeenAt, signedInAt, biometric }] }',
      },
      handle(ctx) {
        const auth = ctx.user();
        return ok({ devices: listDevices(ctx.services, auth.userId, auth.sessionId) });
      },
    },
    {
      method: 'DELETE',
      path: '/me/devices/:id',
      access: 'user',
      summary: "Sign one of the caller's devices out.",
      answers: { 200: '{ message }', 404: 'no such signed-in device' },
      handle(ctx) {
        const auth = ctx.user();
        const ended = endSessions(ctx.services, 'id = ? AND user_id = ? AND expires_at > ?', [
          ctx.params.id,
          auth.userId,
          ctx.services.now(),
        ]);
        if (ended === 0) throw Problem.notFound('That device is not signed in.');
        return ok({ message: 'The device was signed out.' });
      },
    },
    {
      method: 'POST',
      path: '/me/devices/sign-out-others',
      access: 'user',
      summary: 'Sign out every other device of the caller.',
      answers: { 200: '{ signedOut, message }' },
      handle(ctx) {
        const { services } = ctx;
        const auth = ctx.user();
        const others = countOtherDevices(services, auth.userId, auth.sessionId);
        endSessions(services, 'user_id = ? AND id != ?', [auth.userId, auth.sessionId]);
        const message =
          others === 0
            ? 'No other device was signed in.'
            : `Signed out of ${others} other device${others === 1 ? '' : 's'}.`;
        return ok({ signedOut: others, message });
      },
    },
  ],
};
