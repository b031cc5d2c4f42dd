#!/usr/bin/env bash
# The VS Code extension: its npm packages as the lock file pins them, the
# unit test of the server setting, the grammar read by VS Code's own
# tokenizer against the semantic tokens of the real vodiv-lsp, and the .vsix
# packaged with @vscode/vsce and checked for what it must hold.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh

ensure_packages $(tools/packages.sh list build) unzip
# Node and npm from Debian only where the machine has none of its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  ensure_packages nodejs npm
fi

if [ ! -x build/vodiv-lsp ]; then
  [ -f build/CMakeCache.txt ] || cmake --preset default
  cmake --build --preset default --target vodiv-lsp
fi
server=$PWD/build/vodiv-lsp
out=$PWD/build/vscode
rm -rf "$out"
mkdir -p "$out"

cd editors/vscode
node --version
npm ci --no-audit --no-fund
VODIV_LSP=$server npm test

# The licence goes into the package from the top of the tree.
cp ../../LICENSE LICENSE
trap 'rm -f "$PWD/LICENSE"' EXIT
npx vsce package --allow-missing-repository --out "$out/vodiv.vsix"

version=$(sed -n 's/^project(vodiv VERSION \([0-9.]*\).*/\1/p' ../../CMakeLists.txt)
listing=$(unzip -Z1 "$out/vodiv.vsix")
for file in extension/package.json extension/extension.js extension/server-command.js \
  extension/language-configuration.json extension/syntaxes/vodiv.tmLanguage.json \
  extension/LICENSE.txt extension/node_modules/vscode-languageclient/package.json; do
  if ! grep -qx "$file" <<<"$listing"; then
    echo "FAIL: $out/vodiv.vsix lacks $file" >&2
    exit 1
  fi
done
if grep -q '^extension/test/' <<<"$listing"; then
  echo "FAIL: $out/vodiv.vsix holds the tests" >&2
  exit 1
fi
packaged=$(unzip -p "$out/vodiv.vsix" extension/package.json | node -pe 'JSON.parse(require("fs").readFileSync(0)).version')
if [ "$packaged" != "$version" ]; then
  echo "FAIL: the extension is version $packaged, the project $version" >&2
  exit 1
fi
echo "ok: $out/vodiv.vsix, version $version, $(wc -l <<<"$listing") files"
