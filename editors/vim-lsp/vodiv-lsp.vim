" vodiv-lsp for Vim with the vim-lsp plugin: copy this file to
" ~/.vim/plugin/vodiv-lsp.vim. The file type comes from VODIV's own Vim files
" (editors/vim), which set it to vodiv for *.upi, *.uvi and *.uzi.

" Songs are Shift_JIS: read a file that is not UTF-8 as code page 932.
if &fileencodings !~# 'cp932'
  let &fileencodings = substitute(&fileencodings, 'utf-8', 'utf-8,cp932', '')
endif

augroup vodiv_lsp
  autocmd!
  autocmd User lsp_setup call lsp#register_server({
        \ 'name': 'vodiv-lsp',
        \ 'cmd': {server_info -> ['vodiv-lsp']},
        \ 'allowlist': ['vodiv'],
        \ })
augroup END
