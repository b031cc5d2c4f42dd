// The command that starts the language server, from the setting
// vodiv.server.path: a name looked up on PATH or a full path. Node starts a
// program without a shell, and on Windows it then finds only the full file
// name, so the default there is vodiv-lsp.exe.
'use strict';

function serverCommand(setting, platform) {
  const given = typeof setting === 'string' ? setting.trim() : '';
  if (given !== '') {
    return given;
  }
  return platform === 'win32' ? 'vodiv-lsp.exe' : 'vodiv-lsp';
}

module.exports = { serverCommand };
