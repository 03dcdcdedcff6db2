import { PUBLIC_WEB_ORIGIN, SHARE_SERVICES } from '../config';

export type ShareTarget =
  | {
      kind: 'event' | 'cause' | 'stay' | 'deal' | 'product' | 'outlet' | 'ticket';
      name: string;
      id: string;
    }
  | { kind: 'status'; name: string; id: string; item?: { kind: string; id: string } | null }
  | { kind: 'referral'; code: string };

export interface ShareMessage {
  title: string;
  text: string;
  url: string;
}

/** A page of the public web application with the given query (empty values left out). */
export function webAddress(params: Record<string, string>, origin = PUBLIC_WEB_ORIGIN): string {
  const url = new URL('/', origin);
  for (const [name, value] of Object.entries(params)) {
    if (value) url.searchParams.set(name, value);
  }
  return url.toString();
}

/**
 * The message shared for a target. `apiUrl` turns an API path into its absolute address
 * (`ApiClient.absoluteUrl`).
 */
export function shareMessage(
  target: ShareTarget,
  apiUrl: (path: string) => string,
  origin = PUBLIC_WEB_ORIGIN,
): ShareMessage {
  if (target.kind === 'referral') {
    return {
      title: 'Join me on Tawindo',
      text: `Join me on Tawindo — use my code ${target.code} and we both earn points:`,
      url: webAddress({ ref: target.code }, origin),
    };
  }
  const { name, id } = target;
  const path = (p: string) => `${p}/${encodeURIComponent(id)}`;
  switch (target.kind) {
    case 'event':
      return {
        title: name,
        text: `Book tickets for ${name} on Tawindo:`,
        url: apiUrl(`${path('/public/experiences')}/page`),
      };
    case 'cause':
      return {
        title: name,
        text: `Support "${name}" on Tawindo:`,
        url: apiUrl(`${path('/public/causes')}/page`),
      };
    case 'stay':
      return {
        title: name,
        text: `${name} — book this stay on Tawindo:`,
        url: webAddress({ stay: id }, origin),
      };
    case 'deal':
      return {
        title: name,
        text: `${name} — I found this deal on Tawindo:`,
        url: webAddress({ deal: id }, origin),
      };
    case 'product':
      return {
        title: name,
        text: `${name} — on Tawindo:`,
        url: webAddress({ product: id }, origin),
      };
    case 'outlet':
      return {
        title: name,
        text: `${name} is on Tawindo — order from them here:`,
        url: webAddress({ outlet: id }, origin),
      };
    case 'ticket':
      return {
        title: name,
        text: `I'm going to ${name} — tickets are on Tawindo:`,
        url: apiUrl(path('/public/tickets')),
      };
    case 'status': {
      // The web origin serves the API's public status page under the API's own path.
      const apiPath = new URL(apiUrl(`${path('/public/status')}/page`)).pathname;
      const item = target.item
        ? `?${encodeURIComponent(target.item.kind)}=${encodeURIComponent(target.item.id)}`
        : '';
      return {
        title: name,
        text: `${name} — being shown on Tawindo right now:`,
        url: `${origin}${apiPath}${item}`,
      };
    }
  }
}

export function fullMessage(message: ShareMessage): string {
  return `${message.text}\n${message.url}`;
}

export type ShareChannel =
  | 'whatsapp'
  | 'facebook'
  | 'x'
  | 'telegram'
  | 'linkedin'
  | 'email'
  | 'instagram'
  | 'tiktok'
  | 'sms';

export const SHARE_CHANNELS: ReadonlyArray<{ channel: ShareChannel; label: string }> = [
  { channel: 'whatsapp', label: 'WhatsApp' },
  { channel: 'facebook', label: 'Facebook' },
  { channel: 'x', label: 'X' },
  { channel: 'telegram', label: 'Telegram' },
  { channel: 'linkedin', label: 'LinkedIn' },
  { channel: 'email', label: 'Email' },
  { channel: 'instagram', label: 'Instagram' },
  { channel: 'tiktok', label: 'TikTok' },
  { channel: 'sms', label: 'SMS' },
];

/** Channels without a share address: the link is copied and their home page opens. */
export const COPY_FIRST: ReadonlySet<ShareChannel> = new Set(['instagram', 'tiktok']);

const query = (params: Record<string, string>) =>
  Object.entries(params)
    .map(([k, v]) => `${k}=${encodeURIComponent(v)}`)
    .join('&');

/** The address a channel opens for a message. */
export function channelAddress(
  channel: ShareChannel,
  message: ShareMessage,
  services: Record<keyof typeof SHARE_SERVICES, string> = SHARE_SERVICES,
): string {
  switch (channel) {
    case 'whatsapp':
      return `${services.whatsapp}/?${query({ text: fullMessage(message) })}`;
    case 'facebook':
      return `${services.facebook}/sharer/sharer.php?${query({ u: message.url })}`;
    case 'x':
      return `${services.x}/intent/tweet?${query({ text: message.text, url: message.url })}`;
    case 'telegram':
      return `${services.telegram}/share/url?${query({ url: message.url, text: message.text })}`;
    case 'linkedin':
      return `${services.linkedin}/sharing/share-offsite/?${query({ url: message.url })}`;
    case 'email':
      return `mailto:?${query({ subject: message.title, body: fullMessage(message) })}`;
    case 'sms':
      return `sms:?${query({ body: fullMessage(message) })}`;
    case 'instagram':
      return `${services.instagram}/`;
    case 'tiktok':
      return `${services.tiktok}/`;
  }
}
