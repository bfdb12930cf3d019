<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Gui</name>
    <message>
        <source>%1: なし</source>
        <translation>%1: none</translation>
    </message>
</context>
<context>
    <name>Gui::Browser</name>
    <message>
        <source>ブラウザ</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>トラック</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>一覧に出すトラック、XFチャンク、または全トラックを選びます</source>
        <translation>Chooses the track, the XF chunk or all tracks to list</translation>
    </message>
    <message>
        <source>文字サイズ</source>
        <translation>Text size</translation>
    </message>
    <message>
        <source>一覧の文字の大きさ(ピクセル)を選ぶか、入力してReturnを押します</source>
        <translation>Choose the text size of the list (in pixels), or type it and press Return</translation>
    </message>
    <message>
        <source>イベント</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>読み込んだ曲のイベントを1行に1つずつ表示します</source>
        <translation>Shows the events of the song read, one on each row</translation>
    </message>
    <message>
        <source>検索(&amp;S)</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>検索(&amp;F)...</source>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>一覧から文字列を探します</source>
        <translation>Finds a text in the list</translation>
    </message>
    <message>
        <source>次を検索(&amp;N)</source>
        <translation>Find &amp;Next</translation>
    </message>
    <message>
        <source>次にある一致した行へ移ります</source>
        <translation>Goes to the next row found</translation>
    </message>
    <message>
        <source>前を検索(&amp;P)</source>
        <translation>Find &amp;Previous</translation>
    </message>
    <message>
        <source>前にある一致した行へ移ります</source>
        <translation>Goes to the previous row found</translation>
    </message>
    <message>
        <source>小節へ移動(&amp;G)...</source>
        <translation>&amp;Go to Measure...</translation>
    </message>
    <message>
        <source>指定した小節の最初の行へ移ります</source>
        <translation>Goes to the first row of a measure</translation>
    </message>
    <message>
        <source>検索する文字列</source>
        <translation>Text to find</translation>
    </message>
    <message>
        <source>探す文字列です。Returnで次、Shift+Returnで前の一致へ移ります</source>
        <translation>The text to find. Return goes to the next row found, Shift+Return to the previous one</translation>
    </message>
    <message>
        <source>検索</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>前へ</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>前を検索</source>
        <translation>Find previous</translation>
    </message>
    <message>
        <source>前にある一致した行へ移ります (Shift+F3)</source>
        <translation>Goes to the previous row found (Shift+F3)</translation>
    </message>
    <message>
        <source>次へ</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>次を検索</source>
        <translation>Find next</translation>
    </message>
    <message>
        <source>次にある一致した行へ移ります (F3)</source>
        <translation>Goes to the next row found (F3)</translation>
    </message>
    <message>
        <source>検索結果</source>
        <translation>Search result</translation>
    </message>
    <message>
        <source>一致した行の数と、選んでいる行が何番目か</source>
        <translation>How many rows were found, and which of them is selected</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>検索を閉じる</source>
        <translation>Close the search</translation>
    </message>
    <message>
        <source>検索バーを閉じます (Esc)</source>
        <translation>Closes the find bar (Esc)</translation>
    </message>
    <message>
        <source>%1 - %2 - ブラウザ</source>
        <translation>%1 - %2 - Browser</translation>
    </message>
    <message>
        <source>検索中…</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source> (末尾から)</source>
        <translation> (from the bottom)</translation>
    </message>
    <message>
        <source> (先頭から)</source>
        <translation> (from the top)</translation>
    </message>
    <message>
        <source>%1 / %2件</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>小節へ移動</source>
        <translation>Go to Measure</translation>
    </message>
    <message>
        <source>小節番号</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>移る小節の番号です。その小節の最初の行が選ばれます</source>
        <translation>The number of the measure to go to. The first row of that measure is selected</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>指定した小節へ移ります</source>
        <translation>Goes to the measure</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>移らずに閉じます</source>
        <translation>Closes without going anywhere</translation>
    </message>
    <message>
        <source>小節番号(&amp;M)</source>
        <translation>&amp;Measure</translation>
    </message>
</context>
<context>
    <name>Gui::DialogAbout</name>
    <message>
        <source>Kadenzoについて</source>
        <translation>About Kadenzo</translation>
    </message>
    <message>
        <source>Kadenzo %1。クリックするかEscで閉じます</source>
        <translation>Kadenzo %1. Click or press Esc to close</translation>
    </message>
