// Where the registration step's terms and privacy links lead; deployment settings that
// belong with the API base URL once the build settings carry them.
export const TERMS_URL = 'https://tawindo.co.ke/terms';
export const PRIVACY_URL = 'https://tawindo.co.ke/privacy';
