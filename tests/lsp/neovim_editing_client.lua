-- Run by the Neovim editing test: opens the song, attaches vodiv-lsp and
-- edits the buffer as a user does, Neovim sending each change as a range;
-- after each step it waits for the diagnostics the edited text must give
-- (VODIV_EXPECTED: one "line:col:code" list per step, steps split by "|",
-- diagnostics by ",", "none" for none; each unlike the one before, so that seeing it means
-- the step's publish has come), and keeps what it saw.
local harness = dofile(os.getenv('VODIV_NEOVIM_HARNESS'))

local function seen_now()
  local seen = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(seen, d.lnum .. ':' .. d.col .. ':' .. tostring(d.code))
  end
  table.sort(seen)
  return #seen == 0 and 'none' or table.concat(seen, ',')
end

local function set(line, col, end_col, text)
  vim.api.nvim_buf_set_text(0, line, col, line, end_col, text)
end

harness.run(function(result)
  local client = harness.open_and_attach(os.getenv('VODIV_SONG'))
  result.attached = client ~= nil
  result.sync = harness.wait_for('the server to start', function()
    local started = vim.lsp.get_client_by_id(client)
    return started ~= nil and started.initialized
  end) and vim.lsp.get_client_by_id(client).server_capabilities.textDocumentSync.change
  local steps = {
    -- "'A {ce}4,300 c": the delay's last digit taken out, then put back.
    function() set(0, 11, 12, { '' }) end,
    function() set(0, 11, 11, { '0' }) end,
    -- A comment of characters of one and two UTF-16 units, and a line
    -- that fails, put before the first.
    function() set(0, 0, 0, { '; ピ🎵', "'C {ce}4,400", '' }) end,
    -- On the line after the comment, before its construct: the construct's
    -- place depends on each character's units being counted as Neovim does.
    function() set(1, 3, 3, { ';ピ🎵; ' }) end,
    -- Several edits at once, each error taken out.
    function()
      set(2, 11, 12, { '' })
      set(2, 10, 11, { '' })
      set(1, 21, 22, { '' })
    end,
  }
  local expected = vim.split(os.getenv('VODIV_EXPECTED'), '|', { plain = true })
  result.steps = {}
  harness.wait_for('the first diagnostics', function() return seen_now() ~= 'none' end)
  for index, step in ipairs(steps) do
    step()
    harness.wait_for('step ' .. index, function() return seen_now() == expected[index] end)
    table.insert(result.steps, seen_now())
  end
  result.text = table.concat(vim.api.nvim_buf_get_lines(0, 0, -1, false), '\n')
end)
