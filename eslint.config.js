import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

const roles = ['counter', 'consumer', 'agent', 'outlet', 'hub'];

export default tseslint.config(
  {
    ignores: [
      'node_modules/',
      'client/dist/',
      'host/',
      'build/',
      'test-results/',
      'playwright-report/',
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_' },
      ],
    },
  },
  // The core never depends on a role view.
  {
    files: ['client/core/**/*.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: roles.map((r) => ({
            group: [`**/${r}/**`],
            message: 'client/core must not import role views',
          })),
        },
      ],
    },
  },
  // Role folders do not import from each other.
  ...roles.map((role) => ({
    files: [`client/${role}/**/*.{ts,tsx}`],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: roles
            .filter((r) => r !== role)
            .map((r) => ({
              group: [`**/${r}/**`],
              message: 'role views do not import from each other',
            })),
        },
      ],
    },
  })),
);
