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
     "A value cannot be computed.\r\nEntry: %s"},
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
     "No entry has this name.\r\nName: %s"},
    // [FORMAT]%d行目
    {MessageId::FormatLine, "format-line", "[FORMAT]%d\x8ds\x96\xda", "[FORMAT] line %d"},
    // [FORMAT]%d行目:%s
    {MessageId::FormatLineName, "format-line-name", "[FORMAT]%d\x8ds\x96\xda:%s",
     "[FORMAT] line %d: no entry is named %s"},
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
    // ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|設定ﾌｧｲﾙ (*.ini)|*.ini|すべてのﾌｧｲﾙ (*.*)|*.*||
    {MessageId::OutputFilter, "output-filter",
     "\xc3\xb7\xbd\xc4\xcc\xa7\xb2\xd9 (*.txt)|*.txt|\x90\xdd\x92\xe8\xcc\xa7\xb2\xd9 "
     "(*.ini)|*.ini|\x82\xb7\x82\xd7\x82\xc4\x82\xcc\xcc\xa7\xb2\xd9 (*.*)|*.*||",
     "Text files (*.txt)|*.txt|Settings files (*.ini)|*.ini|All files (*.*)|*.*||"},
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
};

} // namespace

std::span<const CMessageText> MessageCatalog() {
    return CATALOG;
}

std::string_view MessageText(MessageId id, Language language) {
    const CMessageText& message = CATALOG[static_cast<int>(id)];
    return language == Language::Japanese ? message.japanese : message.english;
}

std::string_view MessageCode(MessageId id) {
    return CATALOG[static_cast<int>(id)].code;
}

std::string FormatMessage(MessageId id, Language language,
                          std::initializer_list<std::string_view> details) {
    // '%' is never the second byte of a CP932 character, so a byte-wise scan is safe.
    const std::string_view text = MessageText(id, language);
    const std::string_view* next = details.begin();
    std::string out;
    out.reserve(text.size() + 64);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'd' || text[i + 1] == 's')) {
            if (next != details.end())
                out.append(*next++);
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}
