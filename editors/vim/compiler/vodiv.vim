" Vim compiler file
" Compiler: vodiv-check, which checks MML sources as vodiv converts them
" Use :make for the current file; :make --explain adds a note for every
" expanded brace construct, and :make --lang=ja gives the Japanese messages.

if exists("current_compiler")
  finish
endif
let current_compiler = "vodiv"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=vodiv-check\ $*\ %:S
" FILE:LINE:COLUMN: error: MESSAGE [CODE], the same with warning: and note:,
" and FILE: error: MESSAGE [CODE] for a file that cannot be read. COLUMN is
" a screen column (tabs every 8, a Japanese character two wide), which %v
" finds in the buffer whatever its encoding.
CompilerSet errorformat=%f:%l:%v:\ %trror:\ %m,
                       \%f:%l:%v:\ %tarning:\ %m,
                       \%f:%l:%v:\ %tote:\ %m,
                       \%f:\ %trror:\ %m

let &cpo = s:cpo_save
unlet s:cpo_save
