# The two commands of the README:
#   make run   — set everything up, build, start the sandbox with demo data and open the program
#   make test  — set everything up and run every test
SHELL := /bin/bash
.PHONY: setup client test lint typecheck unit run

setup:
	bash scripts/setup-debian.sh

client: setup
	npm run build

lint: setup
	npm run lint

typecheck: setup
	npm run typecheck

unit: setup
	npm run test:unit

test: setup
	bash scripts/test-all.sh

run: setup
	bash scripts/run.sh
