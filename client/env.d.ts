declare const __TAWINDO_API_BASE_URL__: string;
declare const __TAWINDO_SUPPORT_WHATSAPP__: string;
declare const __TAWINDO_SUPPORT_PHONE__: string;
declare const __TAWINDO_SUPPORT_EMAIL__: string;
declare const __TAWINDO_MAP_TILE_URL__: string;
