// Starts vodiv-lsp for the songs (*.upi, *.uvi, *.uzi): diagnostics, hover,
// inlay hints, code actions, colours, outline and folding come from it.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { serverCommand } = require('./server-command');

let client;

async function activate(context) {
  const setting = vscode.workspace.getConfiguration('vodiv').get('server.path');
  const command = serverCommand(setting, process.platform);
  client = new LanguageClient(
    'vodiv-lsp',
    'vodiv-lsp',
    { command, args: [] },
    { documentSelector: [{ language: 'vodiv' }] },
  );
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration((change) => {
      if (change.affectsConfiguration('vodiv.server.path')) {
        vscode.window.showInformationMessage('vodiv: reload the window to start the new server.');
      }
    }),
  );
  try {
    await client.start();
  } catch (error) {
    vscode.window.showErrorMessage(
      `vodiv: cannot start the language server "${command}" (set vodiv.server.path): ${error.message}`,
    );
  }
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
