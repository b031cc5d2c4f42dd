'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { serverCommand } = require('../server-command');

test('the setting names the server; empty means the platform default', () => {
  const cases = [
    ['', 'linux', 'vodiv-lsp'],
    [undefined, 'linux', 'vodiv-lsp'],
    ['  ', 'darwin', 'vodiv-lsp'],
    ['', 'win32', 'vodiv-lsp.exe'],
    ['C:\\VODIV\\bin\\vodiv-lsp.exe', 'win32', 'C:\\VODIV\\bin\\vodiv-lsp.exe'],
    ['vodiv-lsp.exe', 'win32', 'vodiv-lsp.exe'],
    [' /opt/vodiv/bin/vodiv-lsp ', 'linux', '/opt/vodiv/bin/vodiv-lsp'],
  ];
  for (const [setting, platform, expected] of cases) {
    assert.strictEqual(serverCommand(setting, platform), expected, `${setting} on ${platform}`);
  }
});
