// The codes of the core's messages, in one place: each text of the core as written in the sources
// (its msgid), with the code of the message it stands for, or none for a text that only explains
// or fills another. A code names what happened in a few English words; once given it is never
// changed (programs switch on it), and a new message gets a new code. Rows of one text with
// several codes come before its row for any explanation; texts are matched in this order.
//
// tests/lib (CoreTextsAreTheCatalogues) fails for a text of the core that is missing here and for
// a row whose text the core no longer says; python/tests checks that docs/python.md lists every
// code.
#include "lib/Texts.h"

namespace kadenzo::detail {

namespace {

constexpr TextEntry kTexts[] = {
    // ---- opening and reading a file
    {"このファイルはSMF或いはSLGではありません。", "not_midi"},
    {"ファイルが大きすぎます。処理を中止します。", "file_too_large"},
    {"読み込めるファイルは%1MBまでです。", nullptr},
    {"ファイルを開くことができません。", "file_not_found", "ファイルが見つかりません。"},
    {"ファイルを開くことができません。", "permission_denied", "ファイルを読む権限がありません。"},
    {"ファイルを開くことができません。", "is_a_directory",
     "フォルダはファイルとして読み込めません。"},
    {"ファイルを開くことができません。", "file_shrank", "読み込み中にファイルが短くなりました。"},
    {"ファイルを開くことができません。", "not_a_regular_file",
     "通常のファイルではありません（名前付きパイプ、デバイス、ソケット）。"
     "標準入力から読むには「-」を指定してください。"},
    {"ファイルを開くことができません。", "cannot_open"},
    {"ファイルが見つかりません。", nullptr},
    {"ファイルを読む権限がありません。", nullptr},
    {"フォルダはファイルとして読み込めません。", nullptr},
    {"読み込み中にファイルが短くなりました。", nullptr},
    {"通常のファイルではありません（名前付きパイプ、デバイス、ソケット）。"
     "標準入力から読むには「-」を指定してください。",
     nullptr},
    {"メモリが足りません。処理を中止します。", "out_of_memory"},
    {"Kadenzo:読込中", nullptr},
    {"SLGファイルを読込中", nullptr},
    {"SMFファイルを読込中", nullptr},

    // ---- reading an SMF
    {"トラックの終止に達せずにファイルの最後まで読み込みました。処理を中止します。",
     "unexpected_end_of_file"},
    {"ヘッダーのフォーマット番号%1は不明です。", "unknown_format"},
    {"フォーマット2と同じように、トラックをそのまま読み込みます。", nullptr},
    {"時間単位が絶対時間のファイルです。拍子単位のSLGへの書出はできません。", "smpte_division"},
    {"無効なランニングステータスです。処理を中止します。", "invalid_running_status"},
    {"時間が長すぎます。処理を中止します。", "time_overflow"},
    {"不明なステータスコードが見つかりました。処理を中止します。", "unknown_status"},
    {"ヘッダーに記録されたデータ長と実際のデータ長が異なります。", "chunk_length_mismatch"},
    {"出力されたファイルは不完全な場合があります。トラック種別：%1トラック番号：%2", nullptr},
    {"ノートオフのないノートオンが見つかりました。", "note_without_note_off"},
    {"ヘッダーに記録されたトラック数（%1）と実際のトラック数（%2）が異なります。",
     "track_count_mismatch"},
    {"見つかったトラックをすべて読み込みました。", nullptr},
    {"不明なチャンクが見つかりました。", "unknown_chunk"},
    {"このチャンクをスキップします。", nullptr},
    {"チャンクIDがありません（ファイルの終わり）", nullptr},
    {"ファイルの終わりの%1バイト: %2", nullptr},
    {"チャンネルメッセージに128以上のデータバイト（%1）があります。", "data_byte_over_127"},
    {"127として読み込みます。他のプログラムでは、ここからトラックが正しく読めない場合があります。",
     nullptr},

    // ---- reading an SLG document
    {"ヘッダーチャンクが見つかりません。処理を中止します。", "no_header"},
    {"フォーマット情報又はタイムベース情報がありません。処理を中止します。",
     "no_format_or_time_base"},
    {"未知のヘッダー情報「%1」が含まれています。読み飛ばします。", "unknown_header_line"},
    {"不明なトラックチャンクが見つかりました。読み飛ばします。", "unknown_track_section"},
    {"トラックの終止に達せずにファイルの最後まで読み込みました。", "unterminated_track"},
    {"ファイルが不完全な場合があります。", nullptr},
    {"不正な行があります。読み飛ばします。", "bad_line"},
    {"Line:%1に不明なステータスコードがあります。行をとばします。", "unknown_keyword"},
    {"不正な音名「%1」があります。読み飛ばします。", "bad_note_name"},
    {"チャンネル設定が有りません。0として変換します。", "missing_channel"},
    {"チャンネル設定が無効です。", "bad_channel"},
    {"時間が曲の先頭より前です。曲の先頭として変換します。", "time_before_start"},
    {"%1「%2」は範囲外です。", "out_of_range"},
    {"%1として変換します。", nullptr},
    {"拍子の分母「%1」は2の累乗ではありません。", "denominator_not_power_of_two"},
    {"ベロシティー又はデュレーション値がありません。", "missing_velocity_or_duration"},
    {"ノートオフ (ベロシティー0) として読み込みます。", nullptr},
    {"フィールドはタブ文字で区切ります。この行は空白を使っています。", nullptr},
    {"ノートナンバーかプレッシャー値がありません。読み飛ばします。", "missing_note_or_pressure"},
    {"コントロールナンバーかデータ値がありません。", "missing_control_or_value"},
    {"プログラム番号がありません。", "missing_program"},
    {"プレッシャー値がありません。", "missing_pressure"},
    {"ベンド値がありません。", "missing_bend"},
    {"データがありません。", "missing_data"},
    {"シーケンスナンバーがありません。", "missing_sequence_number"},
    {"チャンネルプリフィックス値がありません。", "missing_channel_prefix"},
    {"ポート番号がありません。", "missing_port"},
    {"テンポ値がありません。", "missing_tempo"},
    {"SMTP値がありません。", "missing_smpte"},
    {"値がありません。", "missing_value"},
    {"データ値がありません。", "missing_data_value"},
    {"調の名前が不明です。C Majorとして変換します。", "unknown_key"},
    // the names of the fields a message names
    {"チャンネル", nullptr},
    {"音名", nullptr},
    {"ベロシティー", nullptr},
    {"デュレーション", nullptr},
    {"ノートナンバー", nullptr},
    {"プレッシャー値", nullptr},
    {"コントロールナンバー", nullptr},
    {"データ値", nullptr},
    {"プログラム番号", nullptr},
    {"ベンド値", nullptr},
    {"シーケンスナンバー", nullptr},
    {"チャンネルプリフィックス値", nullptr},
    {"ポート番号", nullptr},
    {"テンポ値", nullptr},
    {"4分音符あたり%1マイクロ秒", nullptr},
    {"SMPTE値", nullptr},
    {"拍子の分子", nullptr},
    {"拍子の分母", nullptr},

    // ---- writing
    {"曲が読み込まれていません。", "no_song"},
    {"書き出すSMFのフォーマットは0か1です。", "format_not_0_or_1"},
    {"チャンネルごとのトラックの再構成は、フォーマット1で書き出すときに行います。",
     "by_channel_needs_format_1"},
    {"フォーマット%1の曲はフォーマット1で書き出してもトラックがそのままで、フォーマット%1のままです"
     "。フォーマット1にするにはチャンネルごとに再構成してください。",
     "format_2_needs_by_channel"},
    {"フォーマット%1の曲はトラックをそのまま書き出すので、XFの変換は行えません。フォーマット0で書き"
     "出すか、チャンネルごとに再構成してください。",
     "format_2_no_xf"},
    {"入力ファイルと同じファイルには書き出せません。", "same_as_input"},
    {"入力: %1、出力: %2。別の名前か別のフォルダを指定してください。", nullptr},
    {"ファイルに書き込むことができません。", "cannot_write"},
    {"ファイルが書き込めません。", "cannot_write"},
    {"他のプログラムで開いていることが考えられます。", nullptr},
    {"トラックが多すぎます。処理を中止します。", "too_many_tracks"},
    {"SMFに書き出せるのは65535トラックまでです。", nullptr},
    {"前のイベントより時間が前のイベントがあります。", "event_before_previous"},
    {"前のイベントと同じ時間として書き出します。(%1)", nullptr},
    {"前のイベントからの時間がSMFに書ける最大（0FFFFFFFティック）を超えています。",
     "delta_too_long"},
    {"0FFFFFFFティック後として書き出します。イベントの順序は変わりません。(%1)", nullptr},
    {"イベントのデータが長すぎます。", "data_too_long"},
    {"SMFに書ける長さは0FFFFFFFバイトまでです。長さを5バイトで書き出します。"
     "このファイルを読めないプログラムがあります。",
     nullptr},
    {"ヘッダーの長さが標準と異なります。", "header_length"},
    {"出力されたファイルは不完全な場合があります。", nullptr},
    {"XFの変換は行いません。", "xf_not_converted"},
    {"フォーマット0か1で書き出すときに行います。", nullptr},
    {"XFのスタイルメッセージがありません。", "no_style_messages"},
    {"書き出すトラックにXFのスタイルメッセージがありません。", "no_style_messages_in_output"},
    {"スタイルメッセージの変換は行いません。", nullptr},
    {"フォーマット0では、書き出すトラックの中のスタイルメッセージだけを変換します。", nullptr},
    {"XFカラオケチャンクがありません。", "no_karaoke_chunk"},
    {"XFカラオケチャンクに歌詞がありません。", "no_lyrics"},
    {"歌詞の抽出は行いません。", nullptr},

    // ---- the kinds of message
    {"中止", nullptr},
    {"警告", nullptr},
    {"注意", nullptr},
};

}  // namespace

std::span<const TextEntry> CoreTexts() {
    return kTexts;
}

}  // namespace kadenzo::detail
