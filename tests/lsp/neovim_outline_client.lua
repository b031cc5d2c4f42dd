-- Run by the Neovim outline test: opens the song as Shift_JIS, attaches
-- vodiv-lsp, asks for the outline as a user does (vim.lsp.buf.document_symbol,
-- which fills the quickfix list), then writes the list to a JSON file and
-- quits.
local harness = dofile(os.getenv('VODIV_NEOVIM_HARNESS'))

harness.run(function(result)
  local song = os.getenv('VODIV_SONG')
  local client = harness.open_and_attach(song)
  result.attached = client ~= nil
  harness.wait_for('the server to start', function()
    local started = vim.lsp.get_client_by_id(client)
    return started ~= nil and started.initialized
  end)
  vim.lsp.buf.document_symbol()
  harness.wait_for('the outline', function()
    return vim.fn.getqflist({ title = 1 }).title:find('^Symbols in') ~= nil
  end)
  result.outline = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(result.outline, { text = item.text, lnum = item.lnum, col = item.col })
  end
end)
