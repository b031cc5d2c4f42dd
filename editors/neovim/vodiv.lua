-- vodiv-lsp for Neovim: copy this file to ~/.config/nvim/plugin/vodiv.lua
-- (or dofile() it from init.lua). Works with Neovim 0.7 and later.

-- Songs are Shift_JIS: read a file that is not UTF-8 as code page 932, and
-- write it back the same way.
vim.opt.fileencodings = { 'ucs-bom', 'utf-8', 'cp932', 'latin1' }

vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  pattern = { '*.upi', '*.uvi', '*.uzi', '*.UPI', '*.UVI', '*.UZI' },
  command = 'setfiletype vodiv',
})

vim.api.nvim_create_autocmd('FileType', {
  pattern = 'vodiv',
  callback = function(args)
    local config = {
      name = 'vodiv-lsp',
      cmd = { 'vodiv-lsp' },
      root_dir = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ':p:h'),
    }
    if vim.lsp.start then
      -- Neovim 0.8 and later: one server for every song of the folder.
      vim.lsp.start(config, { bufnr = args.buf })
    else
      local client = vim.lsp.start_client(config)
      if client then
        vim.lsp.buf_attach_client(args.buf, client)
      end
    end
    -- Neovim 0.10 and later show the expansions after each construct.
    if vim.lsp.inlay_hint and vim.lsp.inlay_hint.enable then
      pcall(vim.lsp.inlay_hint.enable, true, { bufnr = args.buf })
    end
  end,
})
