// The grammar, read by the tokenizer VS Code itself uses (vscode-textmate with
// vscode-oniguruma), must give every character of these lines the class that
// the server's semantic tokens give it. VODIV_LSP names the server
// (default: build/vodiv-lsp of the source tree).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');
const { serverTokens } = require('./server-tokens');

const server = process.env.VODIV_LSP || path.join(__dirname, '..', '..', '..', 'build', 'vodiv-lsp');

// One song, read as a whole: a string runs on over lines, and only the
// song's first C with a number is a command.
const song = [
  '; VODIV demo song: every notation once ;',
  "'\" Demo Song",
  '   two lines of title "',
  "'A C96 l8 {ce}4 {ceg}4 {c>c}2,16,2 cdef",
  "'B {+f} {fg}4 {fga}4 ;ファの音はシャープ; {ce}4.,10,5",
  "'D {ce}4 {c-e}4 {cdefgab}#48",
  "'A l4 {c<g} r4",
  "'A l4. {-be} {=f} {ce}#30.,2 {c+e}$10,1,1 l# c l$18 g",
  "'C {ce<}4 {cde<}8 {c>>c}4,1,2 ; comment to the end",
  "'X\tl16 {ceg} c",
  '  {ce}4 l8 outside a part ;but a comment;',
  "'\" a string with \\\" inside",
  '  and its end " after it',
  'text with no header',
];

// The class of each scope, by the start of its name.
const scopeClasses = [
  ['comment.', 'comment'],
  ['string.', 'string'],
  ['keyword.control.part.', 'keyword'],
  ['support.function.', 'function'],
  ['constant.numeric.', 'number'],
  ['keyword.operator.', 'operator'],
  ['storage.type.', 'type'],
];

function classOf(scopes) {
  for (let i = scopes.length - 1; i >= 0; i -= 1) {
    const found = scopeClasses.find(([prefix]) => scopes[i].startsWith(prefix));
    if (found) return found[1];
  }
  return '-';
}

async function loadGrammar() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () => {
      const file = path.join(__dirname, '..', 'syntaxes', 'vodiv.tmLanguage.json');
      return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
  return registry.loadGrammar('source.vodiv');
}

// One class per character, written as the first letter of the class.
function classLine(length, spans) {
  const marks = Array(length).fill('-');
  for (const [name, start, size] of spans) {
    for (let i = start; i < Math.min(start + size, length); i += 1) marks[i] = name;
  }
  return marks.map((name) => name[0]).join('');
}

test('the grammar gives each character the class that vodiv-lsp gives it', async () => {
  assert.ok(fs.existsSync(server), `no language server at ${server} (set VODIV_LSP)`);
  const grammar = await loadGrammar();
  const expected = await serverTokens(server, song);
  let stack = textmate.INITIAL;
  const differences = [];
  song.forEach((line, index) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    const spans = result.tokens.map((token) => [
      classOf(token.scopes),
      token.startIndex,
      token.endIndex - token.startIndex,
    ]);
    const got = classLine(line.length, spans.filter(([name]) => name !== '-'));
    const want = classLine(line.length, expected[index]);
    if (got !== want) {
      differences.push(`line ${index + 1}: ${line}\n  server:  ${want}\n  grammar: ${got}`);
    }
  });
  assert.deepStrictEqual(differences, []);
  // The table must show every class at least once.
  const shown = new Set(expected.flat().map(([name]) => name));
  assert.deepStrictEqual([...shown].sort(), ['comment', 'function', 'keyword', 'number', 'operator', 'string', 'type']);
});
