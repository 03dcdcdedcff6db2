#!/usr/bin/env bash
# Every test: lint, type check, unit tests; later the host and browser tests.
set -euo pipefail
npm run lint
npm run typecheck
npm run test:unit
bash scripts/test-host.sh
bash scripts/test-host-windows.sh
bash scripts/test-e2e.sh
