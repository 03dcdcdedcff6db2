import { channelAddress, fullMessage, shareMessage, type ShareTarget } from './share-texts';

const apiUrl = (path: string) => `https://api.tawindo.test/v1${path}`;
const ORIGIN = 'https://tawindo.test';

describe('share messages', () => {
  it.each<[ShareTarget, string, string, string]>([
    [
      { kind: 'event', name: 'Jazz Night', id: 'e1' },
      'Jazz Night',
      'Book tickets for Jazz Night on Tawindo:',
      'https://api.tawindo.test/v1/public/experiences/e1/page',
    ],
    [
      { kind: 'cause', name: 'Clean Water', id: 'c 2' },
      'Clean Water',
      'Support "Clean Water" on Tawindo:',
      'https://api.tawindo.test/v1/public/causes/c%202/page',
    ],
    [
      { kind: 'stay', name: 'Lamu House', id: 's1' },
      'Lamu House',
      'Lamu House — book this stay on Tawindo:',
      'https://tawindo.test/?stay=s1',
    ],
    [
      { kind: 'deal', name: 'Half-price chips', id: 'd1' },
      'Half-price chips',
      'Half-price chips — I found this deal on Tawindo:',
      'https://tawindo.test/?deal=d1',
    ],
    [
      { kind: 'product', name: 'Unga 2kg', id: 'p&1' },
      'Unga 2kg',
      'Unga 2kg — on Tawindo:',
      'https://tawindo.test/?product=p%261',
    ],
    [
      { kind: 'outlet', name: 'Sarit', id: 'o1' },
      'Sarit',
      'Sarit is on Tawindo — order from them here:',
      'https://tawindo.test/?outlet=o1',
    ],
    [
      { kind: 'ticket', name: 'Jazz Night', id: 't1' },
      'Jazz Night',
      "I'm going to Jazz Night — tickets are on Tawindo:",
      'https://api.tawindo.test/v1/public/tickets/t1',
    ],
    // the web origin serves the API's public status page, with the shown item as its query
    [
      { kind: 'status', name: 'Fresh mangoes', id: 'st1', item: { kind: 'product', id: 'p 9' } },
      'Fresh mangoes',
      'Fresh mangoes — being shown on Tawindo right now:',
      'https://tawindo.test/v1/public/status/st1/page?product=p%209',
    ],
    [
      { kind: 'status', name: 'Open today', id: 'st2' },
      'Open today',
      'Open today — being shown on Tawindo right now:',
      'https://tawindo.test/v1/public/status/st2/page',
    ],
    [
      { kind: 'referral', code: 'AMINA001' },
      'Join me on Tawindo',
      'Join me on Tawindo — use my code AMINA001 and we both earn points:',
      'https://tawindo.test/?ref=AMINA001',
    ],
  ])('%j', (target, title, text, url) => {
    expect(shareMessage(target, apiUrl, ORIGIN)).toEqual({ title, text, url });
  });

  it('builds each channel’s address with every value encoded', () => {
    const message = shareMessage({ kind: 'deal', name: 'Chips & soda', id: 'd1' }, apiUrl, ORIGIN);
    const full = encodeURIComponent(fullMessage(message));
    const url = encodeURIComponent(message.url);
    const services = {
      whatsapp: 'https://wa.test',
      facebook: 'https://fb.test',
      x: 'https://x.test',
      telegram: 'https://t.test',
      linkedin: 'https://li.test',
      instagram: 'https://ig.test',
      tiktok: 'https://tt.test',
    };
    const at = (channel: Parameters<typeof channelAddress>[0]) =>
      channelAddress(channel, message, services);
    expect(fullMessage(message)).toBe(
      'Chips & soda — I found this deal on Tawindo:\nhttps://tawindo.test/?deal=d1',
    );
    expect(at('whatsapp')).toBe(`https://wa.test/?text=${full}`);
    expect(at('facebook')).toBe(`https://fb.test/sharer/sharer.php?u=${url}`);
    expect(at('x')).toBe(
      `https://x.test/intent/tweet?text=${encodeURIComponent(message.text)}&url=${url}`,
    );
    expect(at('telegram')).toBe(
      `https://t.test/share/url?url=${url}&text=${encodeURIComponent(message.text)}`,
    );
    expect(at('linkedin')).toBe(`https://li.test/sharing/share-offsite/?url=${url}`);
    expect(at('email')).toBe(`mailto:?subject=${encodeURIComponent('Chips & soda')}&body=${full}`);
    expect(at('sms')).toBe(`sms:?body=${full}`);
    expect(at('tiktok')).toBe('https://tt.test/');
  });
});
