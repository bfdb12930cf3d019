" SLG, Kadenzo's MIDI text: its fields are separated by real tab characters, so the Tab key
" types one here whatever 'expandtab' says elsewhere, and nothing turns tabs into spaces.

if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

setlocal noexpandtab softtabstop=0 nosmarttab
setlocal comments=:; commentstring=;%s
setlocal textwidth=0 formatoptions-=t formatoptions-=c

let b:undo_ftplugin = "setlocal expandtab< softtabstop< smarttab< comments< commentstring<"
      \ . " textwidth< formatoptions<"
