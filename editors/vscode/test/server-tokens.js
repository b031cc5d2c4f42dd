// Asks the real vodiv-lsp for the semantic tokens of a song, over its
// standard streams, and hands back each token's class and place by line.
'use strict';
const { spawn } = require('node:child_process');

function frame(message) {
  const body = Buffer.from(JSON.stringify(message), 'utf8');
  return Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`, 'ascii'), body]);
}

// Reads framed messages from the server until the one with the given id.
function reader(stream) {
  let pending = Buffer.alloc(0);
  const waiting = new Map();
  stream.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      const end = pending.indexOf('\r\n\r\n');
      if (end < 0) return;
      const length = Number(/Content-Length: (\d+)/i.exec(pending.subarray(0, end).toString())[1]);
      if (pending.length < end + 4 + length) return;
      const message = JSON.parse(pending.subarray(end + 4, end + 4 + length).toString('utf8'));
      pending = pending.subarray(end + 4 + length);
      if (message.id !== undefined && waiting.has(message.id)) {
        waiting.get(message.id)(message);
        waiting.delete(message.id);
      }
    }
  });
  return (id) => new Promise((resolve) => waiting.set(id, resolve));
}

// For each line of the song, its tokens as [class, start, length], in UTF-16
// units as JavaScript counts them.
async function serverTokens(server, lines) {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'], env: { ...process.env, LC_ALL: 'C' } });
  const answer = reader(child.stdout);
  const uri = 'file:///song.upi';
  const text = lines.join('\n') + '\n';
  try {
    child.stdin.write(frame({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { processId: null, rootUri: null, capabilities: {} } }));
    const initialized = await answer(1);
    const legend = initialized.result.capabilities.semanticTokensProvider.legend.tokenTypes;
    child.stdin.write(frame({ jsonrpc: '2.0', method: 'initialized', params: {} }));
    child.stdin.write(frame({ jsonrpc: '2.0', method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'vodiv', version: 1, text } } }));
    child.stdin.write(frame({ jsonrpc: '2.0', id: 2, method: 'textDocument/semanticTokens/full', params: { textDocument: { uri } } }));
    const data = (await answer(2)).result.data;
    const result = lines.map(() => []);
    let line = 0;
    let start = 0;
    for (let i = 0; i < data.length; i += 5) {
      line += data[i];
      start = data[i] === 0 ? start + data[i + 1] : data[i + 1];
      result[line].push([legend[data[i + 3]], start, data[i + 2]]);
    }
    child.stdin.write(frame({ jsonrpc: '2.0', id: 3, method: 'shutdown' }));
    await answer(3);
    child.stdin.write(frame({ jsonrpc: '2.0', method: 'exit' }));
    return result;
  } finally {
    child.stdin.end();
  }
}

module.exports = { serverTokens };
