declare const __TAWINDO_API_BASE_URL__: string;
