#pragma once

// Texts and ids of the dialogs. Dialog texts are UTF-8 for Qt; texts that go
// through ShowMessage are CP932, like every other message of the program.

// Control ids of the main dialog.
enum ControlId {
    IDC_DEFINITION_PATH = 1000,
    IDC_BROWSE_DEFINITION = 1001,
    IDC_SEARCH = 1003,
    IDC_TARGET_PATH = 1004,
    IDC_BROWSE_TARGET = 1005,
    IDC_RESULT = 1006,
    IDC_SAVE_AS = 1007,
};

// Window-menu commands; the low four bits are the platform's own and are masked off.
enum SystemCommand {
    IDM_ABOUTBOX = 0x0010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// Dialog-unit templates: the main dialog in 10 pt, the about box in 9 pt.
inline constexpr int MAIN_DIALOG_POINT_SIZE = 10;
inline constexpr int ABOUT_DIALOG_POINT_SIZE = 9;

inline constexpr char TEXT_MAIN_CAPTION[] = "wib2";
inline constexpr char TEXT_DEFINITION_LABEL[] = "定義ファイル(&D)";
inline constexpr char TEXT_TARGET_LABEL[] = "検索対象(&T)";
inline constexpr char TEXT_BROWSE[] = "参照...";
inline constexpr char TEXT_SEARCH[] = "検索(&S)";
inline constexpr char TEXT_SAVE_AS[] = "名前を付けて保存(&A)";

inline constexpr char TEXT_ABOUT_CAPTION[] = "バージョン情報 wib2";
inline constexpr char TEXT_ABOUT_VERSION[] = "wib2 Version 2.0b";
inline constexpr char TEXT_ABOUT_OK[] = "OK";
inline constexpr char TEXT_ABOUT_MENU_ITEM[] = "バージョン情報 wib2(&A)...";

inline constexpr char TEXT_MENU_RESTORE[] = "元のサイズに戻す(&R)";
inline constexpr char TEXT_MENU_MINIMIZE[] = "最小化(&N)";
inline constexpr char TEXT_MENU_MAXIMIZE[] = "最大化(&X)";
inline constexpr char TEXT_MENU_CLOSE[] = "閉じる(&C)\tAlt+F4";

// Open and Save dialogs: filters in the platform's "label|pattern|...||" form.
inline constexpr char TEXT_DEFINITION_DEFAULT_EXT[] = ".wib";
inline constexpr char TEXT_DEFINITION_INITIAL_NAME[] = "検索定義ファイル";
inline constexpr char TEXT_DEFINITION_FILTER[] = "wibﾌｧｲﾙ (*.wib)|*.wib||";
inline constexpr char TEXT_TARGET_DEFAULT_EXT[] = "";
inline constexpr char TEXT_TARGET_INITIAL_NAME[] = "検索対象ファイル";
inline constexpr char TEXT_TARGET_FILTER[] =
    "実行ﾌｧｲﾙ (*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|すべてのﾌｧｲﾙ (*.*)|*.*||";
inline constexpr char TEXT_PATH_MUST_EXIST[] =
    "パスが存在しません。\nパスが正しいかどうか確認してください。";
inline constexpr char TEXT_OUTPUT_DEFAULT_EXT[] = "";
inline constexpr char TEXT_OUTPUT_INITIAL_NAME[] = "出力ファイル";
inline constexpr char TEXT_OUTPUT_FILTER[] =
    "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|設定ﾌｧｲﾙ (*.ini)|*.ini|すべてのﾌｧｲﾙ (*.*)|*.*||";

// Settings file: section and keys.
inline constexpr char PROFILE_SECTION[] = "wib";
inline constexpr char PROFILE_KEY_DEFINITION[] = "PATH_DEFINE";
inline constexpr char PROFILE_KEY_TARGET[] = "PATH_TARGET";

// ファイルに保存できませんでした。
inline constexpr char MSG_SAVE_FAILED[] =
    "\x83t\x83@\x83\x43\x83\x8b\x82\xc9\x95\xdb\x91\xb6\x82\xc5"
    "\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";
// ファイルの操作に失敗しました。
inline constexpr char MSG_FILE_ERROR[] =
    "\x83t\x83@\x83\x43\x83\x8b\x82\xcc\x91\x80\x8d\xec\x82\xc9"
    "\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// メモリが不足しています。
inline constexpr char MSG_OUT_OF_MEMORY[] =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95s\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
// 処理を続けられませんでした。
inline constexpr char MSG_COMMAND_FAILED[] =
    "\x8f\x88\x97\x9d\x82\xf0\x91\xb1\x82\xaf\x82\xe7\x82\xea"
    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";
