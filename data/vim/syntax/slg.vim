" Vim syntax file
" Language: SLG, Kadenzo's MIDI text (/usr/share/doc/kadenzo/slg-format.md)
" Fields are separated by tabs; a field that begins with ";" is a comment to the end of the line.

if exists("b:current_syntax")
  finish
endif

syn case ignore

syn match slgNumber "\%(^\|\t\) *\zs-\=\d\+\%(|\d\+\)\=\ze *\%(\t\|$\)"
syn match slgNumber "\t\zs *\d\+/\d\+"
syn match slgNumber "\t\zs-\ze\%(\t\|$\)"
syn match slgTime "^-\=\d\+|-\=\d\+|-\=\d\+"
syn match slgChannel "\t\zs *\d\+:" nextgroup=slgNote,slgKeyword
syn match slgNote "\%(\t\|:\)\@1<=[A-G]\%(#\|b\)\=-\=\d\+\ze\%(\t\|$\)"
syn match slgKeyword "\%(\t\|:\)\@1<=\%(POLY\|CONT\|PROG\|MONO\|PITCH\|\~\)\ze\%(\t\|$\)"
syn match slgKeyword "@\%(TXT\|COPYRIGHT\|SEQ_NAME\|INSTRUMENT\|LYRIC\|MARKER\|CUE\|SEQ_NO\|CH_PREFIX\|MIDI_PORT\|TEMPO\|SMPTE\|BEAT\|KEY\|CH\)\>"
syn match slgSection "^\%(\xef\xbb\xbf\)\=%MIDIFILE"
syn match slgSection "@\%(MThd\|MTrk\|XFIH\|XFKM\|END\|FORMAT\|TIMEBASE\)\>"
syn region slgText start=+"+ end=+"\|\ze\t+ oneline
" Bytes in hexadecimal up to "@EE", also over "$" continuation lines.
syn region slgData matchgroup=slgKeyword start="@\%(F0\|F7\|SEQ_SPEC\|META \+\d\+\)\>" start="\t\zs\$" end="@EE\>" end="\ze\t" end="$" contains=slgHex oneline
syn match slgHex "\<\x\x\>" contained
syn match slgComment "\%(^\|\t\)\@1<=;.*$"

hi def link slgTime Identifier
hi def link slgChannel Type
hi def link slgNote Function
hi def link slgKeyword Statement
hi def link slgSection PreProc
hi def link slgHex Number
hi def link slgText String
hi def link slgComment Comment
hi def link slgNumber Number

let b:current_syntax = "slg"
