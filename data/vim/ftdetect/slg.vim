" SLG, Kadenzo's MIDI text: *.slg, and a .txt whose first line is "%MIDIFILE".
autocmd BufNewFile,BufRead *.slg,*.SLG setfiletype slg
autocmd BufRead *.txt,*.TXT if getline(1) =~# '^%MIDIFILE' | set filetype=slg | endif
