-- Shared by the Neovim tests' clients. harness.run(body) runs the body,
-- then writes what it put in the result to the JSON file VODIV_RESULT and
-- quits. Each wait ends as soon as what it waits for has come; its limit, a
-- minute, only ends a hung one, and the result then names it in gave_up.
local harness = { result = { gave_up = {} }, limit = 60000 }

function harness.wait_for(what, check)
  local came = vim.wait(harness.limit, check, 50)
  if not came then
    table.insert(harness.result.gave_up, what)
  end
  return came
end

-- Opens the song as Shift_JIS and attaches vodiv-lsp to it; the client's id,
-- or nil.
function harness.open_and_attach(song)
  vim.cmd('edit ++enc=cp932 ' .. vim.fn.fnameescape(song))
  local client = vim.lsp.start_client({
    name = 'vodiv-lsp',
    cmd = { os.getenv('VODIV_LSP') },
    root_dir = vim.fn.fnamemodify(song, ':h'),
  })
  if client ~= nil and vim.lsp.buf_attach_client(0, client) then
    return client
  end
  return nil
end

function harness.run(body)
  local ok, err = pcall(body, harness.result)
  if not ok then
    harness.result.error = tostring(err)
  end
  local file = assert(io.open(os.getenv('VODIV_RESULT'), 'w'))
  file:write(vim.fn.json_encode(harness.result))
  file:close()
  vim.cmd('qall!')
end

return harness
