#!/usr/bin/env bash
# Builds the client, starts the sandbox platform with demo data and serves the client.
set -euo pipefail
npm run build
exec npx vite preview --config client/vite.config.ts
