-- vodiv-lsp for Neovim: copy this file to ~/.config/nvim/plugin/vodiv.lua
-- (or dofile() it from init.lua). Works with Neovim 0.7 and later.

-- Songs are Shift_JIS: read a file that is not UTF-8 as code page 932, and
-- write it back the same way.
vim.opt.fileencodings = { 'ucs-bom', 'utf-8', 'cp932', 'latin1' }

vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  pattern = { '*.upi', '*.uvi', '*.uzi', '*.UPI', '*.UVI', '*.UZI' },
  command = 'setfiletype vodiv',
})

-- The server already running for the folder, if any. Asked of Neovim rather
-- than kept here, so that a second dofile() of this file, or a server that
-- has ended, changes nothing.
local function running_server(root)
  local clients = (vim.lsp.get_clients or vim.lsp.get_active_clients)({ name = 'vodiv-lsp' })
  for _, client in ipairs(clients) do
    if client.name == 'vodiv-lsp' and client.config.root_dir == root
        and not client.is_stopped() then
      return client.id
    end
  end
  return nil
end

-- FileType comes again on every :e! and for every song: one server for each
-- folder serves them all for as long as Neovim runs.
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'vodiv',
  callback = function(args)
    local root = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ':p:h')
    local id = running_server(root) or vim.lsp.start_client({
      name = 'vodiv-lsp',
      cmd = { 'vodiv-lsp' },
      root_dir = root,
    })
    if id then
      vim.lsp.buf_attach_client(args.buf, id)
    end
    -- Neovim 0.10 and later show the expansions after each construct.
    if vim.lsp.inlay_hint and vim.lsp.inlay_hint.enable then
      pcall(vim.lsp.inlay_hint.enable, true, { bufnr = args.buf })
    end
  end,
})
