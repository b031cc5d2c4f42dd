" MML sources for vodiv and the compiler zrk.
autocmd BufRead,BufNewFile *.upi,*.uvi,*.uzi,*.UPI,*.UVI,*.UZI setfiletype vodiv

" Songs are Shift_JIS: read them as code page 932 whatever 'fileencodings'
" says (Debian's reads them as latin1), and so write them back.
autocmd BufReadPre *.upi,*.uvi,*.uzi,*.UPI,*.UVI,*.UZI
      \ let g:vodiv_saved_fileencodings = &fileencodings | set fileencodings=cp932
autocmd BufReadPost,FileReadPost *.upi,*.uvi,*.uzi,*.UPI,*.UVI,*.UZI
      \ if exists('g:vodiv_saved_fileencodings')
      \ | let &fileencodings = g:vodiv_saved_fileencodings | unlet g:vodiv_saved_fileencodings
      \ | endif
