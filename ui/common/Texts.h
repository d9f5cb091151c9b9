#pragma once

// Every text of the dialogs, in one place: the Qt dialog, the Windows program and its
// resource script take them from here. Plain definitions, so that the resource script
// reads them too. Dialog texts are UTF-8; the messages (MSG_) are CP932, like every
// other message of the program.

#define TEXT_MAIN_CAPTION "wib2"
#define TEXT_DEFINITION_LABEL "定義ファイル(&D)"
#define TEXT_TARGET_LABEL "検索対象(&T)"
#define TEXT_BROWSE "参照..."
#define TEXT_SEARCH "検索(&S)"
#define TEXT_SAVE_AS "名前を付けて保存(&A)"
#define TEXT_TOOLS "ツール(&L)"

#define TEXT_ABOUT_CAPTION "バージョン情報 wib2"
#define TEXT_ABOUT_VERSION "wib2 Version 2.0b"
#define TEXT_ABOUT_OK "OK"
#define TEXT_ABOUT_MENU_ITEM "バージョン情報 wib2(&A)..."

// The window menu that the Qt dialog draws itself (Windows brings its own).
#define TEXT_MENU_RESTORE "元のサイズに戻す(&R)"
#define TEXT_MENU_MINIMIZE "最小化(&N)"
#define TEXT_MENU_MAXIMIZE "最大化(&X)"
#define TEXT_MENU_CLOSE "閉じる(&C)\tAlt+F4"

// Open and Save dialogs: filters in the "label|pattern|...||" form.
#define TEXT_DEFINITION_DEFAULT_EXT ".wib"
#define TEXT_DEFINITION_INITIAL_NAME "検索定義ファイル"
#define TEXT_DEFINITION_FILTER "wibﾌｧｲﾙ (*.wib)|*.wib||"
#define TEXT_TARGET_DEFAULT_EXT ""
#define TEXT_TARGET_INITIAL_NAME "検索対象ファイル"
#define TEXT_TARGET_FILTER "実行ﾌｧｲﾙ (*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|すべてのﾌｧｲﾙ (*.*)|*.*||"
#define TEXT_PATH_MUST_EXIST "パスが存在しません。\nパスが正しいかどうか確認してください。"
#define TEXT_OUTPUT_DEFAULT_EXT ""
#define TEXT_OUTPUT_INITIAL_NAME "出力ファイル"
#define TEXT_OUTPUT_FILTER                                                                                                      \
    "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|設定ﾌｧｲﾙ (*.ini)|*.ini|C++ ﾍｯﾀﾞｰ (*.hpp)|*.hpp|C# (*.cs)|*.cs|" \
    "Rust (*.rs)|*.rs|Zig (*.zig)|*.zig|Python (*.py)|*.py|JSON (*.json)|*.json|"                                               \
    "TOML (*.toml)|*.toml|YAML (*.yaml)|*.yaml|すべてのﾌｧｲﾙ (*.*)|*.*||"

// Settings file: section and keys.
#define PROFILE_SECTION "wib"
#define PROFILE_KEY_DEFINITION "PATH_DEFINE"
#define PROFILE_KEY_TARGET "PATH_TARGET"

// ファイルに保存できませんでした。
#define MSG_SAVE_FAILED                                                                            \
    "\x83t\x83@\x83\x43\x83\x8b\x82\xc9\x95\xdb\x91\xb6\x82\xc5"                                   \
    "\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42"
// ファイルの操作に失敗しました。
#define MSG_FILE_ERROR                                                                             \
    "\x83t\x83@\x83\x43\x83\x8b\x82\xcc\x91\x80\x8d\xec\x82\xc9"                                   \
    "\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42"
// メモリが不足しています。
#define MSG_OUT_OF_MEMORY                                                                          \
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95s\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"    \
    "\x42"
// 処理を続けられませんでした。
#define MSG_COMMAND_FAILED                                                                         \
    "\x8f\x88\x97\x9d\x82\xf0\x91\xb1\x82\xaf\x82\xe7\x82\xea"                                     \
    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42"
