import { SUPPORT_EMAIL, SUPPORT_PHONE, SUPPORT_WHATSAPP } from '../config';

export interface SupportChannels {
  whatsapp: string;
  phone: string;
  email: string;
}

export const SUPPORT_CHANNELS: SupportChannels = {
  whatsapp: SUPPORT_WHATSAPP,
  phone: SUPPORT_PHONE,
  email: SUPPORT_EMAIL,
};

export const WHATSAPP_GREETING = 'Hi Tawindo support, ';

/** The outside addresses of the three contact links, built from the deployment's settings. */
export function supportLinks(channels: SupportChannels) {
  // wa.me takes the number as digits only, without "+" or blanks.
  const whatsappDigits = channels.whatsapp.replace(/\D/g, '');
  const phone = channels.phone.replace(/[^\d+]/g, '');
  return {
    whatsapp: `https://wa.me/${whatsappDigits}?text=${encodeURIComponent(WHATSAPP_GREETING)}`,
    phone: `tel:${phone}`,
    email: `mailto:${channels.email.trim()}`,
  };
}
