" Vim syntax file
" Language: MML sources for vodiv and the compiler zrk (*.upi, *.uvi, *.uzi)

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

" Commands: C sets the clocks of a whole note, l the default length; the
" count notation is '#' for clocks, $hh or up to three digits, then dots.
syn match vodivWholeNote /C\%(\$\x\x\|\d\{1,3}\)/
syn match vodivLength /l\%(#\=\%(\$\x\x\|\d\{1,3}\)\.*\|#\)/

" A key signature: {+fc}, {-be} or {=f}.
syn match vodivKeySignature /{[-+=][^}]*}/

" A brace construct: two notes bend, three or more share the length. The
" suffix after it is the length, and only for a bend (exactly two note
" letters, matched last so that it wins) the delay and the speed.
syn match vodivBrace /{[<>a-g][-+=<>a-g]*}/ nextgroup=vodivBraceLength
syn match vodivBrace /{[<>]*[a-g][-+=<>]*[a-g][-+=<>]*}/ nextgroup=vodivBraceSuffix
syn match vodivBraceLength /#\=\%(\$\x\x\d*\|\d\{1,3}\)\=\.*/ contained
syn match vodivBraceSuffix /#\=\%(\$\x\x\d*\|\d\{1,3}\)\=\.*\%(,\d*\)\{,2}/ contained

" A part header: an apostrophe and a part letter, up to the first space or tab.
syn match vodivPartHeader /'[A-KXYZ][^ \t]*/

" A string opens with an apostrophe and a double quote and may run on over
" lines; a double quote after a backslash does not close it.
syn region vodivString start=/'"/ skip=/\\"/ end=/"/

" A comment runs to the next ';' on its line, or to the line's end.
syn match vodivComment /;[^;]*;\=/

hi def link vodivComment Comment
hi def link vodivString String
hi def link vodivPartHeader PreProc
hi def link vodivBrace Special
hi def link vodivBraceSuffix Number
hi def link vodivBraceLength Number
hi def link vodivKeySignature Type
hi def link vodivWholeNote Statement
hi def link vodivLength Statement

let b:current_syntax = "vodiv"

let &cpo = s:cpo_save
unlet s:cpo_save
