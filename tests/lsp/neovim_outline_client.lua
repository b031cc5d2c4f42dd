-- Run by the Neovim outline test: opens the song as Shift_JIS, attaches
-- vodiv-lsp, asks for the outline as a user does (vim.lsp.buf.document_symbol,
-- which fills the quickfix list), then writes the list to a JSON file and
-- quits. Each wait ends as soon as what it waits for has come; its limit, a
-- minute, only ends a hung one, and the result then names it in gave_up.
local result = { gave_up = {} }
local limit = 60000

local function wait_for(what, check)
  local came = vim.wait(limit, check, 50)
  if not came then
    table.insert(result.gave_up, what)
  end
  return came
end

local ok, err = pcall(function()
  local song = os.getenv('VODIV_SONG')
  vim.cmd('edit ++enc=cp932 ' .. vim.fn.fnameescape(song))
  local client = vim.lsp.start_client({
    name = 'vodiv-lsp',
    cmd = { os.getenv('VODIV_LSP') },
    root_dir = vim.fn.fnamemodify(song, ':h'),
  })
  result.attached = client ~= nil and vim.lsp.buf_attach_client(0, client)
  wait_for('the server to start', function()
    local started = vim.lsp.get_client_by_id(client)
    return started ~= nil and started.initialized
  end)
  vim.lsp.buf.document_symbol()
  wait_for('the outline', function()
    return vim.fn.getqflist({ title = 1 }).title:find('^Symbols in') ~= nil
  end)
  result.outline = {}
  for _, item in ipairs(vim.fn.getqflist()) do
    table.insert(result.outline, { text = item.text, lnum = item.lnum, col = item.col })
  end
end)
if not ok then
  result.error = tostring(err)
end

local file = assert(io.open(os.getenv('VODIV_RESULT'), 'w'))
file:write(vim.fn.json_encode(result))
file:close()
vim.cmd('qall!')
