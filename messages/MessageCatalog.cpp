#include "messages/MessageCatalog.h"

namespace {

// Japanese first, then English. Keep the rows in the order of MessageId.
constexpr CMessageText CATALOG[] = {
    // 値の参照がループしています。\r\n
    {MessageId::ReferenceLoop, "reference-loop",
     "\x92l\x82\xcc\x8eQ\x8f\xc6\x82\xaa\x83\x8b\x81[\x83v\x82\xb5\x82\xc4"
     "\x82\xa2\x82\xdc\x82\xb7\x81\x42\r\n",
     "The values refer to each other in a loop.\r\nEntry: %s"},
    // 値が計算できません。\r\n
    {MessageId::ValueNotComputable, "value-not-computable",
     "\x92l\x82\xaa\x8cv\x8eZ\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42"
     "\r\n",
     "The value of entry %s cannot be computed: %s."},
    // フォーマットの指定が不正です。\r\n
    {MessageId::BadFormat, "bad-format",
     "\x83t\x83H\x81[\x83}\x83\x62\x83g\x82\xcc\x8ew\x92\xe8\x82\xaa\x95s\x90"
     "\xb3\x82\xc5\x82\xb7\x81\x42\r\n",
     "The [FORMAT] template is not valid.\r\n%s"},
    // パターンの指定が不正です。\r\n
    {MessageId::BadPattern, "bad-pattern",
     "\x83p\x83^\x81[\x83\x93\x82\xcc\x8ew\x92\xe8\x82\xaa\x95s\x90\xb3\x82"
     "\xc5\x82\xb7\x81\x42\r\n",
     "The pattern is not valid.\r\nEntry: %s"},
    // パターンが見つかりませんでした。\r\n
    {MessageId::PatternNotFound, "pattern-not-found",
     "\x83p\x83^\x81[\x83\x93\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc"
     "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\r\n",
     "The pattern was not found.\r\nEntry: %s"},
    // 値の範囲がファイル内にありません。\r\n
    {MessageId::OutOfFile, "out-of-file",
     "\x92l\x82\xcc\x94\xcd\x88\xcd\x82\xaa\x83t\x83@\x83\x43\x83\x8b\x93\xe0"
     "\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\r\n",
     "The value lies outside the target file.\r\nEntry: %s"},
    // 作業用ファイルを作成できませんでした。\r\n
    {MessageId::WorkFileNotCreated, "work-file-not-created",
     "\x8d\xec\x8b\xc6\x97p\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac"
     "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
     "\x42\r\n",
     "The work file could not be created.\r\nFile: %s"},
    // 値が見つかりませんでした。\r\n
    {MessageId::NameNotFound, "name-not-found",
     "\x92l\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
     "\x82\xc5\x82\xb5\x82\xbd\x81\x42\r\n",
     "No entry has the name %s, which the VALUE of entry %s uses."},
    // [FORMAT]%d行目
    {MessageId::FormatLine, "format-line", "[FORMAT]%d\x8ds\x96\xda",
     "line %d of the definition file"},
    // [FORMAT]%d行目:%s
    {MessageId::FormatLineName, "format-line-name", "[FORMAT]%d\x8ds\x96\xda:%s",
     "line %d of the definition file: no entry is named %s"},
    // 行%dの指定が正しくありません。\r\n"%s"
    {MessageId::BadLine, "bad-line",
     "\x8ds%d\x82\xcc\x8ew\x92\xe8\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0"
     "\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\r\n\"%s\"",
     "Line %d of the definition file is not valid:\r\n\"%s\""},
    // 定義ファイルが見つかりませんでした。パスを指定してください。
    {MessageId::DefinitionNotFound, "definition-not-found",
     "\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9"
     "\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x83"
     "p\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82"
     "\xa2\x81\x42",
     "No definition file was found at \"%s\". Give its path."},
    // 検索対象が見つかりませんでした。パスを指定してください。
    {MessageId::TargetNotFound, "target-not-found",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82"
     "\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x83p\x83"
     "X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"
     "\x81\x42",
     "No target file was found at \"%s\". Give its path."},
    // 定義ファイルを開けませんでした。
    {MessageId::DefinitionNotOpened, "definition-not-opened",
     "\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b\x82\xf0\x8aJ\x82\xaf\x82\xdc"
     "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42",
     "The definition file \"%s\" could not be opened."},
    // 検索対象を開けませんでした。
    {MessageId::TargetNotOpened, "target-not-opened",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9"
     "\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42",
     "The target file \"%s\" could not be opened."},
    // 検索を中止しました。
    {MessageId::Cancelled, "cancelled",
     "\x8c\x9f\x8d\xf5\x82\xf0\x92\x86\x8e~\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
     "\x81\x42",
     "The search was cancelled."},
    // ファイルに保存できませんでした。
    {MessageId::SaveFailed, "save-failed",
     "\x83t\x83@\x83\x43\x83\x8b\x82\xc9\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82"
     "\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42",
     "The file could not be saved."},
    // ファイルの操作に失敗しました。
    {MessageId::FileError, "file-error",
     "\x83t\x83@\x83\x43\x83\x8b\x82\xcc\x91\x80\x8d\xec\x82\xc9\x8e\xb8\x94"
     "s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42",
     "A file operation failed."},
    // メモリが不足しています。
    {MessageId::OutOfMemory, "out-of-memory",
     "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95s\x91\xab\x82\xb5\x82\xc4\x82\xa2"
     "\x82\xdc\x82\xb7\x81\x42",
     "There is not enough memory."},
    // 処理を続けられませんでした。
    {MessageId::CommandFailed, "command-failed",
     "\x8f\x88\x97\x9d\x82\xf0\x91\xb1\x82\xaf\x82\xe7\x82\xea\x82\xdc\x82"
     "\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42",
     "The command could not go on."},
    // キャンセル (the button that stops a running search)
    {MessageId::CancelButton, "cancel-button", "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b",
     "Cancel"},
    // 定義ファイル(&D)
    {MessageId::DefinitionLabel, "definition-label", "\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b(&D)",
     "&Definition file"},
    // 検索対象(&T)
    {MessageId::TargetLabel, "target-label", "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb(&T)",
     "&Target file"},
    // 参照...
    {MessageId::BrowseButton, "browse-button", "\x8eQ\x8f\xc6...", "Browse..."},
    // 検索(&S)
    {MessageId::SearchButton, "search-button", "\x8c\x9f\x8d\xf5(&S)", "&Search"},
    // 名前を付けて保存(&A)
    {MessageId::SaveAsButton, "save-as-button",
     "\x96\xbc\x91O\x82\xf0\x95t\x82\xaf\x82\xc4\x95\xdb\x91\xb6(&A)", "Save &As..."},
    // バージョン情報 wib2
    {MessageId::AboutCaption, "about-caption",
     "\x83o\x81[\x83W\x83\x87\x83\x93\x8f\xee\x95\xf1 wib2", "About wib2"},
    // バージョン情報 wib2(&A)...
    {MessageId::AboutMenuItem, "about-menu-item",
     "\x83o\x81[\x83W\x83\x87\x83\x93\x8f\xee\x95\xf1 wib2(&A)...", "&About wib2..."},
    // 元のサイズに戻す(&R)
    {MessageId::MenuRestore, "menu-restore",
     "\x8c\xb3\x82\xcc\x83T\x83\x43\x83Y\x82\xc9\x96\xdf\x82\xb7(&R)", "&Restore"},
    // 最小化(&N)
    {MessageId::MenuMinimize, "menu-minimize", "\x8d\xc5\x8f\xac\x89\xbb(&N)", "Mi&nimize"},
    // 最大化(&X)
    {MessageId::MenuMaximize, "menu-maximize", "\x8d\xc5\x91\xe5\x89\xbb(&X)", "Ma&ximize"},
    // 閉じる(&C)\tAlt+F4
    {MessageId::MenuClose, "menu-close", "\x95\xc2\x82\xb6\x82\xe9(&C)\tAlt+F4", "&Close\tAlt+F4"},
    // 検索定義ファイル
    {MessageId::DefinitionInitialName, "definition-initial-name",
     "\x8c\x9f\x8d\xf5\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b", "definition"},
    // wibﾌｧｲﾙ (*.wib)|*.wib||
    {MessageId::DefinitionFilter, "definition-filter", "wib\xcc\xa7\xb2\xd9 (*.wib)|*.wib||",
     "wib files (*.wib)|*.wib||"},
    // 検索対象ファイル
    {MessageId::TargetInitialName, "target-initial-name",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x83t\x83@\x83\x43\x83\x8b", "target"},
    // 実行ﾌｧｲﾙ (*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|すべてのﾌｧｲﾙ (*.*)|*.*||
    {MessageId::TargetFilter, "target-filter",
     "\x8e\xc0\x8ds\xcc\xa7\xb2\xd9 "
     "(*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|\x82\xb7\x82\xd7\x82\xc4\x82\xcc\xcc\xa7\xb2\xd9 "
     "(*.*)|*.*||",
     "Programs (*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|All files (*.*)|*.*||"},
    // 出力ファイル
    {MessageId::OutputInitialName, "output-initial-name", "\x8fo\x97\xcd\x83t\x83@\x83\x43\x83\x8b",
     "output"},
    // ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|設定ﾌｧｲﾙ (*.ini)|*.ini|C++ ﾍｯﾀﾞｰ (*.hpp)|*.hpp|...|すべてのﾌｧｲﾙ
    // (*.*)|*.*||
    {MessageId::OutputFilter, "output-filter",
     "\xc3\xb7\xbd\xc4\xcc\xa7\xb2\xd9 (*.txt)|*.txt|\x90\xdd\x92\xe8\xcc\xa7\xb2\xd9 "
     "(*.ini)|*.ini|C++ \xcd\xaf\xc0\xde\xb0 (*.hpp)|*.hpp|C# (*.cs)|*.cs|Rust (*.rs)|*.rs|Zig "
     "(*.zig)|*.zig|Python (*.py)|*.py|JSON (*.json)|*.json|TOML (*.toml)|*.toml|YAML "
     "(*.yaml)|*.yaml|\x82\xb7\x82\xd7\x82\xc4\x82\xcc\xcc\xa7\xb2\xd9 (*.*)|*.*||",
     "Text files (*.txt)|*.txt|Settings files (*.ini)|*.ini|C++ headers (*.hpp)|*.hpp|C# "
     "(*.cs)|*.cs|Rust (*.rs)|*.rs|Zig (*.zig)|*.zig|Python (*.py)|*.py|JSON (*.json)|*.json|TOML "
     "(*.toml)|*.toml|YAML (*.yaml)|*.yaml|All files (*.*)|*.*||"},
    // パスが存在しません。\nパスが正しいかどうか確認してください。
    {MessageId::PathMustExist, "path-must-exist",
     "\x83p\x83X\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x81\x42\n\x83p\x83X\x82"
     "\xaa\x90\xb3\x82\xb5\x82\xa2\x82\xa9\x82\xc7\x82\xa4\x82\xa9\x8am\x94\x46\x82\xb5\x82\xc4\x82"
     "\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42",
     "The path does not exist.\nCheck that the path is right."},
    // 修復した定義ファイルは新しいビルドで検索に失敗しました。\r\n%s
    {MessageId::RepairedDefinitionFails, "repaired-definition-fails",
     "\x8f\x43\x95\x9c\x82\xb5\x82\xbd\x92\xe8\x8b`\x83t\x83@\x83\x43\x83"
     "\x8b\x82\xcd\x90V\x82\xb5\x82\xa2\x83r\x83\x8b\x83h\x82\xc5\x8c\x9f"
     "\x8d\xf5\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
     "\x42\r\n%s",
     "the repaired definition fails on the new build: %s"},
    // パターンの指定が不正です
    {MessageId::RepairMalformedPattern, "repair-malformed-pattern",
     "\x83p\x83^\x81[\x83\x93\x82\xcc\x8ew\x92\xe8\x82\xaa\x95s\x90\xb3\x82\xc5\x82\xb7",
     "the pattern is malformed"},
    // 対応する場所が見つかりません
    {MessageId::RepairNothingFound, "repair-nothing-found",
     "\x91\xce\x89\x9e\x82\xb7\x82\xe9\x8f\xea\x8f\x8a\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82"
     "\xdc\x82\xb9\x82\xf1",
     "no corresponding place found"},
    // 作業の上限までに対応する場所が見つかりません:
    // 古い場所の周りのバイトの繰り返しが多すぎて、場所を区別できません
    {MessageId::RepairNothingFoundWorkLimit, "repair-nothing-found-work-limit",
     "\x8d\xec\x8b\xc6\x82\xcc\x8f\xe3\x8c\xc0\x82\xdc\x82\xc5\x82\xc9\x91\xce\x89\x9e\x82\xb7\x82"
     "\xe9\x8f\xea\x8f\x8a\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1: "
     "\x8c\xc3\x82\xa2\x8f\xea\x8f\x8a\x82\xcc\x8e\xfc\x82\xe8\x82\xcc\x83o\x83"
     "C\x83g\x82\xcc\x8cJ\x82\xe8\x95\xd4\x82\xb5\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xc4\x81"
     "A\x8f\xea\x8f\x8a\x82\xf0\x8b\xe6\x95\xca\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1",
     "no corresponding place found before the work limit: the bytes around the old place repeat "
     "too often to tell places apart"},
    // 対応する場所が見つかりません:
    // 古い場所の周りのバイトが繰り返すため、パターンでもコードでも場所を区別できません
    {MessageId::RepairNothingFoundRepeats, "repair-nothing-found-repeats",
     "\x91\xce\x89\x9e\x82\xb7\x82\xe9\x8f\xea\x8f\x8a\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82"
     "\xdc\x82\xb9\x82\xf1: "
     "\x8c\xc3\x82\xa2\x8f\xea\x8f\x8a\x82\xcc\x8e\xfc\x82\xe8\x82\xcc\x83o\x83"
     "C\x83g\x82\xaa\x8cJ\x82\xe8\x95\xd4\x82\xb7\x82\xbd\x82\xdf\x81"
     "A\x83p\x83^\x81[\x83\x93\x82\xc5\x82\xe0\x83R\x81["
     "\x83h\x82\xc5\x82\xe0\x8f\xea\x8f\x8a\x82\xf0\x8b\xe6\x95\xca\x82\xc5\x82\xab\x82\xdc\x82\xb9"
     "\x82\xf1",
     "no corresponding place found: the bytes around the old place repeat, so neither its pattern "
     "nor its code tells places apart"},
    // 最良の候補 %s は確かではありません
    {MessageId::RepairUncertain, "repair-uncertain",
     "\x8d\xc5\x97\xc7\x82\xcc\x8c\xf3\x95\xe2 %s "
     "\x82\xcd\x8am\x82\xa9\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "the best candidate, %s, is not certain"},
    // 最良の候補 %s は確かではありません:
    // 周りのバイトが繰り返すため、ほかの場所も同じくらい有力です
    {MessageId::RepairUncertainRepeats, "repair-uncertain-repeats",
     "\x8d\xc5\x97\xc7\x82\xcc\x8c\xf3\x95\xe2 %s "
     "\x82\xcd\x8am\x82\xa9\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1: "
     "\x8e\xfc\x82\xe8\x82\xcc\x83o\x83"
     "C\x83g\x82\xaa\x8cJ\x82\xe8\x95\xd4\x82\xb7\x82\xbd\x82\xdf\x81"
     "A\x82\xd9\x82\xa9\x82\xcc\x8f\xea\x8f\x8a\x82\xe0\x93\xaf\x82\xb6\x82\xad\x82\xe7\x82\xa2\x97"
     "L\x97\xcd\x82\xc5\x82\xb7",
     "the best candidate, %s, is not certain: the bytes around it repeat, so other places are as "
     "likely"},
    // 最良の候補 %s は確かではありません:
    // 古いビルドで古い場所の近くの関数が同じくらい似ているため、それらの新しい場所も同じくらい有力です
    {MessageId::RepairUncertainLookalikes, "repair-uncertain-lookalikes",
     "\x8d\xc5\x97\xc7\x82\xcc\x8c\xf3\x95\xe2 %s "
     "\x82\xcd\x8am\x82\xa9\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1: "
     "\x8c\xc3\x82\xa2\x83r\x83\x8b\x83h\x82\xc5\x8c\xc3\x82\xa2\x8f\xea\x8f\x8a\x82\xcc\x8b\xdf"
     "\x82\xad\x82\xcc\x8a\xd6\x90\x94\x82\xaa\x93\xaf\x82\xb6\x82\xad\x82\xe7\x82\xa2\x8e\x97\x82"
     "\xc4\x82\xa2\x82\xe9\x82\xbd\x82\xdf\x81"
     "A\x82\xbb\x82\xea\x82\xe7\x82\xcc\x90V\x82\xb5\x82\xa2\x8f\xea\x8f\x8a\x82\xe0\x93\xaf\x82"
     "\xb6\x82\xad\x82\xe7\x82\xa2\x97L\x97\xcd\x82\xc5\x82\xb7",
     "the best candidate, %s, is not certain: functions near the old place look as alike in the "
     "old build, so their new places are as likely"},
    // エントリの START からその方向に %s を見つけるパターンがありません
    {MessageId::RepairNoPatternFromStart, "repair-no-pattern-from-start",
     "\x83G\x83\x93\x83g\x83\x8a\x82\xcc START "
     "\x82\xa9\x82\xe7\x82\xbb\x82\xcc\x95\xfb\x8c\xfc\x82\xc9 %s "
     "\x82\xf0\x8c\xa9\x82\xc2\x82\xaf\x82\xe9\x83p\x83^\x81["
     "\x83\x93\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "no pattern finds %s from the entry's START in its direction"},
    // 新しいパターンでは VALUE 行が %d バイトを超え、どの定義としても読めません
    {MessageId::RepairLineTooLong, "repair-line-too-long",
     "\x90V\x82\xb5\x82\xa2\x83p\x83^\x81[\x83\x93\x82\xc5\x82\xcd VALUE \x8ds\x82\xaa %d \x83o\x83"
     "C\x83g\x82\xf0\x92\xb4\x82\xa6\x81"
     "A\x82\xc7\x82\xcc\x92\xe8\x8b`"
     "\x82\xc6\x82\xb5\x82\xc4\x82\xe0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1",
     "the new pattern makes the VALUE line longer than %d bytes, which no definition reads"},
    // 新しいビルドは古いビルドと同じプログラムのビルドではありません:
    // 古いビルドから抜き出した関数のうち新しいビルドにそのまま含まれるのは
    // %s、新しいビルドの関数のうち古いビルドに含まれるのは %s
    // です。同じプログラムのビルドは一方向に少なくとも %d % を共有します
    {MessageId::RepairAnotherProgram, "repair-another-program",
     "\x90V\x82\xb5\x82\xa2\x83r\x83\x8b\x83h\x82\xcd\x8c\xc3\x82\xa2\x83r\x83\x8b\x83h\x82\xc6\x93"
     "\xaf\x82\xb6\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xcc\x83r\x83\x8b\x83h\x82\xc5\x82\xcd\x82"
     "\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1: "
     "\x8c\xc3\x82\xa2\x83r\x83\x8b\x83h\x82\xa9\x82\xe7\x94\xb2\x82\xab\x8fo\x82\xb5\x82\xbd\x8a"
     "\xd6\x90\x94\x82\xcc\x82\xa4\x82\xbf\x90V\x82\xb5\x82\xa2\x83r\x83\x8b\x83h\x82\xc9\x82\xbb"
     "\x82\xcc\x82\xdc\x82\xdc\x8a\xdc\x82\xdc\x82\xea\x82\xe9\x82\xcc\x82\xcd %s\x81"
     "A\x90V\x82\xb5\x82\xa2\x83r\x83\x8b\x83h\x82\xcc\x8a\xd6\x90\x94\x82\xcc\x82\xa4\x82\xbf\x8c"
     "\xc3\x82\xa2\x83r\x83\x8b\x83h\x82\xc9\x8a\xdc\x82\xdc\x82\xea\x82\xe9\x82\xcc\x82\xcd %s "
     "\x82\xc5\x82\xb7\x81"
     "B\x93\xaf\x82\xb6\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xcc\x83r\x83\x8b\x83h\x82\xcd\x88\xea"
     "\x95\xfb\x8c\xfc\x82\xc9\x8f\xad\x82\xc8\x82\xad\x82\xc6\x82\xe0 %d % "
     "\x82\xf0\x8b\xa4\x97L\x82\xb5\x82\xdc\x82\xb7",
     "the new build is not a build of the old one's program: of the functions sampled from the old "
     "build it holds %s unchanged, and the old build of the new one's %s; builds of one program "
     "share at least %d % one way"},
    // %d / %d 個 (%d %)
    {MessageId::RepairShare, "repair-share", "%d / %d \x8c\xc2 (%d %)", "%d of %d (%d %)"},
    // %d / %d 個、少なすぎて判断できません
    {MessageId::RepairShareTooFew, "repair-share-too-few",
     "%d / %d \x8c\xc2\x81"
     "A\x8f\xad\x82\xc8\x82\xb7\x82\xac\x82\xc4\x94\xbb\x92"
     "f\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1",
     "%d of %d, too few to tell"},
    // 定義ファイルが大きすぎます。%sバイトまでです。
    {MessageId::DefinitionTooLarge, "definition-too-large",
     "\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b\x82\xaa\x91\xe5\x82\xab\x82\xb7\x82"
     "\xac\x82\xdc\x82\xb7\x81\x42%s\x83o\x83\x43\x83g\x82\xdc\x82\xc5\x82\xc5\x82"
     "\xb7\x81\x42",
     "The definition file is too large: its text may be at most %s bytes."},
    // 詳しくは '%s --help' を実行してください。
    {MessageId::UsageHint, "usage-hint",
     "\x8f\xda\x82\xb5\x82\xad\x82\xcd '%s --help' "
     "\x82\xf0\x8e\xc0\x8ds\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "Try '%s --help' for more information."},
    // 不明なオプションです: %s
    {MessageId::UnknownOption, "unknown-option",
     "\x95s\x96\xbe\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xc5\x82\xb7: %s",
     "unknown option %s"},
    // 不明なオプションです: -%s (%s の中)
    {MessageId::UnknownOptionIn, "unknown-option-in",
     "\x95s\x96\xbe\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93\x82\xc5\x82\xb7: -%s (%s "
     "\x82\xcc\x92\x86)",
     "unknown option -%s in %s"},
    // オプション %s には値が必要です。
    {MessageId::OptionNeedsValue, "option-needs-value",
     "\x83I\x83v\x83V\x83\x87\x83\x93 %s "
     "\x82\xc9\x82\xcd\x92l\x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81"
     "B",
     "option %s needs %s"},
    // オプション %s は値をとりません。
    {MessageId::OptionTakesNoValue, "option-takes-no-value",
     "\x83I\x83v\x83V\x83\x87\x83\x93 %s "
     "\x82\xcd\x92l\x82\xf0\x82\xc6\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "option %s takes no value"},
    // %s には %s が必要です。
    {MessageId::OptionNeedsOption, "option-needs-option",
     "%s \x82\xc9\x82\xcd %s \x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81"
     "B",
     "%s needs %s"},
    // %s には --json か --check か --emit が必要です。
    {MessageId::OptionNeedsMode, "option-needs-mode",
     "%s \x82\xc9\x82\xcd --json \x82\xa9 --check \x82\xa9 --emit "
     "\x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81"
     "B",
     "%s needs --json, --check or --emit"},
    // %s と %s は同時に指定できません。
    {MessageId::OptionsExclude, "options-exclude",
     "%s \x82\xc6 %s "
     "\x82\xcd\x93\xaf\x8e\x9e\x82\xc9\x8ew\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "%s and %s exclude each other"},
    // 定義ファイルと検索対象を指定してください。
    {MessageId::SearchNeedsPaths, "search-needs-paths",
     "\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xc6\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82"
     "\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "a definition file and a target file are needed"},
    // 複数の検索対象には --json か --check か --emit が必要です。
    {MessageId::SeveralTargetsNeedMode, "several-targets-need-mode",
     "\x95\xa1\x90\x94\x82\xcc\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xc9\x82\xcd --json \x82\xa9 "
     "--check \x82\xa9 --emit \x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81"
     "B",
     "several targets need --json, --check or --emit"},
    // wib2 に指定できるパスは定義ファイルと検索対象の2つまでです (%s 個指定されました)。
    {MessageId::DialogTakesTwoPaths, "dialog-takes-two-paths",
     "wib2 "
     "\x82\xc9\x8ew\x92\xe8\x82\xc5\x82\xab\x82\xe9\x83p\x83X\x82\xcd\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xc6\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xcc"
     "2\x82\xc2\x82\xdc\x82\xc5\x82\xc5\x82\xb7 (%s "
     "\x8c\xc2\x8ew\x92\xe8\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd)\x81"
     "B",
     "wib2 takes at most two paths, the definition and the target (%s were given)"},
    // 使い方: wib2 [定義ファイル [検索対象]]
    {MessageId::DialogUsageLine, "dialog-usage-line",
     "\x8eg\x82\xa2\x95\xfb: wib2 [\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b [\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb]]",
     "Usage: wib2 [DEFINITION [TARGET]]"},
    // --base には 0x140000000 のように 0x を付けた16進のアドレスを指定してください。
    {MessageId::BadBase, "bad-base",
     "--base \x82\xc9\x82\xcd 0x140000000 \x82\xcc\x82\xe6\x82\xa4\x82\xc9 0x "
     "\x82\xf0\x95t\x82\xaf\x82\xbd"
     "16\x90i\x82\xcc\x83"
     "A\x83h\x83\x8c\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "--base takes an address in hex, such as 0x140000000"},
    // -o %s は定義ファイル %s を指しています。出力で上書きされるため指定できません。
    {MessageId::OutputNamesDefinition, "output-names-definition",
     "-o %s \x82\xcd\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b %s \x82\xf0\x8ew\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
     "B\x8fo\x97\xcd\x82\xc5\x8f\xe3\x8f\x91\x82\xab\x82\xb3\x82\xea\x82\xe9\x82\xbd\x82\xdf\x8ew"
     "\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "-o %s names the definition %s, which the output would overwrite"},
    // -o %s は検索対象 %s を指しています。出力で上書きされるため指定できません。
    {MessageId::OutputNamesTarget, "output-names-target",
     "-o %s \x82\xcd\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb %s "
     "\x82\xf0\x8ew\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
     "B\x8fo\x97\xcd\x82\xc5\x8f\xe3\x8f\x91\x82\xab\x82\xb3\x82\xea\x82\xe9\x82\xbd\x82\xdf\x8ew"
     "\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "-o %s names the target %s, which the output would overwrite"},
    // -o %s は旧ビルド %s を指しています。出力で上書きされるため指定できません。
    {MessageId::OutputNamesOldBuild, "output-names-old-build",
     "-o %s \x82\xcd\x8b\x8c\x83r\x83\x8b\x83h %s "
     "\x82\xf0\x8ew\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
     "B\x8fo\x97\xcd\x82\xc5\x8f\xe3\x8f\x91\x82\xab\x82\xb3\x82\xea\x82\xe9\x82\xbd\x82\xdf\x8ew"
     "\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "-o %s names the old build %s, which the output would overwrite"},
    // -o %s は新ビルド %s を指しています。出力で上書きされるため指定できません。
    {MessageId::OutputNamesNewBuild, "output-names-new-build",
     "-o %s \x82\xcd\x90V\x83r\x83\x8b\x83h %s "
     "\x82\xf0\x8ew\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
     "B\x8fo\x97\xcd\x82\xc5\x8f\xe3\x8f\x91\x82\xab\x82\xb3\x82\xea\x82\xe9\x82\xbd\x82\xdf\x8ew"
     "\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "-o %s names the new build %s, which the output would overwrite"},
    // 標準入力から検索対象の一覧を読み込めませんでした。
    {MessageId::TargetListNotRead, "target-list-not-read",
     "\x95W\x8f\x80\x93\xfc\x97\xcd\x82\xa9\x82\xe7\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xcc\x88\xea"
     "\x97\x97\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82"
     "\xbd\x81"
     "B",
     "cannot read the target list from standard input"},
    // 検索対象の一覧 "%s" を開けませんでした。
    {MessageId::TargetListNotOpened, "target-list-not-opened",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xcc\x88\xea\x97\x97 \"%s\" "
     "\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
     "B",
     "cannot open the target list \"%s\""},
    // 標準出力に書き込めませんでした。
    {MessageId::OutputNotWritten, "output-not-written",
     "\x95W\x8f\x80\x8fo\x97\xcd\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"
     "\x82\xc5\x82\xb5\x82\xbd\x81"
     "B",
     "cannot write standard output"},
    // "%s" に書き込めませんでした: %s
    {MessageId::FileNotWritten, "file-not-written",
     "\"%s\" "
     "\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd: %s",
     "cannot write \"%s\": %s"},
    // 予期しないエラーが発生しました: %s
    {MessageId::UnexpectedFailure, "unexpected-failure",
     "\x97\\\x8a\xfa\x82\xb5\x82\xc8\x82\xa2\x83G\x83\x89\x81["
     "\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd: %s",
     "unexpected failure: %s"},
    // 予期しないエラーが発生しました。
    {MessageId::UnexpectedFailureUnnamed, "unexpected-failure-unnamed",
     "\x97\\\x8a\xfa\x82\xb5\x82\xc8\x82\xa2\x83G\x83\x89\x81["
     "\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
     "B",
     "unexpected failure"},
    // 一時ファイルのフォルダーに作業用のフォルダーを作成できませんでした。
    {MessageId::WorkFolderNotMade, "work-folder-not-made",
     "\x88\xea\x8e\x9e\x83t\x83@\x83"
     "C\x83\x8b\x82\xcc\x83t\x83H\x83\x8b\x83_\x81["
     "\x82\xc9\x8d\xec\x8b\xc6\x97p\x82\xcc\x83t\x83H\x83\x8b\x83_\x81["
     "\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
     "B",
     "cannot make a private work folder in the folder for temporary files"},
    // 検索中: %s
    {MessageId::ProgressSearching, "progress-searching", "\x8c\x9f\x8d\xf5\x92\x86: %s",
     "searching %s"},
    // 検索中
    {MessageId::ProgressSearchingTargets, "progress-searching-targets", "\x8c\x9f\x8d\xf5\x92\x86",
     "searching"},
    // エントリーを修復中
    {MessageId::ProgressRepairing, "progress-repairing",
     "\x83G\x83\x93\x83g\x83\x8a\x81[\x82\xf0\x8f"
     "C\x95\x9c\x92\x86",
     "repairing entries"},
    // %s% (%s / %s %s)
    {MessageId::ProgressOf, "progress-of", "%s% (%s / %s %s)", "%s% (%s of %s %s)"},
    // 件
    {MessageId::UnitTargets, "unit-targets", "\x8c\x8f", "targets"},
    // 件
    {MessageId::UnitEntries, "unit-entries", "\x8c\x8f", "entries"},
    // 検索対象 "%s" が見つかりませんでした。パスを指定してください。
    {MessageId::TargetNotFoundNamed, "target-not-found-named",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb \"%s\" "
     "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
     "B\x83p\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "No target file was found at \"%s\". Give its path."},
    // 検索対象 "%s" を開けませんでした。
    {MessageId::TargetNotOpenedNamed, "target-not-opened-named",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb \"%s\" "
     "\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
     "B",
     "The target file \"%s\" could not be opened."},
    // 定義ファイル "%s" が見つかりませんでした。パスを指定してください。
    {MessageId::DefinitionNotFoundNamed, "definition-not-found-named",
     "\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b \"%s\" "
     "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
     "B\x83p\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "No definition file was found at \"%s\". Give its path."},
    // 定義ファイル "%s" を開けませんでした。
    {MessageId::DefinitionNotOpenedNamed, "definition-not-opened-named",
     "\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b \"%s\" \x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81"
     "B",
     "The definition file \"%s\" could not be opened."},
    // %s: %s
    {MessageId::FileAndReason, "file-and-reason", "%s: %s", "%s: %s"},
    // %s はこのビルドに含まれていません。Zydis 命令デコーダーが必要です。
    {MessageId::CommandNotBuilt, "command-not-built",
     "%s "
     "\x82\xcd\x82\xb1\x82\xcc\x83r\x83\x8b\x83h\x82\xc9\x8a\xdc\x82\xdc\x82\xea\x82\xc4\x82\xa2"
     "\x82\xdc\x82\xb9\x82\xf1\x81"
     "BZydis \x96\xbd\x97\xdf\x83"
     "f\x83R\x81[\x83_\x81[\x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81"
     "B",
     "%s is not part of this build: it needs the Zydis instruction decoder"},
    // 警告: %s
    {MessageId::WarningLine, "warning-line", "\x8cx\x8d\x90: %s", "warning: %s"},
    // --name には英字、数字、'_'、'.' を指定してください (先頭に数字は使えません)。
    {MessageId::MakeBadName, "make-bad-name",
     "--name \x82\xc9\x82\xcd\x89p\x8e\x9a\x81"
     "A\x90\x94\x8e\x9a\x81"
     "A'_'\x81"
     "A'.' \x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2 "
     "(\x90\xe6\x93\xaa\x82\xc9\x90\x94\x8e\x9a\x82\xcd\x8eg\x82\xa6\x82\xdc\x82\xb9\x82\xf1)\x81"
     "B",
     "--name takes letters, digits, '_' and '.', not first a digit"},
    // --wildcards には tight、balanced、loose のいずれかを指定してください。
    {MessageId::MakeBadWildcards, "make-bad-wildcards",
     "--wildcards \x82\xc9\x82\xcd tight\x81"
     "Abalanced\x81"
     "Aloose "
     "\x82\xcc\x82\xa2\x82\xb8\x82\xea\x82\xa9\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe"
     "\x82\xb3\x82\xa2\x81"
     "B",
     "--wildcards takes tight, balanced or loose"},
    // %s には 1 から %d までのバイト数を指定してください。
    {MessageId::MakeBadLength, "make-bad-length",
     "%s \x82\xc9\x82\xcd 1 \x82\xa9\x82\xe7 %d \x82\xdc\x82\xc5\x82\xcc\x83o\x83"
     "C\x83g\x90\x94\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "%s takes a number of bytes from 1 to %d"},
    // --arch には x86 か x64 を指定してください。
    {MessageId::MakeBadArch, "make-bad-arch",
     "--arch \x82\xc9\x82\xcd x86 \x82\xa9 x64 "
     "\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "--arch takes x86 or x64"},
    // --format には wib、hex、single、c、array、all のいずれかを指定してください。
    {MessageId::MakeBadFormat, "make-bad-format",
     "--format \x82\xc9\x82\xcd wib\x81"
     "Ahex\x81"
     "Asingle\x81"
     "Ac\x81"
     "Aarray\x81"
     "Aall "
     "\x82\xcc\x82\xa2\x82\xb8\x82\xea\x82\xa9\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe"
     "\x82\xb3\x82\xa2\x81"
     "B",
     "--format takes wib, hex, single, c, array or all"},
    // make には検索対象とアドレスを指定してください。
    {MessageId::MakeNeedsArguments, "make-needs-arguments",
     "make \x82\xc9\x82\xcd\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xc6\x83"
     "A\x83h\x83\x8c\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "make needs a target file and an address"},
    // --min-length が --max-length より大きくなっています。
    {MessageId::MakeMinAboveMax, "make-min-above-max",
     "--min-length \x82\xaa --max-length "
     "\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xad\x82\xc8\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
     "B",
     "--min-length is more than --max-length"},
    // アドレス %s はあいまいです。0x のない先頭の 0 は10進数 %s とも16進数 %s とも読めます。%s か
    // %s と書いてください。
    {MessageId::MakeAmbiguousAddress, "make-ambiguous-address",
     "\x83"
     "A\x83h\x83\x8c\x83X %s \x82\xcd\x82\xa0\x82\xa2\x82\xdc\x82\xa2\x82\xc5\x82\xb7\x81"
     "B0x \x82\xcc\x82\xc8\x82\xa2\x90\xe6\x93\xaa\x82\xcc 0 \x82\xcd"
     "10\x90i\x90\x94 %s \x82\xc6\x82\xe0"
     "16\x90i\x90\x94 %s \x82\xc6\x82\xe0\x93\xc7\x82\xdf\x82\xdc\x82\xb7\x81"
     "B%s \x82\xa9 %s \x82\xc6\x8f\x91\x82\xa2\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "ambiguous address %s: a leading zero without 0x reads as decimal %s or hexadecimal %s; write "
     "%s or %s"},
    // アドレス %s が正しくありません。0x1234 (ファイル上の位置)、rva:0x1234、va:0x140001234
    // のいずれかで指定してください。
    {MessageId::MakeBadAddress, "make-bad-address",
     "\x83"
     "A\x83h\x83\x8c\x83X %s "
     "\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B0x1234 (\x83t\x83@\x83"
     "C\x83\x8b\x8f\xe3\x82\xcc\x88\xca\x92u)\x81"
     "Arva:0x1234\x81"
     "Ava:0x140001234 "
     "\x82\xcc\x82\xa2\x82\xb8\x82\xea\x82\xa9\x82\xc5\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe"
     "\x82\xb3\x82\xa2\x81"
     "B",
     "bad address %s: give 0x1234 (file offset), rva:0x1234 or va:0x140001234"},
    // %s: x86 のマシン用ではありません。--arch か --data を指定してください。
    {MessageId::MakeNotX86, "make-unknown-machine",
     "%s: x86 "
     "\x82\xcc\x83}\x83V\x83\x93\x97p\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B--arch \x82\xa9 --data "
     "\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "%s: the machine is not x86; give --arch or --data"},
    // %s:
    // 動くバイトも含めた元のバイト列でなければ一意になりません。次のビルドでは新しいパターンが必要です。
    {MessageId::MakeKeepsMovingBytes, "make-keeps-moving-bytes",
     "%s: \x93\xae\x82\xad\x83o\x83"
     "C\x83g\x82\xe0\x8a\xdc\x82\xdf\x82\xbd\x8c\xb3\x82\xcc\x83o\x83"
     "C\x83g\x97\xf1\x82\xc5\x82\xc8\x82\xaf\x82\xea\x82\xce\x88\xea\x88\xd3\x82\xc9\x82\xc8\x82"
     "\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B\x8e\x9f\x82\xcc\x83r\x83\x8b\x83h\x82\xc5\x82\xcd\x90V\x82\xb5\x82\xa2\x83p\x83^\x81["
     "\x83\x93\x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81"
     "B",
     "%s: only the exact bytes, those that move too, are unique: the next build needs a new "
     "pattern"},
    // %s: パターンの固定バイトが %d バイトしかなく、別のビルドで偶然一致するおそれがあります。
    {MessageId::MakeFewFixedBytes, "make-few-fixed-bytes",
     "%s: \x83p\x83^\x81[\x83\x93\x82\xcc\x8c\xc5\x92\xe8\x83o\x83"
     "C\x83g\x82\xaa %d \x83o\x83"
     "C\x83g\x82\xb5\x82\xa9\x82\xc8\x82\xad\x81"
     "A\x95\xca\x82\xcc\x83r\x83\x8b\x83h\x82\xc5\x8b\xf4\x91R\x88\xea\x92v\x82\xb7\x82\xe9\x82\xa8"
     "\x82\xbb\x82\xea\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81"
     "B",
     "%s: the pattern has only %d fixed bytes, and may match by chance in another build"},
    // %s: パターンの固定バイトが %d バイトしかなく、別のビルドで偶然一致するおそれがあります。
    {MessageId::MakeOneFixedByte, "make-one-fixed-byte",
     "%s: \x83p\x83^\x81[\x83\x93\x82\xcc\x8c\xc5\x92\xe8\x83o\x83"
     "C\x83g\x82\xaa %d \x83o\x83"
     "C\x83g\x82\xb5\x82\xa9\x82\xc8\x82\xad\x81"
     "A\x95\xca\x82\xcc\x83r\x83\x8b\x83h\x82\xc5\x8b\xf4\x91R\x88\xea\x92v\x82\xb7\x82\xe9\x82\xa8"
     "\x82\xbb\x82\xea\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81"
     "B",
     "%s: the pattern has only %d fixed byte, and may match by chance in another build"},
    // %s: パターンはアドレスの 0x%s バイト前から始まります (%s_Match+0x%s)。
    {MessageId::MakeStartsBefore, "make-starts-before",
     "%s: \x83p\x83^\x81[\x83\x93\x82\xcd\x83"
     "A\x83h\x83\x8c\x83X\x82\xcc 0x%s \x83o\x83"
     "C\x83g\x91O\x82\xa9\x82\xe7\x8en\x82\xdc\x82\xe8\x82\xdc\x82\xb7 (%s_Match+0x%s)\x81"
     "B",
     "%s: the pattern starts 0x%s bytes before the address (%s_Match+0x%s)"},
    // --min-confidence には 0 から 1 までの数を指定してください。
    {MessageId::RepairBadConfidence, "repair-bad-confidence",
     "--min-confidence \x82\xc9\x82\xcd 0 \x82\xa9\x82\xe7 1 "
     "\x82\xdc\x82\xc5\x82\xcc\x90\x94\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3"
     "\x82\xa2\x81"
     "B",
     "--min-confidence takes a number from 0 to 1"},
    // repair には定義ファイル、旧ビルド、新ビルドを指定してください。
    {MessageId::RepairNeedsArguments, "repair-needs-arguments",
     "repair \x82\xc9\x82\xcd\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x81"
     "A\x8b\x8c\x83r\x83\x8b\x83h\x81"
     "A\x90V\x83r\x83\x8b\x83h\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"
     "\x81"
     "B",
     "repair needs a definition, the old build and the new build"},
    // 定義ファイルは旧ビルド %s で検索に失敗するため、修復の元になりません:
    {MessageId::RepairOldBuildFails, "repair-old-build-fails",
     "\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xcd\x8b\x8c\x83r\x83\x8b\x83h %s "
     "\x82\xc5\x8c\x9f\x8d\xf5\x82\xc9\x8e\xb8\x94s\x82\xb7\x82\xe9\x82\xbd\x82\xdf\x81"
     "A\x8f"
     "C\x95\x9c\x82\xcc\x8c\xb3\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1:",
     "the definition does not work on the old build %s, so there is nothing to repair from:"},
    // %s は %s です。もう一方のビルドと異なります。
    {MessageId::RepairUnlikeBuild, "repair-unlike-build",
     "%s \x82\xcd %s \x82\xc5\x82\xb7\x81"
     "B\x82\xe0\x82\xa4\x88\xea\x95\xfb\x82\xcc\x83r\x83\x8b\x83h\x82\xc6\x88\xd9\x82\xc8\x82\xe8"
     "\x82\xdc\x82\xb7\x81"
     "B",
     "%s is %s, unlike the other build"},
    // 2つのビルドは異なるマシン用です。
    {MessageId::RepairDifferentMachines, "repair-different-machines",
     "2\x82\xc2\x82\xcc\x83r\x83\x8b\x83h\x82\xcd\x88\xd9\x82\xc8\x82\xe9\x83}"
     "\x83V\x83\x93\x97p\x82\xc5\x82\xb7\x81"
     "B",
     "the two builds are for different machines"},
    // %s の VALUE 行が見つかりません。
    {MessageId::RepairNoValueLine, "repair-no-value-line",
     "%s \x82\xcc VALUE \x8ds\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "no VALUE line found for %s"},
    // エントリ名は %s の識別子になりません。\r\nエントリ: %s
    {MessageId::EmitNotAnIdentifier, "emit-not-an-identifier",
     "\x83G\x83\x93\x83g\x83\x8a\x96\xbc\x82\xcd %s "
     "\x82\xcc\x8e\xaf\x95\xca\x8eq\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B\r\n\x83G\x83\x93\x83g\x83\x8a: %s",
     "The entry's name cannot be an identifier of %s.\r\nEntry: %s"},
    // %s では 2 つの名前が同じ識別子 %s になります。\r\nエントリ: %s, %s
    {MessageId::EmitNamesClash, "emit-names-clash",
     "%s \x82\xc5\x82\xcd 2 "
     "\x82\xc2\x82\xcc\x96\xbc\x91O\x82\xaa\x93\xaf\x82\xb6\x8e\xaf\x95\xca\x8eq %s "
     "\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7\x81"
     "B\r\n\x83G\x83\x93\x83g\x83\x8a: %s, %s",
     "Two names become the same identifier in %s: %s.\r\nEntries: %s, %s"},
    // 名前空間 "%s" は %s の識別子になりません。--namespace で指定してください。
    {MessageId::EmitNamespaceNotIdentifier, "emit-namespace-not-identifier",
     "\x96\xbc\x91O\x8b\xf3\x8a\xd4 \"%s\" \x82\xcd %s "
     "\x82\xcc\x8e\xaf\x95\xca\x8eq\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B--namespace \x82\xc5\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "The namespace \"%s\" cannot be an identifier of %s; give one with --namespace."},
    // 値が TOML の整数に収まりません (最大 0x7FFFFFFFFFFFFFFF)。\r\nエントリ: %s
    {MessageId::EmitValueTooLarge, "emit-value-too-large",
     "\x92l\x82\xaa TOML "
     "\x82\xcc\x90\xae\x90\x94\x82\xc9\x8e\xfb\x82\xdc\x82\xe8\x82\xdc\x82\xb9\x82\xf1 "
     "(\x8d\xc5\x91\xe5 0x7FFFFFFFFFFFFFFF)\x81"
     "B\r\n\x83G\x83\x93\x83g\x83\x8a: %s",
     "The value does not fit a TOML integer (at most 0x7FFFFFFFFFFFFFFF).\r\nEntry: %s"},
    // ID %s のプロセスはありません。
    {MessageId::ProcessNotFound, "process-not-found",
     "ID %s \x82\xcc\x83v\x83\x8d\x83Z\x83X\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "No process has the id %s."},
    // プロセス %s は読めません: kernel.yama.ptrace_scope が %s です (1
    // では自分が起動したプロセスだけ、2 では root だけが読めます。3 ではどれも読めません)。
    {MessageId::ProcessNotAllowedScope, "process-not-allowed-ptrace-scope",
     "\x83v\x83\x8d\x83Z\x83X %s \x82\xcd\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1: "
     "kernel.yama.ptrace_scope \x82\xaa %s \x82\xc5\x82\xb7 (1 "
     "\x82\xc5\x82\xcd\x8e\xa9\x95\xaa\x82\xaa\x8bN\x93\xae\x82\xb5\x82\xbd\x83v\x83\x8d\x83Z\x83X"
     "\x82\xbe\x82\xaf\x81"
     "A2 \x82\xc5\x82\xcd root \x82\xbe\x82\xaf\x82\xaa\x93\xc7\x82\xdf\x82\xdc\x82\xb7\x81"
     "B3 \x82\xc5\x82\xcd\x82\xc7\x82\xea\x82\xe0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1)\x81"
     "B",
     "Process %s may not be read: kernel.yama.ptrace_scope is %s (at 1 a program reads only the "
     "processes it started, at 2 only root reads them, at 3 none is read)."},
    // プロセス %s は読めません: 別のユーザーのプロセスです。
    {MessageId::ProcessNotAllowedUser, "process-not-allowed-user",
     "\x83v\x83\x8d\x83Z\x83X %s \x82\xcd\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1: "
     "\x95\xca\x82\xcc\x83\x86\x81[\x83U\x81[\x82\xcc\x83v\x83\x8d\x83Z\x83X\x82\xc5\x82\xb7\x81"
     "B",
     "Process %s may not be read: it belongs to another user."},
    // プロセス %s は読めません: %s
    {MessageId::ProcessNotAllowed, "process-not-allowed",
     "\x83v\x83\x8d\x83Z\x83X %s \x82\xcd\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1: %s",
     "Process %s may not be read: %s"},
    // プロセス %s にモジュール %s はありません。
    {MessageId::ModuleNotFound, "module-not-found",
     "\x83v\x83\x8d\x83Z\x83X %s \x82\xc9\x83\x82\x83W\x83\x85\x81[\x83\x8b %s "
     "\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "Process %s has no module named %s."},
    // プロセス %s は読み取り中に終了しました。
    {MessageId::ProcessEnded, "process-ended",
     "\x83v\x83\x8d\x83Z\x83X %s "
     "\x82\xcd\x93\xc7\x82\xdd\x8e\xe6\x82\xe8\x92\x86\x82\xc9\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb5"
     "\x82\xbd\x81"
     "B",
     "Process %s ended while it was being read."},
    // プロセス %s を読み取れません: %s
    {MessageId::ProcessReadFailed, "process-read-failed",
     "\x83v\x83\x8d\x83Z\x83X %s \x82\xf0\x93\xc7\x82\xdd\x8e\xe6\x82\xea\x82\xdc\x82\xb9\x82\xf1: "
     "%s",
     "Process %s cannot be read: %s"},
    // 値の範囲に読み取れないメモリがあります。\r\n
    {MessageId::UnreadableMemory, "unreadable-memory",
     "\x92l\x82\xcc\x94\xcd\x88\xcd\x82\xc9\x93\xc7\x82\xdd\x8e\xe6\x82\xea\x82\xc8\x82\xa2\x83\x81"
     "\x83\x82\x83\x8a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81"
     "B\r\n",
     "The value lies in memory of the process that could not be read.\r\nEntry: %s"},
    // モジュールの %s バイトは読み取れませんでした。
    {MessageId::UnreadableBytes, "unreadable-bytes",
     "\x83\x82\x83W\x83\x85\x81[\x83\x8b\x82\xcc %s \x83o\x83"
     "C\x83g\x82\xcd\x93\xc7\x82\xdd\x8e\xe6\x82\xea\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82"
     "\xbd\x81"
     "B",
     "%s bytes of the module could not be read."},
    // --emit には hpp、cs、rs、zig、py、json、toml、yaml のいずれかを指定してください ("%s"
    // ではなく)。
    {MessageId::EmitBadFormat, "emit-bad-format",
     "--emit \x82\xc9\x82\xcd hpp\x81"
     "Acs\x81"
     "Ars\x81"
     "Azig\x81"
     "Apy\x81"
     "Ajson\x81"
     "Atoml\x81"
     "Ayaml "
     "\x82\xcc\x82\xa2\x82\xb8\x82\xea\x82\xa9\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe"
     "\x82\xb3\x82\xa2 (\"%s\" \x82\xc5\x82\xcd\x82\xc8\x82\xad)\x81"
     "B",
     "--emit takes hpp, cs, rs, zig, py, json, toml or yaml, not \"%s\""},
    // 複数の検索対象に --emit を使うときは -o でフォルダーを指定してください。
    {MessageId::EmitNeedsFolder, "emit-needs-folder",
     "\x95\xa1\x90\x94\x82\xcc\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xc9 --emit "
     "\x82\xf0\x8eg\x82\xa4\x82\xc6\x82\xab\x82\xcd -o "
     "\x82\xc5\x83t\x83H\x83\x8b\x83_\x81["
     "\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "several targets with --emit need -o FOLDER"},
    // -o %s はフォルダーではありません。複数の検索対象では --emit
    // は検索対象ごとに1つのファイルをそこに書きます。
    {MessageId::EmitOutputNotFolder, "emit-output-not-folder",
     "-o %s "
     "\x82\xcd\x83t\x83H\x83\x8b\x83_\x81["
     "\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B\x95\xa1\x90\x94\x82\xcc\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xc5\x82\xcd --emit "
     "\x82\xcd\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xb2\x82\xc6\x82\xc9"
     "1\x82\xc2\x82\xcc\x83t\x83@\x83"
     "C\x83\x8b\x82\xf0\x82\xbb\x82\xb1\x82\xc9\x8f\x91\x82\xab\x82\xdc\x82\xb7\x81"
     "B",
     "-o %s is not a folder; with several targets --emit writes one file per target into it"},
    // 検索対象 %s と %s はどちらも %s を書くことになります。
    {MessageId::EmitTargetsClash, "emit-targets-clash",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb %s \x82\xc6 %s \x82\xcd\x82\xc7\x82\xbf\x82\xe7\x82\xe0 %s "
     "\x82\xf0\x8f\x91\x82\xad\x82\xb1\x82\xc6\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7\x81"
     "B",
     "the targets %s and %s would both write %s"},
    // --pid にはプロセス ID (正の10進数) を指定してください ("%s" ではなく)。
    {MessageId::BadPid, "bad-pid",
     "--pid \x82\xc9\x82\xcd\x83v\x83\x8d\x83Z\x83X ID (\x90\xb3\x82\xcc"
     "10\x90i\x90\x94) \x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2 "
     "(\"%s\" \x82\xc5\x82\xcd\x82\xc8\x82\xad)\x81"
     "B",
     "--pid takes a process id, a positive decimal number, not \"%s\""},
    // --pid のときは定義ファイルだけを指定してください。プロセスが検索対象です。
    {MessageId::PidTakesNoTarget, "pid-takes-no-target",
     "--pid \x82\xcc\x82\xc6\x82\xab\x82\xcd\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xbe\x82\xaf\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82"
     "\xa2\x81"
     "B\x83v\x83\x8d\x83Z\x83X\x82\xaa\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xc5\x82\xb7\x81"
     "B",
     "with --pid give the definition alone: the process is the target"},
    // セクションが見つかりません。\r\n
    {MessageId::SectionNotFound, "section-not-found",
     "\x83Z\x83N\x83V\x83\x87\x83\x93\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82"
     "\xf1\x81"
     "B\r\n",
     "No section of the target has this name.\r\nEntry: %s"},
    // 関数が不明です。\r\n
    {MessageId::UnknownFunction, "unknown-function",
     "\x8a\xd6\x90\x94\x82\xaa\x95s\x96\xbe\x82\xc5\x82\xb7\x81"
     "B\r\n",
     "No function has this name.\r\nEntry: %s"},
    // 関数の引数は一つです。\r\n
    {MessageId::FunctionArguments, "function-arguments",
     "\x8a\xd6\x90\x94\x82\xcc\x88\xf8\x90\x94\x82\xcd\x88\xea\x82\xc2\x82\xc5\x82\xb7\x81"
     "B\r\n",
     "A function takes one argument.\r\nEntry: %s"},
    // 関数がファイルの外を読みます。\r\n
    {MessageId::FunctionOutsideFile, "function-outside-file",
     "\x8a\xd6\x90\x94\x82\xaa\x83t\x83@\x83"
     "C\x83\x8b\x82\xcc\x8aO\x82\xf0\x93\xc7\x82\xdd\x82\xdc\x82\xb7\x81"
     "B\r\n",
     "A function reads outside the target.\r\nEntry: %s"},
    // 関数のアドレスがファイルにありません。\r\n
    {MessageId::FunctionNoAddress, "function-no-address",
     "\x8a\xd6\x90\x94\x82\xcc\x83"
     "A\x83h\x83\x8c\x83X\x82\xaa\x83t\x83@\x83"
     "C\x83\x8b\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B\r\n",
     "The target's headers map no such address.\r\nEntry: %s"},
    // ツール(&L)
    {MessageId::ToolsButton, "tools-button",
     "\x83"
     "c\x81[\x83\x8b(&L)",
     "Too&ls"},
    // パターンの検査(&C)...
    {MessageId::ToolCheckItem, "tool-check-item",
     "\x83p\x83^\x81[\x83\x93\x82\xcc\x8c\x9f\x8d\xb8(&C)...", "&Check patterns..."},
    // 旧ビルドから修復(&R)...
    {MessageId::ToolRepairItem, "tool-repair-item",
     "\x8b\x8c\x83r\x83\x8b\x83h\x82\xa9\x82\xe7\x8f"
     "C\x95\x9c(&R)...",
     "&Repair from an older build..."},
    // エントリの作成(&M)...
    {MessageId::ToolMakeItem, "tool-make-item",
     "\x83G\x83\x93\x83g\x83\x8a\x82\xcc\x8d\xec\x90\xac(&M)...", "&Make an entry..."},
    // パターンの検査
    {MessageId::CheckCaption, "check-caption", "\x83p\x83^\x81[\x83\x93\x82\xcc\x8c\x9f\x8d\xb8",
     "Check patterns"},
    // 旧ビルドから修復
    {MessageId::RepairCaption, "repair-caption",
     "\x8b\x8c\x83r\x83\x8b\x83h\x82\xa9\x82\xe7\x8f"
     "C\x95\x9c",
     "Repair from an older build"},
    // エントリの作成
    {MessageId::MakeCaption, "make-caption", "\x83G\x83\x93\x83g\x83\x8a\x82\xcc\x8d\xec\x90\xac",
     "Make an entry"},
    // 閉じる
    {MessageId::CloseButton, "close-button", "\x95\xc2\x82\xb6\x82\xe9", "Close"},
    // コピー(&O)
    {MessageId::CopyButton, "copy-button", "\x83R\x83s\x81[(&O)", "C&opy"},
    // 修復(&U)
    {MessageId::RunRepairButton, "run-repair-button",
     "\x8f"
     "C\x95\x9c(&U)",
     "Rep&air"},
    // 修復した定義を保存(&V)...
    {MessageId::SaveRepairedButton, "save-repaired-button",
     "\x8f"
     "C\x95\x9c\x82\xb5\x82\xbd\x92\xe8\x8b`\x82\xf0\x95\xdb\x91\xb6(&V)...",
     "Sa&ve repaired definition..."},
    // 修復(&R)...
    {MessageId::RepairEntryButton, "repair-entry-button",
     "\x8f"
     "C\x95\x9c(&R)...",
     "&Repair..."},
    // 作成(&K)
    {MessageId::MakeButton, "make-button", "\x8d\xec\x90\xac(&K)", "Ma&ke"},
    // 定義ファイルに追加(&P)...
    {MessageId::AppendButton, "append-button",
     "\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xc9\x92\xc7\x89\xc1(&P)...",
     "A&ppend to the definition..."},
    // 旧ビルド(&O)
    {MessageId::OldBuildLabel, "old-build-label", "\x8b\x8c\x83r\x83\x8b\x83h(&O)", "&Old build"},
    // アドレス(&A)
    {MessageId::AddressLabel, "address-label",
     "\x83"
     "A\x83h\x83\x8c\x83X(&A)",
     "&Address"},
    // 名前(&N)
    {MessageId::EntryNameLabel, "entry-name-label", "\x96\xbc\x91O(&N)", "&Name"},
    // ワイルドカード(&W)
    {MessageId::WildcardsLabel, "wildcards-label",
     "\x83\x8f\x83"
     "C\x83\x8b\x83h\x83J\x81[\x83h(&W)",
     "&Wildcards"},
    // 他のビルド(&B)
    {MessageId::AlsoBuildsLabel, "also-builds-label", "\x91\xbc\x82\xcc\x83r\x83\x8b\x83h(&B)",
     "Also in &builds"},
    // tight: 移動するコードのみ
    {MessageId::WildcardsTight, "wildcards-tight",
     "tight: \x88\xda\x93\xae\x82\xb7\x82\xe9\x83R\x81[\x83h\x82\xcc\x82\xdd",
     "tight: moved code only"},
    // balanced: メモリの変位も
    {MessageId::WildcardsBalanced, "wildcards-balanced",
     "balanced: \x83\x81\x83\x82\x83\x8a\x82\xcc\x95\xcf\x88\xca\x82\xe0",
     "balanced: also memory displacements"},
    // loose: 即値も
    {MessageId::WildcardsLoose, "wildcards-loose", "loose: \x91\xa6\x92l\x82\xe0",
     "loose: also immediates"},
    // 名前
    {MessageId::ColumnName, "column-name", "\x96\xbc\x91O", "Name"},
    // 種類
    {MessageId::ColumnType, "column-type", "\x8e\xed\x97\xde", "Type"},
    // 状態
    {MessageId::ColumnStatus, "column-status", "\x8f\xf3\x91\xd4", "Status"},
    // オフセット
    {MessageId::ColumnOffset, "column-offset",
     "\x83I\x83t\x83Z\x83"
     "b\x83g",
     "Offset"},
    // RVA
    {MessageId::ColumnRva, "column-rva", "RVA", "RVA"},
    // VA
    {MessageId::ColumnVa, "column-va", "VA", "VA"},
    // セクション
    {MessageId::ColumnSection, "column-section", "\x83Z\x83N\x83V\x83\x87\x83\x93", "Section"},
    // 旧位置
    {MessageId::ColumnOldPlace, "column-old-place", "\x8b\x8c\x88\xca\x92u", "Old place"},
    // 新位置
    {MessageId::ColumnNewPlace, "column-new-place", "\x90V\x88\xca\x92u", "New place"},
    // 見つけ方
    {MessageId::ColumnFoundBy, "column-found-by", "\x8c\xa9\x82\xc2\x82\xaf\x95\xfb", "Found by"},
    // 確信度
    {MessageId::ColumnConfidence, "column-confidence", "\x8am\x90M\x93x", "Confidence"},
    // 理由
    {MessageId::ColumnWhy, "column-why", "\x97\x9d\x97R", "Why"},
    // 旧パターン:
    {MessageId::OldPatternLabel, "old-pattern-label",
     "\x8b\x8c\x83p\x83^\x81[\x83\x93:", "Old pattern:"},
    // 新パターン:
    {MessageId::NewPatternLabel, "new-pattern-label",
     "\x90V\x83p\x83^\x81[\x83\x93:", "New pattern:"},
    // 修復した定義
    {MessageId::RepairedInitialName, "repaired-initial-name",
     "\x8f"
     "C\x95\x9c\x82\xb5\x82\xbd\x92\xe8\x8b`",
     "repaired"},
    // 旧ビルドが見つかりませんでした。パスを指定してください。\r\n"%s"
    {MessageId::OldBuildNotFound, "old-build-not-found",
     "\x8b\x8c\x83r\x83\x8b\x83h\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
     "\x82\xc5\x82\xb5\x82\xbd\x81"
     "B\x83p\x83X\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B\r\n\"%s\"",
     "No old build was found at \"%s\". Give its path."},
    // 定義をビルドに上書きして保存することはできません。\r\n"%s"
    {MessageId::SaveOverBuild, "save-over-build",
     "\x92\xe8\x8b`"
     "\x82\xf0\x83r\x83\x8b\x83h\x82\xc9\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xc4\x95\xdb\x91\xb6"
     "\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xcd\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
     "B\r\n\"%s\"",
     "A definition is never saved over a build:\r\n\"%s\""},
    // "%s" は修復する定義ファイルです。置き換えますか?
    {MessageId::ReplaceDefinitionQuestion, "replace-definition-question",
     "\"%s\" \x82\xcd\x8f"
     "C\x95\x9c\x82\xb7\x82\xe9\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xc5\x82\xb7\x81"
     "B\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb7\x82\xa9?",
     "\"%s\" is the definition being repaired. Replace it?"},
    // エントリを定義ファイルに追加しますか?\r\n"%s"
    {MessageId::AppendQuestion, "append-question",
     "\x83G\x83\x93\x83g\x83\x8a\x82\xf0\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xc9\x92\xc7\x89\xc1\x82\xb5\x82\xdc\x82\xb7\x82\xa9?\r\n\"%s\"",
     "Append the entry to the definition file?\r\n\"%s\""},
    // 変更なし
    {MessageId::MethodUnchanged, "method-unchanged", "\x95\xcf\x8dX\x82\xc8\x82\xb5", "unchanged"},
    // 短縮
    {MessageId::MethodShortened, "method-shortened", "\x92Z\x8fk", "shortened"},
    // 近くの命令から
    {MessageId::MethodShifted, "method-shifted",
     "\x8b\xdf\x82\xad\x82\xcc\x96\xbd\x97\xdf\x82\xa9\x82\xe7", "shifted"},
    // オペランドをワイルドカード化
    {MessageId::MethodWildcarded, "method-wildcarded",
     "\x83I\x83y\x83\x89\x83\x93\x83h\x82\xf0\x83\x8f\x83"
     "C\x83\x8b\x83h\x83J\x81[\x83h\x89\xbb",
     "wildcarded"},
    // 参照するデータ
    {MessageId::MethodDataAnchor, "method-data-anchor",
     "\x8eQ\x8f\xc6\x82\xb7\x82\xe9\x83"
     "f\x81[\x83^",
     "data anchor"},
    // 呼び出し
    {MessageId::MethodCallTarget, "method-call-target", "\x8c\xc4\x82\xd1\x8fo\x82\xb5", "calls"},
    // 命令の整列
    {MessageId::MethodAlignment, "method-alignment", "\x96\xbd\x97\xdf\x82\xcc\x90\xae\x97\xf1",
     "alignment"},
    // 一意に発見
    {MessageId::StatusFound, "status-found", "\x88\xea\x88\xd3\x82\xc9\x94\xad\x8c\xa9",
     "found once"},
    // 曖昧: ほかに %s
    {MessageId::StatusAmbiguous, "status-ambiguous",
     "\x9e"
     "B\x96\x86: \x82\xd9\x82\xa9\x82\xc9 %s",
     "ambiguous: also at %s"},
    // 見つからない
    {MessageId::StatusNotFound, "status-not-found",
     "\x8c\xa9\x82\xc2\x82\xa9\x82\xe7\x82\xc8\x82\xa2", "not found"},
    // 不正なパターン
    {MessageId::StatusBadPattern, "status-bad-pattern",
     "\x95s\x90\xb3\x82\xc8\x83p\x83^\x81[\x83\x93", "bad pattern"},
    // 無効: %d 行目のエントリと同じ名前
    {MessageId::StatusShadowed, "status-shadowed",
     "\x96\xb3\x8c\xf8: %d "
     "\x8ds\x96\xda\x82\xcc\x83G\x83\x93\x83g\x83\x8a\x82\xc6\x93\xaf\x82\xb6\x96\xbc\x91O",
     "shadowed: the entry at line %d has this name"},
    // 値 %s
    {MessageId::StatusValue, "status-value", "\x92l %s", "value %s"},
    // 計算できない
    {MessageId::StatusNotComputed, "status-not-computed",
     "\x8cv\x8eZ\x82\xc5\x82\xab\x82\xc8\x82\xa2", "not computed"},
    // パターン:
    {MessageId::PatternLabel, "pattern-label", "\x83p\x83^\x81[\x83\x93:", "Pattern:"},
    // 定義ファイルの %d 行目
    {MessageId::EntryLineLabel, "entry-line-label",
     "\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xcc %d \x8ds\x96\xda",
     "line %d of the definition file"},
    // 計算済み
    {MessageId::StatusComputed, "status-computed", "\x8cv\x8eZ\x8d\xcf\x82\xdd", "computed"},
    // パターンの一致位置 %s
    // から値までのバイトが古いビルドと異なり、値の位置にはパターンを作れませんでした
    {MessageId::RepairOffsetBytesDiffer, "repair-offset-bytes-differ",
     "\x83p\x83^\x81[\x83\x93\x82\xcc\x88\xea\x92v\x88\xca\x92u %s "
     "\x82\xa9\x82\xe7\x92l\x82\xdc\x82\xc5\x82\xcc\x83o\x83"
     "C\x83g\x82\xaa\x8c\xc3\x82\xa2\x83r\x83\x8b\x83h\x82\xc6\x88\xd9\x82\xc8\x82\xe8\x81"
     "A\x92l\x82\xcc\x88\xca\x92u\x82\xc9\x82\xcd\x83p\x83^\x81["
     "\x83\x93\x82\xf0\x8d\xec\x82\xea\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd",
     "the bytes from the pattern's match at %s to the value differ from the old build's, and no "
     "pattern could be made at the value"},
    // 最良の候補 %s は周りの関数の順序と合いません: 古い場所の周りで新しいビルドに見つかった関数
    // %d/%d 個が反対側にあります
    {MessageId::RepairNeighboursDisagree, "repair-neighbours-disagree",
     "\x8d\xc5\x97\xc7\x82\xcc\x8c\xf3\x95\xe2 %s "
     "\x82\xcd\x8e\xfc\x82\xe8\x82\xcc\x8a\xd6\x90\x94\x82\xcc\x8f\x87\x8f\x98\x82\xc6\x8d\x87\x82"
     "\xa2\x82\xdc\x82\xb9\x82\xf1: "
     "\x8c\xc3\x82\xa2\x8f\xea\x8f\x8a\x82\xcc\x8e\xfc\x82\xe8\x82\xc5\x90V\x82\xb5\x82\xa2\x83r"
     "\x83\x8b\x83h\x82\xc9\x8c\xa9\x82\xc2\x82\xa9\x82\xc1\x82\xbd\x8a\xd6\x90\x94 %d/%d "
     "\x8c\xc2\x82\xaa\x94\xbd\x91\xce\x91\xa4\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
     "the best candidate, %s, is contradicted by the order of the functions around it: %d of the "
     "%d functions around the old place found again lie on its other side"},
    // 最良の候補 %s には古いビルドの別の関数が移っています
    {MessageId::RepairAnotherFunctionThere, "repair-another-function-there",
     "\x8d\xc5\x97\xc7\x82\xcc\x8c\xf3\x95\xe2 %s "
     "\x82\xc9\x82\xcd\x8c\xc3\x82\xa2\x83r\x83\x8b\x83h\x82\xcc\x95\xca\x82\xcc\x8a\xd6\x90\x94"
     "\x82\xaa\x88\xda\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7",
     "the best candidate, %s, is where another function of the old build went"},
    // 最良の候補 %s のコードは古いコードと違う文字列を参照しています (違う文字列 %d 個、同じ文字列
    // %d 個)
    {MessageId::RepairStringsDiffer, "repair-strings-differ",
     "\x8d\xc5\x97\xc7\x82\xcc\x8c\xf3\x95\xe2 %s "
     "\x82\xcc\x83R\x81[\x83h\x82\xcd\x8c\xc3\x82\xa2\x83R\x81["
     "\x83h\x82\xc6\x88\xe1\x82\xa4\x95\xb6\x8e\x9a\x97\xf1\x82\xf0\x8eQ\x8f\xc6\x82\xb5\x82\xc4"
     "\x82\xa2\x82\xdc\x82\xb7 (\x88\xe1\x82\xa4\x95\xb6\x8e\x9a\x97\xf1 %d \x8c\xc2\x81"
     "A\x93\xaf\x82\xb6\x95\xb6\x8e\x9a\x97\xf1 %d \x8c\xc2)",
     "the best candidate, %s, refers to other strings than the old code: %d differ, %d are the "
     "same"},
    // %s はオプション以外の引数を取りません: %s
    {MessageId::CommandTakesNoArguments, "command-takes-no-arguments",
     "%s "
     "\x82\xcd\x83I\x83v\x83V\x83\x87\x83\x93\x88\xc8\x8aO\x82\xcc\x88\xf8\x90\x94\x82\xf0\x8e\xe6"
     "\x82\xe8\x82\xdc\x82\xb9\x82\xf1: %s",
     "%s takes no arguments besides its options: %s"},
    // --syntax には 1 か 2 を指定してください。
    {MessageId::MakeBadSyntax, "make-bad-syntax",
     "--syntax \x82\xc9\x82\xcd 1 \x82\xa9 2 "
     "\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "--syntax takes 1 or 2"},
    // 式が正しくありません
    {MessageId::ExpressionMalformed, "expression-malformed",
     "\x8e\xae\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "its expression is not valid"},
    // 式の括弧が対になっていません
    {MessageId::ExpressionUnbalanced, "expression-unbalanced",
     "\x8e\xae\x82\xcc\x8a\x87\x8c\xca\x82\xaa\x91\xce\x82\xc9\x82\xc8\x82\xc1\x82\xc4\x82\xa2\x82"
     "\xdc\x82\xb9\x82\xf1",
     "its expression has a \"(\" without its \")\" or a \")\" without its \"(\""},
    // 式が0で割っています
    {MessageId::ExpressionDivisionByZero, "expression-division-by-zero",
     "\x8e\xae\x82\xaa\x30\x82\xc5\x8a\x84\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7",
     "its expression divides by zero"},
    // 定義ファイルの%d行目はコードページ932 (Shift_JIS)
    // のテキストではありません。UTF-8で保存されていると、その行の名前や文字列が書かれたとおりに一致しないことがあります。
    {MessageId::DefinitionNotCp932, "definition-not-code-page",
     "\x92\xe8\x8b`\x83t\x83@\x83\x43\x83\x8b\x82\xcc%d\x8ds\x96\xda\x82\xcd\x83R\x81["
     "\x83h\x83y\x81[\x83W932 (Shift_JIS) "
     "\x82\xcc\x83\x65\x83L\x83X\x83g\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "\x42UTF-"
     "8\x82\xc5\x95\xdb\x91\xb6\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xe9\x82\xc6\x81\x41\x82\xbb\x82"
     "\xcc\x8ds\x82\xcc\x96\xbc\x91O\x82\xe2\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x8f\x91\x82\xa9\x82"
     "\xea\x82\xbd\x82\xc6\x82\xa8\x82\xe8\x82\xc9\x88\xea\x92v\x82\xb5\x82\xc8\x82\xa2\x82\xb1\x82"
     "\xc6\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x42",
     "Line %d of the definition file is not code page 932 (Shift_JIS) text: if it was saved as "
     "UTF-8, the names and texts on it may not match what is written."},
    // -o %s は検索対象の一覧 %s を指しています。出力で上書きされるため指定できません。
    {MessageId::OutputNamesTargetList, "output-names-target-list",
     "-o %s \x82\xcd\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xcc\x88\xea\x97\x97 %s "
     "\x82\xf0\x8ew\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
     "B\x8fo\x97\xcd\x82\xc5\x8f\xe3\x8f\x91\x82\xab\x82\xb3\x82\xea\x82\xe9\x82\xbd\x82\xdf\x8ew"
     "\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "-o %s names the target list %s, which the output would overwrite"},
    // 検索対象の一覧 "%s" の %d 行目に NUL バイトがあります。NUL で区切った一覧には -0
    // を付けてください。
    {MessageId::TargetListNulByte, "target-list-nul-byte",
     "\x8c\x9f\x8d\xf5\x91\xce\x8f\xdb\x82\xcc\x88\xea\x97\x97 \"%s\" \x82\xcc %d "
     "\x8ds\x96\xda\x82\xc9 NUL \x83o\x83"
     "C\x83g\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81"
     "BNUL \x82\xc5\x8b\xe6\x90\xd8\x82\xc1\x82\xbd\x88\xea\x97\x97\x82\xc9\x82\xcd -0 "
     "\x82\xf0\x95t\x82\xaf\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
     "B",
     "the target list \"%s\" holds a NUL byte in line %d (a list whose paths end in NUL bytes "
     "needs -0)"},
    // "%s" を開けませんでした: %s
    {MessageId::FileNotOpened, "file-not-opened",
     "\"%s\" \x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd: %s",
     "cannot open \"%s\": %s"},
    // "%s" にファイルを作成できませんでした: %s
    {MessageId::FileNotCreatedIn, "file-not-created-in",
     "\"%s\" \x82\xc9\x83t\x83@\x83"
     "C\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82"
     "\xbd: %s",
     "cannot create a file in \"%s\": %s"},
    // "%s" を置き換えられませんでした: %s
    {MessageId::FileNotReplaced, "file-not-replaced",
     "\"%s\" "
     "\x82\xf0\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5"
     "\x82\xbd: %s",
     "cannot replace \"%s\": %s"},
    // "%s" は FIFO かソケットです。読み手を待ち続けるため書き込みません。
    {MessageId::OutputNotAFile, "output-not-a-file",
     "\"%s\" \x82\xcd FIFO \x82\xa9\x83\\\x83P\x83"
     "b\x83g\x82\xc5\x82\xb7\x81"
     "B\x93\xc7\x82\xdd\x8e\xe8\x82\xf0\x91\xd2\x82\xbf\x91\xb1\x82\xaf\x82\xe9\x82\xbd\x82\xdf\x8f"
     "\x91\x82\xab\x8d\x9e\x82\xdd\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "\"%s\" is a FIFO or a socket, which would wait for a reader: it is not written"},
    // "%s" は所有者とグループを保てないため置き換えませんでした: %s
    {MessageId::OwnerNotKept, "owner-not-kept",
     "\"%s\" "
     "\x82\xcd\x8f\x8a\x97L\x8e\xd2\x82\xc6\x83O\x83\x8b\x81["
     "\x83v\x82\xf0\x95\xdb\x82\xc4\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x92u\x82\xab\x8a\xb7\x82\xa6"
     "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd: %s",
     "\"%s\" was not replaced: its owner and group cannot be kept (%s)"},
    // "%s" は他のユーザーのファイルで、このフォルダーではファイルの所有者しか置き換えられません。
    {MessageId::StickyFolder, "sticky-folder",
     "\"%s\" \x82\xcd\x91\xbc\x82\xcc\x83\x86\x81[\x83U\x81[\x82\xcc\x83t\x83@\x83"
     "C\x83\x8b\x82\xc5\x81"
     "A\x82\xb1\x82\xcc\x83t\x83H\x83\x8b\x83_\x81[\x82\xc5\x82\xcd\x83t\x83@\x83"
     "C\x83\x8b\x82\xcc\x8f\x8a\x97L\x8e\xd2\x82\xb5\x82\xa9\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xe7"
     "\x82\xea\x82\xdc\x82\xb9\x82\xf1\x81"
     "B",
     "cannot replace \"%s\": it belongs to another user, and its folder lets only a file's owner "
     "replace it"},
    // "%s" のサイズが読み込み中に変わりました。
    {MessageId::FileChangedSize, "file-changed-size",
     "\"%s\" \x82\xcc\x83T\x83"
     "C\x83Y\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x92\x86\x82\xc9\x95\xcf\x82\xed\x82\xe8\x82"
     "\xdc\x82\xb5\x82\xbd\x81"
     "B",
     "the file \"%s\" changed size while it was read"},
    // What make says.
    // アドレス %s はファイルの外にあります
    {MessageId::MakeOutsideFile, "make-outside-file",
     "\x83"
     "A\x83h\x83\x8c\x83X %s \x82\xcd\x83t\x83@\x83"
     "C\x83\x8b\x82\xcc\x8aO\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
     "address %s lies outside the file"},
    // アドレス %s はコードを持たないセクション %s にあります
    {MessageId::MakeNotCodeSection, "make-not-code-section",
     "\x83"
     "A\x83h\x83\x8c\x83X %s \x82\xcd\x83R\x81[\x83h\x82\xf0\x8e\x9d\x82\xbd\x82"
     "\xc8\x82\xa2\x83Z\x83N\x83V\x83\x87\x83\x93 %s \x82\xc9\x82\xa0\x82\xe8"
     "\x82\xdc\x82\xb7",
     "address %s lies in section %s, which holds no code"},
    // アドレス %s はどのセクションにもなく、コードではありません
    {MessageId::MakeNotCodeNoSection, "make-not-code-no-section",
     "\x83"
     "A\x83h\x83\x8c\x83X %s \x82\xcd\x82\xc7\x82\xcc\x83Z\x83N\x83V\x83\x87\x83"
     "\x93\x82\xc9\x82\xe0\x82\xc8\x82\xad\x81"
     "A\x83R\x81[\x83h\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "address %s lies in no section, which holds no code"},
    // %s のコードに対応する場所がもう一方のビルドにありません
    {MessageId::MakeNoCounterpart, "make-no-counterpart",
     "%s \x82\xcc\x83R\x81[\x83h\x82\xc9\x91\xce\x89\x9e\x82\xb7\x82\xe9\x8f\xea"
     "\x8f\x8a\x82\xaa\x82\xe0\x82\xa4\x88\xea\x95\xfb\x82\xcc\x83r\x83\x8b\x83"
     "h\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "the code at %s has no counterpart in the other build"},
    // %s のコードに対応する場所がほかのビルドの一つにありません
    {MessageId::MakeNoCounterpartOfMany, "make-no-counterpart-of-many",
     "%s \x82\xcc\x83R\x81[\x83h\x82\xc9\x91\xce\x89\x9e\x82\xb7\x82\xe9\x8f\xea"
     "\x8f\x8a\x82\xaa\x82\xd9\x82\xa9\x82\xcc\x83r\x83\x8b\x83h\x82\xcc\x88\xea"
     "\x82\xc2\x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "the code at %s has no counterpart in one of the other builds"},
    // 最大 %d バイトのパターンで、%s から始まりそこだけに一致するものはありません%s%s
    {MessageId::MakeNotUnique, "make-not-unique",
     "\x8d\xc5\x91\xe5 %d \x83o\x83"
     "C\x83g\x82\xcc\x83p\x83^\x81[\x83\x93\x82\xc5\x81"
     "A%s \x82\xa9\x82\xe7\x8en\x82\xdc\x82\xe8\x82\xbb\x82\xb1\x82\xbe\x82\xaf"
     "\x82\xc9\x88\xea\x92v\x82\xb7\x82\xe9\x82\xe0\x82\xcc\x82\xcd\x82\xa0\x82"
     "\xe8\x82\xdc\x82\xb9\x82\xf1%s%s",
     "no pattern of at most %d bytes from %s matches only there%s%s"},
    //  (両方のビルドで)
    {MessageId::MakeInBothBuilds, "make-in-both-builds",
     " (\x97\xbc\x95\xfb\x82\xcc\x83r\x83\x8b\x83h\x82\xc5)", " in both builds"},
    //  (すべてのビルドで)
    {MessageId::MakeInEveryBuild, "make-in-every-build",
     " (\x82\xb7\x82\xd7\x82\xc4\x82\xcc\x83r\x83\x8b\x83h\x82\xc5)", " in every build"},
    // : そこからのバイト列はほかの場所にもあります
    {MessageId::MakeBytesRepeat, "make-bytes-repeat",
     ": \x82\xbb\x82\xb1\x82\xa9\x82\xe7\x82\xcc\x83o\x83"
     "C\x83g\x97\xf1\x82\xcd\x82\xd9\x82\xa9\x82\xcc\x8f\xea\x8f\x8a\x82\xc9\x82"
     "\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
     ": the bytes from there occur elsewhere too"},
    // 作業の上限までに %s のパターンが見つかりません:
    // 周りのバイトがファイル内で繰り返しすぎていて、場所を区別できません
    {MessageId::MakeWorkLimit, "make-work-limit",
     "\x8d\xec\x8b\xc6\x82\xcc\x8f\xe3\x8c\xc0\x82\xdc\x82\xc5\x82\xc9 %s \x82"
     "\xcc\x83p\x83^\x81[\x83\x93\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82"
     "\xdc\x82\xb9\x82\xf1: \x8e\xfc\x82\xe8\x82\xcc\x83o\x83"
     "C\x83g\x82\xaa\x83t\x83@\x83"
     "C\x83\x8b\x93\xe0\x82\xc5\x8cJ\x82\xe8\x95\xd4\x82\xb5\x82\xb7\x82\xac\x82"
     "\xc4\x82\xa2\x82\xc4\x81"
     "A\x8f\xea\x8f\x8a\x82\xf0\x8b\xe6\x95\xca\x82\xc5\x82\xab\x82\xdc\x82\xb9"
     "\x82\xf1",
     "no pattern found for %s before the work limit: the bytes around it repe"
     "at too often in the file to tell places apart"},
    // %s のコードはほかの場所にも一致し、%s の呼び出しからしか見つかりません。--follow は使えません
    {MessageId::MakeFollowThroughReference, "make-follow-through-reference",
     "%s \x82\xcc\x83R\x81[\x83h\x82\xcd\x82\xd9\x82\xa9\x82\xcc\x8f\xea\x8f\x8a"
     "\x82\xc9\x82\xe0\x88\xea\x92v\x82\xb5\x81"
     "A%s \x82\xcc\x8c\xc4\x82\xd1\x8fo\x82\xb5\x82\xa9\x82\xe7\x82\xb5\x82\xa9"
     "\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
     "B--follow \x82\xcd\x8eg\x82\xa6\x82\xdc\x82\xb9\x82\xf1",
     "the code at %s matches elsewhere too and is only found through the call"
     " at %s; --follow cannot apply"},
    // --follow にはコードが必要です: PE でも ELF でもないファイルには --arch を指定してください
    {MessageId::MakeFollowNeedsCode, "make-follow-needs-code",
     "--follow \x82\xc9\x82\xcd\x83R\x81[\x83h\x82\xaa\x95K\x97v\x82\xc5\x82\xb7"
     ": PE \x82\xc5\x82\xe0 ELF \x82\xc5\x82\xe0\x82\xc8\x82\xa2\x83t\x83@\x83"
     "C\x83\x8b\x82\xc9\x82\xcd --arch \x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82"
     "\xad\x82\xbe\x82\xb3\x82\xa2",
     "--follow needs code: give --arch for a file that is not PE or ELF"},
    // %s の命令には分岐先も rip 相対のオペランドもありません
    {MessageId::MakeNoRelativeField, "make-no-relative-field",
     "%s \x82\xcc\x96\xbd\x97\xdf\x82\xc9\x82\xcd\x95\xaa\x8a\xf2\x90\xe6\x82"
     "\xe0 rip \x91\x8a\x91\xce\x82\xcc\x83I\x83y\x83\x89\x83\x93\x83h\x82\xe0"
     "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "the instruction at %s has no branch target and no rip-relative operand"},
    // RVA には PE か ELF のファイルが必要です
    {MessageId::MakeRvaNeedsImage, "make-rva-needs-image",
     "RVA \x82\xc9\x82\xcd PE \x82\xa9 ELF \x82\xcc\x83t\x83@\x83"
     "C\x83\x8b\x82\xaa\x95K\x97v\x82\xc5\x82\xb7",
     "an RVA needs a PE or ELF file"},
    // VA には PE か ELF のファイルが必要です
    {MessageId::MakeVaNeedsImage, "make-va-needs-image",
     "VA \x82\xc9\x82\xcd PE \x82\xa9 ELF \x82\xcc\x83t\x83@\x83"
     "C\x83\x8b\x82\xaa\x95K\x97v\x82\xc5\x82\xb7",
     "a VA needs a PE or ELF file"},
    // %s の命令はどのセクションにもありません
    {MessageId::MakeInstructionNotInSection, "make-instruction-not-in-section",
     "%s \x82\xcc\x96\xbd\x97\xdf\x82\xcd\x82\xc7\x82\xcc\x83Z\x83N\x83V\x83\x87"
     "\x83\x93\x82\xc9\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "the instruction at %s lies in no section"},
    // アドレス %s はどのセクションにもありません
    {MessageId::MakeAddressNotInSection, "make-address-not-in-section",
     "\x83"
     "A\x83h\x83\x8c\x83X %s \x82\xcd\x82\xc7\x82\xcc\x83Z\x83N\x83V\x83\x87\x83"
     "\x93\x82\xc9\x82\xe0\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "the address %s lies in no section"},
    // %s の命令の参照先 rva:%s はどのセクションにもありません
    {MessageId::MakeTargetNotInSection, "make-target-not-in-section",
     "%s \x82\xcc\x96\xbd\x97\xdf\x82\xcc\x8eQ\x8f\xc6\x90\xe6 rva:%s \x82\xcd"
     "\x82\xc7\x82\xcc\x83Z\x83N\x83V\x83\x87\x83\x93\x82\xc9\x82\xe0\x82\xa0"
     "\x82\xe8\x82\xdc\x82\xb9\x82\xf1",
     "the target of the instruction at %s, rva:%s, lies in no section"},
    // 値にはこのビッグエンディアンのファイルのヘッダーが必要ですが、定義ファイルは数値をリトルエンディアンで読むため表せません。--rva
    // や --va なしでファイル上の位置を求めてください
    {MessageId::MakeBigEndianHeaders, "make-big-endian-headers",
     "\x92l\x82\xc9\x82\xcd\x82\xb1\x82\xcc\x83r\x83"
     "b\x83O\x83G\x83\x93\x83"
     "f\x83"
     "B\x83"
     "A\x83\x93\x82\xcc\x83t\x83@\x83"
     "C\x83\x8b\x82\xcc\x83w\x83"
     "b\x83_\x81[\x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x82\xaa\x81"
     "A\x92\xe8\x8b`\x83t\x83@\x83"
     "C\x83\x8b\x82\xcd\x90\x94\x92l\x82\xf0\x83\x8a\x83g\x83\x8b\x83G\x83\x93"
     "\x83"
     "f\x83"
     "B\x83"
     "A\x83\x93\x82\xc5\x93\xc7\x82\xde\x82\xbd\x82\xdf\x95\\\x82\xb9\x82\xdc"
     "\x82\xb9\x82\xf1\x81"
     "B--rva \x82\xe2 --va \x82\xc8\x82\xb5\x82\xc5\x83t\x83@\x83"
     "C\x83\x8b\x8f\xe3\x82\xcc\x88\xca\x92u\x82\xf0\x8b\x81\x82\xdf\x82\xc4\x82"
     "\xad\x82\xbe\x82\xb3\x82\xa2",
     "the value needs the headers of this big-endian file, which a definition"
     " cannot read (it reads numbers little-endian): ask for the file offset,"
     " without --rva or --va"},
    // 作ったエントリーをファイルで検索し直すと %s ではなく %s になります。何も出力しません
    {MessageId::MakeNotGivenBack, "make-not-given-back",
     "\x8d\xec\x82\xc1\x82\xbd\x83G\x83\x93\x83g\x83\x8a\x81[\x82\xf0\x83t\x83"
     "@\x83"
     "C\x83\x8b\x82\xc5\x8c\x9f\x8d\xf5\x82\xb5\x92\xbc\x82\xb7\x82\xc6 %s \x82"
     "\xc5\x82\xcd\x82\xc8\x82\xad %s \x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7"
     "\x81"
     "B\x89\xbd\x82\xe0\x8fo\x97\xcd\x82\xb5\x82\xdc\x82\xb9\x82\xf1",
     "the entries made give %s, not %s, when searched back in the file: nothi"
     "ng is printed"},
    // 作ったエントリーをファイルで検索し直すと %s になりません (値が求まりません)。何も出力しません
    {MessageId::MakeNothingGivenBack, "make-nothing-given-back",
     "\x8d\xec\x82\xc1\x82\xbd\x83G\x83\x93\x83g\x83\x8a\x81[\x82\xf0\x83t\x83"
     "@\x83"
     "C\x83\x8b\x82\xc5\x8c\x9f\x8d\xf5\x82\xb5\x92\xbc\x82\xb7\x82\xc6 %s \x82"
     "\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1 (\x92l\x82\xaa\x8b\x81\x82"
     "\xdc\x82\xe8\x82\xdc\x82\xb9\x82\xf1)\x81"
     "B\x89\xbd\x82\xe0\x8fo\x97\xcd\x82\xb5\x82\xdc\x82\xb9\x82\xf1",
     "the entries made give no value, not %s, when searched back in the file:"
     " nothing is printed"},
    // 名前が長すぎます: そこから作るエントリーに %d バイトの名前か VALUE が要りますが、上限は %d
    // バイトです。短い --name を指定してください
    {MessageId::MakeNameTooLong, "make-name-too-long",
     "\x96\xbc\x91O\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xdc\x82\xb7: \x82\xbb"
     "\x82\xb1\x82\xa9\x82\xe7\x8d\xec\x82\xe9\x83G\x83\x93\x83g\x83\x8a\x81["
     "\x82\xc9 %d \x83o\x83"
     "C\x83g\x82\xcc\x96\xbc\x91O\x82\xa9 VALUE \x82\xaa\x97v\x82\xe8\x82\xdc"
     "\x82\xb7\x82\xaa\x81"
     "A\x8f\xe3\x8c\xc0\x82\xcd %d \x83o\x83"
     "C\x83g\x82\xc5\x82\xb7\x81"
     "B\x92Z\x82\xa2 --name \x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xc4\x82\xad\x82"
     "\xbe\x82\xb3\x82\xa2",
     "the name is too long: the entries made from it need a name or VALUE tex"
     "t of %d bytes, and at most %d are read; give a shorter --name"},
    // 読み込むビルドの合計が %d バイトになり、make が一度に扱える %d バイトを超えます
    {MessageId::MakeBuildsTooLarge, "make-builds-too-large",
     "\x93\xc7\x82\xdd\x8d\x9e\x82\xde\x83r\x83\x8b\x83h\x82\xcc\x8d\x87\x8cv"
     "\x82\xaa %d \x83o\x83"
     "C\x83g\x82\xc9\x82\xc8\x82\xe8\x81"
     "Amake \x82\xaa\x88\xea\x93x\x82\xc9\x88\xb5\x82\xa6\x82\xe9 %d \x83o\x83"
     "C\x83g\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb7",
     "the builds to load come to %d bytes, more than the %d bytes make takes "
     "at once"},
    // セクション: %s
    {MessageId::SectionSubject, "section-subject", "\x83Z\x83N\x83V\x83\x87\x83\x93: %s",
     "Section: %s"},
    // 関数: %s
    {MessageId::FunctionSubject, "function-subject", "\x8a\xd6\x90\x94: %s", "Function: %s"},
};

} // namespace

// Gives a view of the whole table in row order, without copying it. The table has static storage,
// so the span stays valid for the life of the program, and its length follows the number of rows.
std::span<const CMessageText> MessageCatalog() {
    return CATALOG;
}

// Returns the text with placeholders such as %s still in it. A language other than Japanese gives
// English. The English texts are plain ASCII, so either result can be decoded as CP932.
std::string_view MessageText(MessageId id, Language language) {
    // The index has no range check, and the id stored in the row is not compared with the one
    // asked for. A new enumerator therefore needs its row at the same position: one added in the
    // middle without its row would make the later ids give their neighbour's text.
    const CMessageText& message = CATALOG[static_cast<int>(id)];
    return language == Language::Japanese ? message.japanese : message.english;
}

// Returns the short code of a message, such as "bad-line" for MessageId::BadLine. It takes no
// language because both texts of a row share one code, and it needs the same order of rows as
// MessageText.
std::string_view MessageCode(MessageId id) {
    return CATALOG[static_cast<int>(id)].code;
}

namespace {

// Fills the placeholders from the details between next and last.
template <typename Detail>
std::string Fill(std::string_view text, const Detail* next, const Detail* last) {
    // '%' is never the second byte of a CP932 character, so a byte-wise scan is safe.
    std::string out;
    out.reserve(text.size() + 64);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's')) {
            if (next != last)
                out.append(*next++);
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace

std::string FormatMessage(MessageId id, Language language,
                          std::initializer_list<std::string_view> details) {
    return Fill(MessageText(id, language), details.begin(), details.end());
}

std::string FormatMessage(MessageId id, Language language, std::span<const std::string> details) {
    return FillPlaceholders(MessageText(id, language), details);
}

std::string FillPlaceholders(std::string_view text, std::span<const std::string> details) {
    return Fill(text, details.data(), details.data() + details.size());
}
