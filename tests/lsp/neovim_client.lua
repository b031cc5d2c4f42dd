-- Run by the Neovim test: opens the song as Shift_JIS, attaches vodiv-lsp
-- (itself, or through the configuration in VODIV_CONFIG), waits for its
-- diagnostics, asks for the hover of the construct under the cursor, and
-- with the configuration reloads the song twice and opens a second one,
-- counting the servers; then writes what it saw to a JSON file and quits.
local harness = dofile(os.getenv('VODIV_NEOVIM_HARNESS'))

harness.run(function(result)
  local song = os.getenv('VODIV_SONG')
  local config = os.getenv('VODIV_CONFIG')
  if config then
    dofile(config)
    vim.cmd('edit ' .. vim.fn.fnameescape(song))
    result.attached = harness.wait_for('the server to attach', function()
      return next(vim.lsp.buf_get_clients(0)) ~= nil
    end)
  else
    result.attached = harness.open_and_attach(song) ~= nil
  end
  result.filetype = vim.bo.filetype
  result.fileencoding = vim.bo.fileencoding
  result.got_diagnostics = harness.wait_for('the diagnostics', function()
    return #vim.diagnostic.get(0) > 0
  end)
  result.diagnostics = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(result.diagnostics, {
      lnum = d.lnum, col = d.col, end_col = d.end_col, code = d.code,
      severity = d.severity, source = d.source, message = d.message,
    })
  end
  -- On the '{' of the first construct of the second line, a byte column.
  vim.api.nvim_win_set_cursor(0, { 2, tonumber(os.getenv('VODIV_HOVER_COLUMN')) })
  local params = vim.lsp.util.make_position_params()
  result.hover_position = params.position
  local responses, failure = vim.lsp.buf_request_sync(0, 'textDocument/hover', params, harness.limit)
  if not responses then
    table.insert(result.gave_up, 'the hover (' .. tostring(failure) .. ')')
  end
  for _, response in pairs(responses or {}) do
    if response.result then
      result.hover = response.result.contents.value
    end
  end
  result.line = vim.api.nvim_buf_get_lines(0, 1, 2, false)[1]
  if config then
    -- Each of these brings FileType again; the server already running for
    -- the folder must serve them all.
    vim.cmd('edit!')
    vim.cmd('edit!')
    vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('VODIV_SECOND_SONG')))
    harness.wait_for('the second song to attach', function()
      return next(vim.lsp.buf_get_clients(0)) ~= nil
    end)
    result.clients = #vim.lsp.get_active_clients()
    result.servers = 0
    for _, pid in ipairs(vim.api.nvim_get_proc_children(vim.fn.getpid())) do
      local process = vim.api.nvim_get_proc(pid)
      if process and process.name == 'vodiv-lsp' then
        result.servers = result.servers + 1
      end
    end
  end
end)