</context>
<context>
    <name>Gui::HelpWindow</name>
    <message>
        <source>ヘルプ - Kadenzo</source>
        <translation>Help - Kadenzo</translation>
    </message>
    <message>
        <source>ヘルプ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Kadenzoの説明書です。リンクで他のページへ移ります</source>
        <translation>The manual of Kadenzo. Links go to the other pages</translation>
    </message>
    <message>
        <source>SLGフォーマットの説明が見つかりません。</source>
        <translation>The description of the SLG format cannot be found.</translation>
    </message>
    <message>
        <source>インストールされた説明書を次の場所で探しました: </source>
        <translation>The installed documentation was looked for in: </translation>
    </message>
    <message>
        <source>%1 - Kadenzo ヘルプ</source>
        <translation>%1 - Kadenzo Help</translation>
    </message>
    <message>
        <source>マニュアルが見つかりません。</source>
        <translation>The manual cannot be found.</translation>
    </message>
</context>
<context>
    <name>Gui::MainWIndow</name>
    <message>
        <source>状況</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>最後に書き出したファイルとその中身</source>
        <translation>The file written last and what it holds</translation>
    </message>
    <message>
        <source>曲名</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>読み込んだ曲のファイル名</source>
        <translation>The file name of the song read</translation>
    </message>
    <message>
        <source>読込</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>MIDIファイルまたはSLGファイルを選んで読み込みます</source>
        <translation>Chooses a MIDI file or an SLG file and reads it</translation>
    </message>
    <message>
        <source>ファイルフォーマット</source>
        <translation>File Format</translation>
    </message>
    <message>
        <source>読み込んだファイルの種類と、書き出すファイルの種類</source>
        <translation>The type of the file read, and the type of file to write</translation>
    </message>
    <message>
        <source>入力のファイルフォーマット</source>
        <translation>Input file format</translation>
    </message>
    <message>
        <source>読み込んだファイルの種類 (SMF または SLG)</source>
        <translation>The type of the file read (SMF or SLG)</translation>
    </message>
    <message>
        <source>標準MIDIファイル(SMF)</source>
        <translation>Standard MIDI File (SMF)</translation>
    </message>
    <message>
        <source>標準MIDIファイル(SMF)として書き出します</source>
        <translation>Writes a Standard MIDI File (SMF)</translation>
    </message>
    <message>
        <source>MIDIテキスト(SLG)</source>
        <translation>MIDI text (SLG)</translation>
    </message>
    <message>
        <source>MIDIテキスト(SLG)として書き出します</source>
        <translation>Writes MIDI text (SLG)</translation>
    </message>
    <message>
        <source>SMFフォーマット</source>
        <translation>SMF Format</translation>
    </message>
    <message>
        <source>読み込んだ曲のSMFフォーマットと、書き出すSMFフォーマット</source>
        <translation>The SMF format of the song read, and the SMF format to write</translation>
    </message>
    <message>
        <source>入力のSMFフォーマット</source>
        <translation>Input SMF format</translation>
    </message>
    <message>
        <source>読み込んだ曲のSMFフォーマット (0, 1 または 2)</source>
        <translation>The SMF format of the song read (0, 1 or 2)</translation>
    </message>
    <message>
        <source>トラックを分けたフォーマット1で書き出します</source>
        <translation>Writes format 1, with the tracks apart</translation>
    </message>
    <message>
        <source>全トラックを1つにまとめたフォーマット0で書き出します</source>
        <translation>Writes format 0, with all tracks merged into one</translation>
    </message>
    <message>
        <source>トラックをチャンネル別に再構成する。</source>
        <translation>Rebuild the tracks by channel</translation>
    </message>
    <message>
        <source>MIDIチャンネルごとに1トラックとなるよう組み直して書き出します</source>
        <translation>Rebuilds the song into one track per MIDI channel and writes that</translation>
    </message>
    <message>
        <source>XFファイル（ヤマハ独自のフォーマット）オプション</source>
        <translation>XF file (Yamaha&apos;s own format) options</translation>
    </message>
    <message>
        <source>XFの曲にだけ使える変換です</source>
        <translation>Conversions for XF songs only</translation>
    </message>
    <message>
        <source>XFカラオケメッセージから歌詞を抽出する。</source>
        <translation>Extract the lyrics from the XF karaoke messages</translation>
    </message>
    <message>
        <source>XFのカラオケチャンクの歌詞を歌詞イベントにします</source>
        <translation>Turns the words of the XF karaoke chunk into lyric events</translation>
    </message>
    <message>
        <source>XFのスタイルメッセージをテキストメタイベントに変換する。</source>
        <translation>Convert the XF style messages to text meta events</translation>
    </message>
    <message>
        <source>XFのコード名やリハーサルマークをテキストとマーカーのイベントにします</source>
        <translation>Turns XF chord names and rehearsal marks into text and marker events</translation>
    </message>
    <message>
        <source>SLG設定</source>
        <translation>SLG Settings</translation>
    </message>
    <message>
        <source>SLGの書き出し設定 (コメント、終了時間、センターC) を開きます</source>
        <translation>Opens the SLG output settings (comments, end time, centre C)</translation>
    </message>
    <message>
        <source>書出</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>選んだ形式で、新しい名前を付けて書き出します</source>
        <translation>Writes the song in the chosen form, under a new name</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>読込(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>最近使ったファイル(&amp;R)</source>
        <translation>&amp;Recent Files</translation>
    </message>
    <message>
        <source>書出(&amp;S)...</source>
        <translation>&amp;Write...</translation>
    </message>
    <message>
        <source>終了(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>取り消し(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>カット(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>ペースト(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>すべてを選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>SLG書出設定(&amp;L)</source>
        <translation>S&amp;LG Output Settings...</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>イベントブラウザ(&amp;B)</source>
        <translation>Event &amp;Browser</translation>
    </message>
    <message>
        <source>言語(&amp;L)</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>表示の言語を選びます。次の起動から変わります</source>
        <translation>Chooses the language of the windows. It changes at the next start</translation>
    </message>
    <message>
        <source>自動 (システムの言語)(&amp;A)</source>
        <translation>&amp;Automatic (the system&apos;s language)</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>SLGフォーマット(&amp;S)</source>
        <translation>&amp;SLG Format</translation>
    </message>
    <message>
        <source>Kadenzoについて(&amp;A)</source>
        <translation>&amp;About Kadenzo</translation>
    </message>
    <message>
        <source>一覧を消去(&amp;C)</source>
        <translation>&amp;Clear List</translation>
    </message>
    <message>
        <source>「%1」が見つかりません。</source>
        <translation>“%1” cannot be found.</translation>
    </message>
    <message>
        <source>移動または削除されたため、最近使ったファイルの一覧から外しました。(%1)</source>
        <translation>It was moved or deleted, and has left the list of recent files. (%1)</translation>
    </message>
    <message>
        <source>最初のファイル「%1」だけを読み込みます。</source>
        <translation>Only the first file, “%1”, is read.</translation>
    </message>
    <message>
        <source>一度に読み込めるファイルは1つです。読み込まなかったファイル: </source>
        <translation>One file is read at a time. Files not read: </translation>
    </message>
    <message>
        <source>表示の言語は次の起動から変わります。</source>
        <translation>The language changes at the next start.</translation>
    </message>
    <message>
        <source>Kadenzoを終了して、もう一度起動してください。</source>
        <translation>Quit Kadenzo and start it again.</translation>
    </message>
    <message>
        <source>SMF フォーマット%1</source>
        <translation>SMF format %1</translation>
    </message>
    <message numerus="yes">
        <source>%Lnトラック</source>
        <translation>
            <numerusform>%Ln track</numerusform>
            <numerusform>%Ln tracks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Lnイベント</source>
        <translation>
            <numerusform>%Ln event</numerusform>
            <numerusform>%Ln events</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 に書き出しました (%2、%3、%4)</source>
        <translation>Wrote %1 (%2, %3, %4)</translation>
    </message>
    <message>
        <source>MIDIファイル・SLG</source>
        <translation>MIDI files and SLG</translation>
    </message>
    <message>
        <source>MIDIファイル</source>
        <translation>MIDI files</translation>
    </message>
    <message>
        <source>すべてのファイル</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>テキストで編集(&amp;E)...</source>
        <translation>&amp;Edit as text...</translation>
    </message>
    <message>
        <source>曲をSLGテキストとしてテキストエディタで開き、保存するたびに読み込みます</source>
        <translation>Opens the song as SLG text in a text editor and reads it back at every save</translation>
    </message>
    <message>
        <source>マニュアル(&amp;M)</source>
        <translation>User's &amp;Manual</translation>
    </message>
</context>
<context>
    <name>Gui::MessageBoxes</name>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Caution</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>続ける</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>Gui::ProgressDIalog</name>
    <message>
        <source>進行状況</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>ファイルをどこまで読み込んだか</source>
        <translation>How much of the file has been read</translation>
    </message>
    <message>
        <source>いま行っている処理</source>
        <translation>What is being done</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>読み込みを中止します。読み込み前の状態には戻りません</source>
        <translation>Stops reading. The song read before does not come back</translation>
    </message>
</context>
<context>
    <name>Gui::SLGOption</name>
    <message>
        <source>SLG書出設定</source>
        <translation>SLG Output Settings</translation>
    </message>
    <message>
        <source>ノート番号60 (中央のド) の呼び方</source>
        <translation>The name of note number 60 (middle C)</translation>
    </message>
    <message>
        <source>ノート番号60をC3と呼ぶかC4と呼ぶかを選びます</source>
        <translation>Chooses whether note number 60 is called C3 or C4</translation>
    </message>
    <message>
        <source>コメントを出力しない</source>
        <translation>Write no comments</translation>
    </message>
    <message>
        <source>SLGの行とブラウザの行にコメント (コントローラ名など) を付けません</source>
        <translation>Adds no comments (controller names and the like) to SLG lines and browser rows</translation>
    </message>
    <message>
        <source>トラックの終了位置に時間情報を加える</source>
        <translation>Add the time to the end of each track</translation>
    </message>
    <message>
        <source>トラックの終わりの@END行にその時間を書きます</source>
        <translation>Writes the time on the @END line that ends each track</translation>
    </message>
    <message>
        <source>テキストファイルのクリエーター</source>
        <translation>Creator of text files</translation>
    </message>
    <message>
        <source>書き出すSLGファイルに付けるクリエーターコード</source>
        <translation>The creator code given to the SLG files written</translation>
    </message>
    <message>
        <source>書き出すSLGファイルのクリエーターコード (4文字まで)</source>
        <translation>The creator code of the SLG files written (up to 4 characters)</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>ファイルを選び、そのクリエーターコードを使います</source>
        <translation>Chooses a file and takes its creator code</translation>
    </message>
    <message>
        <source>初期値</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>この画面の選択を初期値に戻します (設定を押すまで変わりません)</source>
        <translation>Returns the choices of this dialog to their defaults (nothing changes until OK)</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>設定を変えずに閉じます</source>
        <translation>Closes without changing the settings</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>選んだ内容を設定して閉じます</source>
        <translation>Sets what was chosen and closes</translation>
    </message>
    <message>
        <source>このファイルにはクリエーターが設定されていません。</source>
        <translation>This file has no creator code.</translation>
    </message>
    <message>
        <source>このファイルはパッケージです。</source>
        <translation>This file is a package.</translation>
    </message>
</context>
<context>
    <name>Gui::TextEditWindow</name>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Caution</translation>
    </message>
    <message>
        <source>注意</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>%1 - テキストで編集</source>
        <translation>%1 - Edit as text</translation>
    </message>
    <message>
        <source>編集中のテキスト</source>
        <translation>Text being edited</translation>
    </message>
    <message>
        <source>エディタで開いているSLGテキストのファイル。保存するたびに読み込みます</source>
        <translation>The file of SLG text open in the editor; it is read back at every save</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>State</translation>
    </message>
    <message>
        <source>テキストを最後に読み込んだ結果</source>
        <translation>What the last reading of the text found</translation>
    </message>
    <message>
        <source>メッセージ</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>テキストを読み込んだときのメッセージと、その行</source>
        <translation>The messages of reading the text, with their lines</translation>
    </message>
    <message>
        <source>行</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>エディタで開く</source>
        <translation>Open in Editor</translation>
    </message>
    <message>
        <source>テキストをもう一度エディタで開きます</source>
        <translation>Opens the text in the editor again</translation>
    </message>
    <message>
        <source>適用...</source>
        <translation>Apply...</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>テキストから読み込んだ曲を、名前を付けて書き出します (元の曲には書き出しません)</source>
        <translation>Writes the song read from the text under a name you choose (never over the song itself)</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>編集を終わります。書き出していないテキストは失われます</source>
        <translation>Ends the editing; a text not written is lost</translation>
    </message>
    <message>
        <source>テキストを作っています...</source>
        <translation>Making the text...</translation>
    </message>
    <message>
        <source>編集用の一時フォルダを作ることができません。</source>
        <translation>Cannot make the temporary folder to edit in.</translation>
    </message>
    <message>
        <source>編集用の一時ファイルを作ることができません。</source>
        <translation>Cannot make the temporary file to edit.</translation>
    </message>
    <message>
        <source>エディタでテキストを編集して保存してください。保存するたびに読み込みます。</source>
        <translation>Edit the text in the editor and save it; every save is read back here.</translation>
    </message>
    <message>
        <source>テキストエディタを開けませんでした。</source>
        <translation>No text editor could be opened.</translation>
    </message>
    <message>
        <source>このファイルをテキストエディタで開いて編集してください。保存すると読み込みます。</source>
        <translation>Open this file in a text editor and edit it; every save is read back here.</translation>
    </message>
    <message>
        <source>テキストは元の曲のままです。</source>
        <translation>The text is the song as it was.</translation>
    </message>
    <message>
        <source>テキストを曲として読み込めません。直して保存してください。</source>
        <translation>The text cannot be read as a song. Mend it and save it again.</translation>
    </message>
    <message>
        <source>テキストを読み込みました。メッセージはありません。</source>
        <translation>The text was read without a message.</translation>
    </message>
    <message numerus="yes">
        <source>テキストを読み込みました。警告が%n件あります。</source>
        <translation>
            <numerusform>The text was read, with %n caution.</numerusform>
            <numerusform>The text was read, with %n cautions.</numerusform>
        </translation>
    </message>
    <message>
        <source>標準MIDIファイル(SMF)</source>
        <translation>Standard MIDI File (SMF)</translation>
    </message>
    <message>
        <source>MIDIテキスト(SLG)</source>
        <translation>MIDI text (SLG)</translation>
    </message>
    <message>
        <source>%1 に書き出しました。</source>
        <translation>Wrote %1.</translation>
    </message>
    <message>
        <source>テキストで編集</source>
        <translation>Edit as text</translation>
    </message>
    <message>
        <source>編集したテキストから書き出していません。</source>
        <translation>The edited text has not been written.</translation>
    </message>
    <message>
        <source>閉じると、編集したテキストは失われます。</source>
        <translation>Closing the window loses the edited text.</translation>
    </message>
    <message>
        <source>破棄して閉じる</source>
        <translation>Discard and Close</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>kadenzo</name>
    <message>
        <source>使い方: kadenzo [オプション] [ファイル...]
Kadenzo: MIDIファイル(SMF)とMIDIテキスト(SLG)を相互に変換するデスクトップアプリケーション

引数:
  ファイル       起動してすぐに読み込むファイル (SMF または SLG)。いくつか指定したときは最初の1つを読み込みます

オプション:
  -h, --help     この説明を表示して終わります
  -v, --version  バージョンを表示して終わります
  --lang 言語    この起動での表示の言語: ja (日本語)、en (英語)、auto (ロケールに従う)
  Qtの標準オプション (-platform, -style など) も使えます。

画面 (ディスプレイ) が必要です。画面のない所での変換には kadenzo-cli を使ってください。
</source>
        <translation>Usage: kadenzo [options] [file...]
Kadenzo: a desktop application that converts MIDI files (SMF) to and from MIDI text (SLG)

Arguments:
  file           a file to read at start (SMF or SLG); of several, the first is read

Options:
  -h, --help     show this help and exit
  -v, --version  show the version and exit
  --lang LANG    the language of the windows for this run: ja (Japanese), en (English),
                 auto (from the locale)
  Qt&apos;s standard options (-platform, -style and others) work too.

A display is needed. To convert where there is none, use kadenzo-cli.
</translation>
    </message>
    <message>
        <source>画面がありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。</source>
        <translation>No display (neither DISPLAY nor WAYLAND_DISPLAY is set).</translation>
    </message>
    <message>
        <source>画面 %1 に接続できません。</source>
        <translation>Cannot connect to the display %1.</translation>
    </message>
    <message>
        <source>画面のプラットフォーム %1 を使えません。</source>
        <translation>Cannot use the display platform %1.</translation>
    </message>
    <message>
        <source> デスクトップのセッションで起動するか、xvfb-run kadenzo で仮想の画面を使ってください (画面なしの変換は kadenzo-cli でできます)。</source>
        <translation> Start it in a desktop session, or on a virtual display with xvfb-run kadenzo (kadenzo-cli converts without a display).</translation>
    </message>
    <message>
        <source>言語は ja、en または auto で指定してください。</source>
        <translation>expected ja, en or auto.</translation>
    </message>
    <message>
        <source>Kadenzo: MIDIファイル(SMF)とMIDIテキスト(SLG)の変換</source>
        <translation>Kadenzo: converts MIDI files (SMF) to and from MIDI text (SLG)</translation>
    </message>
    <message>
        <source>表示の言語 (ja, en, auto)</source>
        <translation>The language of the windows (ja, en, auto)</translation>
    </message>
    <message>
        <source>読み込むファイル(SMF または SLG)</source>
        <translation>The file to read (SMF or SLG)</translation>
    </message>
</context>
</TS>
