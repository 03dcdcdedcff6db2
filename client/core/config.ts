// Deployment settings fixed when the client is built.
export const API_BASE_URL: string =
  typeof __TAWINDO_API_BASE_URL__ === 'string'
    ? __TAWINDO_API_BASE_URL__
    : 'http://127.0.0.1:8787/v1';

// OpenStreetMap raster tiles for every map ({z}/{x}/{y}.png, 256 px). Test and demo builds point
// it at the sandbox's own tiles so maps work with no internet.
export const MAP_TILE_URL: string =
  typeof __TAWINDO_MAP_TILE_URL__ === 'string'
    ? __TAWINDO_MAP_TILE_URL__
    : 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';

// Support contact channels, shown unchanged on the support screen.
export const SUPPORT_WHATSAPP: string =
  typeof __TAWINDO_SUPPORT_WHATSAPP__ === 'string'
    ? __TAWINDO_SUPPORT_WHATSAPP__
    : '+254 711 082 000';
export const SUPPORT_PHONE: string =
  typeof __TAWINDO_SUPPORT_PHONE__ === 'string' ? __TAWINDO_SUPPORT_PHONE__ : '+254 20 765 4000';
export const SUPPORT_EMAIL: string =
  typeof __TAWINDO_SUPPORT_EMAIL__ === 'string'
    ? __TAWINDO_SUPPORT_EMAIL__
    : 'support@tawindo.co.ke';

// The public web application: shared links point there, and come back as platform links.
export const PUBLIC_WEB_ORIGIN = 'https://tawindo.co.ke';

// The social services a share sheet sends to.
export const SHARE_SERVICES = {
  whatsapp: 'https://wa.me',
  facebook: 'https://www.facebook.com',
  x: 'https://x.com',
  telegram: 'https://t.me',
  linkedin: 'https://www.linkedin.com',
  instagram: 'https://www.instagram.com',
  tiktok: 'https://www.tiktok.com',
} as const;
