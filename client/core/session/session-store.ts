import type { QueryClient } from '@tanstack/react-query';
import { ApiError } from '../api/api-error';
import type { ApiClient, TokenPair } from '../api/api-client';
import type { Credentials, LoginAnswer, Profile } from './session-types';
import { publishKeyAtSignIn } from '../chat/chat-keys';
import {
  readCachedProfile,
  readStoredTokens,
  removeCachedProfile,
  removeStoredSession,
  userRoleIdOf,
  writeCachedProfile,
  writeStoredTokens,
} from './stored-session';

export interface SessionState {
  profile: Profile | null;
  /** The profile's active role value, which chooses the role view. */
  role: string | null;
  /** The first restore has finished, or a cached profile let the role view open at once. */
  ready: boolean;
  /** Other signed-in devices to warn about after a sign-in. */
  otherDevices: number | null;
}

type ProfileLoad = { ok: true } | { ok: false; error: unknown };

const RENEW_SKEW_MS = 30_000;

function roleOf(profile: Profile | null): string | null {
  const role = profile?.activeRole?.role;
  return typeof role === 'string' ? role : null;
}

/**
 * The signed-in user of the client: stores the token pair and a cached profile so the next
 * start opens straight into the right view, and follows every token change of the client.
 * Kept outside React so that the restore runs once however often the view tree mounts.
 */
export class SessionStore {
  private state: SessionState;
  private readonly listeners = new Set<() => void>();
  private rememberedUserRoleId: string | undefined;
  private restoring: Promise<void> | undefined;
  private stopFollowingTokens: (() => void) | undefined;

  constructor(
    readonly client: ApiClient,
    readonly queryClient: QueryClient,
  ) {
    const tokens = readStoredTokens();
    const cached = readCachedProfile(userRoleIdOf(tokens?.accessToken));
    this.state = {
      profile: cached,
      role: roleOf(cached),
      ready: cached !== null,
      otherDevices: null,
    };
  }

  getState = (): SessionState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private update(change: Partial<SessionState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  /** Follows token changes and restores the stored session (once). Returns a stop function. */
  start(): () => void {
    this.stopFollowingTokens ??= this.client.onTokenChange(this.onTokens);
    this.restoring ??= this.restore();
    return () => {
      this.stopFollowingTokens?.();
      this.stopFollowingTokens = undefined;
    };
  }

  /** Settles when the start-up restore has finished. */
  whenRestored(): Promise<void> {
    return this.restoring ?? Promise.resolve();
  }

  private async restore(): Promise<void> {
    const tokens = readStoredTokens();
    if (tokens) {
      this.rememberedUserRoleId = userRoleIdOf(tokens.accessToken);
      this.client.setTokens(tokens);
      try {
        await this.client.ensureFreshAccessToken(RENEW_SKEW_MS);
      } catch {
        // A failed renewal leaves the tokens; the profile load below decides.
      }
      if (this.client.getTokens()) await this.loadProfile();
    }
    this.update({ ready: true });
  }

  private readonly onTokens = (tokens: TokenPair | null | undefined): void => {
    if (tokens) {
      writeStoredTokens(tokens);
      const id = userRoleIdOf(tokens.accessToken);
      const previous = this.rememberedUserRoleId;
      this.rememberedUserRoleId = id;
      // The cached profile belongs to another role once the tokens name a different one.
      if (id !== undefined && previous !== undefined && id !== previous) void this.loadProfile();
      return;
    }
    removeStoredSession();
    this.rememberedUserRoleId = undefined;
    // Nothing of the previous user may stay on screen.
    this.queryClient.clear();
    this.update({ profile: null, role: null, otherDevices: null });
  };

  private async loadProfile(): Promise<ProfileLoad> {
    try {
      const profile = await this.client.get<Profile>('/me');
      const tokens = this.client.getTokens();
      // Signed out while the answer was on its way: it must not sign the user back in.
      if (!tokens) return { ok: false, error: new Error('Signed out') };
      const id = userRoleIdOf(tokens.accessToken);
      if (id) writeCachedProfile(id, profile);
      this.update({ profile, role: roleOf(profile) });
      return { ok: true };
    } catch (error) {
      if (error instanceof ApiError && (error.status === 401 || error.status === 403)) {
        this.client.setTokens(null);
        removeCachedProfile();
        this.update({ profile: null, role: null });
      }
      return { ok: false, error };
    }
  }

  /** GET /me and keep it; failures other than a refused session leave the cached profile. */
  refreshProfile = async (): Promise<void> => {
    await this.loadProfile();
  };

  /**
   * Signs in with phone and PIN. Yields nothing once the user is in; any answer other than
   * "authenticated" is handed back unchanged for the view to explain.
   */
  login = async (credentials: Credentials): Promise<LoginAnswer | undefined> => {
    const answer = await this.client.login<LoginAnswer>({
      phone: credentials.phone,
      pin: credentials.pin,
    });
    if (answer?.status !== 'authenticated' || !answer.tokens) return answer;
    this.client.setTokens({
      accessToken: answer.tokens.accessToken,
      refreshToken: answer.tokens.refreshToken,
    });
    const others = answer.otherDevices;
    this.update({ otherDevices: typeof others === 'number' && others > 0 ? others : null });
    // A profile that cannot be loaded would leave the sign-in view without a word.
    const loaded = await this.loadProfile();
    if (!loaded.ok) throw loaded.error;
    const userId = this.getState().profile?.id;
    if (userId) void publishKeyAtSignIn(this.client, userId);
    return undefined;
  };

  /** Tells the platform, then forgets the session whatever it answered. */
  logout = async (): Promise<void> => {
    try {
      await this.client.logout();
    } catch {
      // Signing out on this device must not depend on the network.
    }
    this.client.setTokens(null);
    this.update({ profile: null, role: null, otherDevices: null });
  };

  dismissOtherDevices = (): void => {
    this.update({ otherDevices: null });
  };

  /** Signs out every other device; yields how many were signed out. */
  signOutOtherDevices = async (): Promise<number | undefined> => {
    const answer = await this.client.signOutOtherDevices<{ signedOut?: number } | undefined>();
    this.update({ otherDevices: null });
    return answer?.signedOut;
  };
}
