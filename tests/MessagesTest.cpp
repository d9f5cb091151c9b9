// The catalog of messages in both languages, and the choice of language.
#include "messages/FileErrorText.h"
#include "messages/MessageCatalog.h"
#include "platform/TextCodec.h"
#include "platform/UserLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// Every message with its Japanese text as the program has always shown it (here in
// UTF-8; the catalog holds it in CP932) and its English text.
struct Expected {
    // Rows are matched to the catalog by position, not looked up by this identifier. It is here to
    // prove that both tables stand in the same order, so a new message needs its row at the same
    // index in both.
    MessageId id;
    // Compared byte for byte once converted to CP932, so line ends, blanks and the width of the
    // characters all count. The half-width ﾌｧｲﾙ in the file filters takes one byte per character
    // in CP932 and the full-width ファイル takes two; one cannot stand in for the other.
    const char* japanese;
    // Both languages are filled from one list of details, by position, so placeholders that both
    // texts have must come in the same order. The Japanese text may stop earlier: ReferenceLoop
    // names the entry in English only, and TargetNotOpened gives the path in English only, while
    // TargetNotOpenedNamed gives it in both.
    const char* english;
};
// The texts are templates of the program's own, not printf formats: RepairShare's "%d of %d (%d
// %)" holds a bare per cent sign, and a %d is filled with text just as a %s is. Some rows are
// fragments that begin with a blank or a colon, such as " in both builds", and those leading
// characters are part of the text. In labels and menu items '&' marks the access key, and in the
// filters '|' parts each description from its file pattern, with "||" at the end; a translation
// has to keep these marks.
const Expected EXPECTED[] = {
    {MessageId::ReferenceLoop, "値の参照がループしています。\r\n",
     "The values refer to each other in a loop.\r\nEntry: %s"},
    {MessageId::ValueNotComputable, "値が計算できません。\r\n",
     "The value of entry %s cannot be computed: %s."},
    {MessageId::BadFormat, "フォーマットの指定が不正です。\r\n",
     "The [FORMAT] template is not valid.\r\n%s"},
    {MessageId::BadPattern, "パターンの指定が不正です。\r\n",
     "The pattern is not valid.\r\nEntry: %s"},
    {MessageId::PatternNotFound, "パターンが見つかりませんでした。\r\n",
     "The pattern was not found.\r\nEntry: %s"},
    {MessageId::OutOfFile, "値の範囲がファイル内にありません。\r\n",
     "The value lies outside the target file.\r\nEntry: %s"},
    {MessageId::WorkFileNotCreated, "作業用ファイルを作成できませんでした。\r\n",
     "The work file could not be created.\r\nFile: %s"},
    {MessageId::NameNotFound, "値が見つかりませんでした。\r\n",
     "No entry has the name %s, which entry %s uses."},
    {MessageId::FormatLine, "[FORMAT]%d行目", "line %d of the definition file"},
    {MessageId::FormatLineName, "[FORMAT]%d行目:%s",
     "line %d of the definition file: no entry is named %s"},
    {MessageId::BadLine, "行%dの指定が正しくありません。\r\n\"%s\"",
     "Line %d of the definition file is not valid:\r\n\"%s\""},
    {MessageId::DefinitionNotFound, "定義ファイルが見つかりませんでした。パスを指定してください。",
     "No definition file was found at \"%s\". Give its path."},
    {MessageId::TargetNotFound, "検索対象が見つかりませんでした。パスを指定してください。",
     "No target file was found at \"%s\". Give its path."},
    {MessageId::DefinitionNotOpened, "定義ファイルを開けませんでした。",
     "The definition file \"%s\" could not be opened."},
    {MessageId::TargetNotOpened, "検索対象を開けませんでした。",
     "The target file \"%s\" could not be opened."},
    {MessageId::Cancelled, "検索を中止しました。", "The search was cancelled."},
    {MessageId::SaveFailed, "ファイルに保存できませんでした。", "The file could not be saved."},
    {MessageId::OutOfMemory, "メモリが不足しています。", "There is not enough memory."},
    {MessageId::CommandFailed, "処理を続けられませんでした。", "The command could not go on."},
    {MessageId::CancelButton, "キャンセル", "Cancel"},
    {MessageId::DefinitionLabel, "定義ファイル(&D)", "&Definition file"},
    {MessageId::TargetLabel, "検索対象(&T)", "&Target file"},
    {MessageId::BrowseButton, "参照...", "Browse..."},
    {MessageId::SearchButton, "検索(&S)", "&Search"},
    {MessageId::SaveAsButton, "名前を付けて保存(&A)", "Save &As..."},
    {MessageId::AboutCaption, "バージョン情報 wib2", "About wib2"},
    {MessageId::AboutMenuItem, "バージョン情報 wib2(&A)...", "&About wib2..."},
    {MessageId::MenuRestore, "元のサイズに戻す(&R)", "&Restore"},
    {MessageId::MenuMinimize, "最小化(&N)", "Mi&nimize"},
    {MessageId::MenuMaximize, "最大化(&X)", "Ma&ximize"},
    {MessageId::MenuClose, "閉じる(&C)\tAlt+F4", "&Close\tAlt+F4"},
    {MessageId::DefinitionInitialName, "検索定義ファイル", "definition"},
    {MessageId::DefinitionFilter, "wibﾌｧｲﾙ (*.wib)|*.wib||", "wib files (*.wib)|*.wib||"},
    {MessageId::TargetInitialName, "検索対象ファイル", "target"},
    {MessageId::TargetFilter,
     "実行ﾌｧｲﾙ (*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|すべてのﾌｧｲﾙ (*.*)|*.*||",
     "Programs (*.exe;*.dll;*.ocx)|*.exe;*.dll;*.ocx|All files (*.*)|*.*||"},
    {MessageId::OutputInitialName, "出力ファイル", "output"},
    {MessageId::OutputFilter,
     "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|設定ﾌｧｲﾙ (*.ini)|*.ini|C++ ﾍｯﾀﾞｰ (*.hpp)|*.hpp|C# (*.cs)|*.cs|Rust "
     "(*.rs)|*.rs|Zig (*.zig)|*.zig|Python (*.py)|*.py|JSON (*.json)|*.json|TOML "
     "(*.toml)|*.toml|YAML (*.yaml)|*.yaml|すべてのﾌｧｲﾙ (*.*)|*.*||",
     "Text files (*.txt)|*.txt|Settings files (*.ini)|*.ini|C++ headers (*.hpp)|*.hpp|C# "
     "(*.cs)|*.cs|Rust (*.rs)|*.rs|Zig (*.zig)|*.zig|Python (*.py)|*.py|JSON (*.json)|*.json|TOML "
     "(*.toml)|*.toml|YAML (*.yaml)|*.yaml|All files (*.*)|*.*||"},
    {MessageId::PathMustExist, "パスが存在しません。\nパスが正しいかどうか確認してください。",
     "The path does not exist.\nCheck that the path is right."},
    {MessageId::RepairedDefinitionFails,
     "修復した定義ファイルは新しいビルドで検索に失敗しました。\r\n%s",
     "the repaired definition fails on the new build: %s"},
    {MessageId::RepairMalformedPattern, "パターンの指定が不正です", "the pattern is malformed"},
    {MessageId::RepairNothingFound, "対応する場所が見つかりません", "no corresponding place found"},
    {MessageId::RepairNothingFoundWorkLimit,
     "作業の上限までに対応する場所が見つかりません: "
     "古い場所の周りのバイトの繰り返しが多すぎて、場所を区別できません",
     "no corresponding place found before the work limit: the bytes around the old place repeat "
     "too often to tell places apart"},
    {MessageId::RepairNothingFoundRepeats,
     "対応する場所が見つかりません: "
     "古い場所の周りのバイトが繰り返すため、パターンでもコードでも場所を区別できません",
     "no corresponding place found: the bytes around the old place repeat, so neither its pattern "
     "nor its code tells places apart"},
    {MessageId::RepairUncertain, "最良の候補 %s は確かではありません",
     "the best candidate, %s, is not certain"},
    {MessageId::RepairUncertainRepeats,
     "最良の候補 %s は確かではありません: "
     "周りのバイトが繰り返すため、ほかの場所も同じくらい有力です",
     "the best candidate, %s, is not certain: the bytes around it repeat, so other places are as "
     "likely"},
    {MessageId::RepairUncertainLookalikes,
     "最良の候補 %s は確かではありません: "
     "古いビルドで古い場所の近くの関数が同じくらい似ているため、それらの新しい場所も同じくらい有力"
     "です",
     "the best candidate, %s, is not certain: functions near the old place look as alike in the "
     "old build, so their new places are as likely"},
    {MessageId::RepairNoPatternFromStart,
     "エントリの START からその方向に %s を見つけるパターンがありません",
     "no pattern finds %s from the entry's START in its direction"},
    {MessageId::RepairLineTooLong,
     "新しいパターンでは VALUE 行が %d バイトを超え、どの定義としても読めません",
     "the new pattern makes the VALUE line longer than %d bytes, which no definition reads"},
    {MessageId::RepairAnotherProgram,
     "新しいビルドは古いビルドと同じプログラムのビルドではありません: "
     "古いビルドから抜き出した関数のうち新しいビルドにそのまま含まれるのは "
     "%s、新しいビルドの関数のうち古いビルドに含まれるのは %s "
     "です。同じプログラムのビルドは一方向に少なくとも %d % を共有します",
     "the new build is not a build of the old one's program: of the functions sampled from the old "
     "build it holds %s unchanged, and the old build of the new one's %s; builds of one program "
     "share at least %d % one way"},
    {MessageId::RepairShare, "%d / %d 個 (%d %)", "%d of %d (%d %)"},
    {MessageId::RepairShareTooFew, "%d / %d 個、少なすぎて判断できません",
     "%d of %d, too few to tell"},
    {MessageId::DefinitionTooLarge, "定義ファイルが大きすぎます。%sバイトまでです。",
     "The definition file is too large: its text may be at most %s bytes."},
    {MessageId::UsageHint, "詳しくは '%s --help' を実行してください。",
     "Try '%s --help' for more information."},
    {MessageId::UnknownOption, "不明なオプションです: %s", "unknown option %s"},
    {MessageId::UnknownOptionIn, "不明なオプションです: -%s (%s の中)", "unknown option -%s in %s"},
    {MessageId::OptionNeedsValue, "オプション %s には値が必要です。", "option %s needs %s"},
    {MessageId::OptionTakesNoValue, "オプション %s は値をとりません。", "option %s takes no value"},
    {MessageId::OptionNeedsOption, "%s には %s が必要です。", "%s needs %s"},
    {MessageId::OptionNeedsMode, "%s には --json か --check か --emit が必要です。",
     "%s needs --json, --check or --emit"},
    {MessageId::OptionsExclude, "%s と %s は同時に指定できません。",
     "%s and %s exclude each other"},
    {MessageId::SearchNeedsPaths, "定義ファイルと検索対象を指定してください。",
     "a definition file and a target file are needed"},
    {MessageId::SeveralTargetsNeedMode,
     "複数の検索対象には --json か --check か --emit が必要です。",
     "several targets need --json, --check or --emit"},
    {MessageId::DialogTakesTwoPaths,
     "wib2 に指定できるパスは定義ファイルと検索対象の2つまでです (%s 個指定されました)。",
     "wib2 takes at most two paths, the definition and the target (%s were given)"},
    {MessageId::DialogUsageLine, "使い方: wib2 [定義ファイル [検索対象]]",
     "Usage: wib2 [DEFINITION [TARGET]]"},
    {MessageId::BadBase,
     "--base には 0x140000000 のように 0x を付けた16進のアドレスを指定してください。",
     "--base takes an address in hex, such as 0x140000000"},
    {MessageId::OutputNamesDefinition,
     "-o %s は定義ファイル %s を指しています。出力で上書きされるため指定できません。",
     "-o %s names the definition %s, which the output would overwrite"},
    {MessageId::OutputNamesTarget,
     "-o %s は検索対象 %s を指しています。出力で上書きされるため指定できません。",
     "-o %s names the target %s, which the output would overwrite"},
    {MessageId::OutputNamesOldBuild,
     "-o %s は旧ビルド %s を指しています。出力で上書きされるため指定できません。",
     "-o %s names the old build %s, which the output would overwrite"},
    {MessageId::OutputNamesNewBuild,
     "-o %s は新ビルド %s を指しています。出力で上書きされるため指定できません。",
     "-o %s names the new build %s, which the output would overwrite"},
    {MessageId::TargetListNotRead, "標準入力から検索対象の一覧を読み込めませんでした。",
     "cannot read the target list from standard input"},
    {MessageId::TargetListNotOpened, "検索対象の一覧 \"%s\" を開けませんでした。",
     "cannot open the target list \"%s\""},
    {MessageId::OutputNotWritten, "標準出力に書き込めませんでした。",
     "cannot write standard output"},
    {MessageId::FileNotWritten, "\"%s\" に書き込めませんでした: %s", "cannot write \"%s\": %s"},
    {MessageId::UnexpectedFailure, "予期しないエラーが発生しました: %s", "unexpected failure: %s"},
    {MessageId::UnexpectedFailureUnnamed, "予期しないエラーが発生しました。", "unexpected failure"},
    {MessageId::WorkFolderNotMade,
     "一時ファイルのフォルダーに作業用のフォルダーを作成できませんでした。",
     "cannot make a private work folder in the folder for temporary files"},
    {MessageId::ProgressSearching, "検索中: %s", "searching %s"},
    {MessageId::ProgressSearchingTargets, "検索中", "searching"},
    {MessageId::ProgressRepairing, "エントリーを修復中", "repairing entries"},
    {MessageId::ProgressOf, "%s% (%s / %s %s)", "%s% (%s of %s %s)"},
    {MessageId::UnitTargets, "件", "targets"},
    {MessageId::UnitEntries, "件", "entries"},
    {MessageId::TargetNotFoundNamed,
     "検索対象 \"%s\" が見つかりませんでした。パスを指定してください。",
     "No target file was found at \"%s\". Give its path."},
    {MessageId::TargetNotOpenedNamed, "検索対象 \"%s\" を開けませんでした。",
     "The target file \"%s\" could not be opened."},
    {MessageId::DefinitionNotFoundNamed,
     "定義ファイル \"%s\" が見つかりませんでした。パスを指定してください。",
     "No definition file was found at \"%s\". Give its path."},
    {MessageId::DefinitionNotOpenedNamed, "定義ファイル \"%s\" を開けませんでした。",
     "The definition file \"%s\" could not be opened."},
    {MessageId::FileAndReason, "%s: %s", "%s: %s"},
    {MessageId::CommandNotBuilt,
     "%s はこのビルドに含まれていません。Zydis 命令デコーダーが必要です。",
     "%s is not part of this build: it needs the Zydis instruction decoder"},
    {MessageId::WarningLine, "警告: %s", "warning: %s"},
    {MessageId::MakeBadName,
     "--name には英字、数字、'_'、'.' を指定してください (先頭に数字は使えません)。",
     "--name takes letters, digits, '_' and '.', not first a digit"},
    {MessageId::MakeBadWildcards,
     "--wildcards には tight、balanced、loose のいずれかを指定してください。",
     "--wildcards takes tight, balanced or loose"},
    {MessageId::MakeBadLength, "%s には 1 から %d までのバイト数を指定してください。",
     "%s takes a number of bytes from 1 to %d"},
    {MessageId::MakeBadArch, "--arch には x86 か x64 を指定してください。",
     "--arch takes x86 or x64"},
    {MessageId::MakeBadFormat,
     "--format には wib、hex、single、c、array、all のいずれかを指定してください。",
     "--format takes wib, hex, single, c, array or all"},
    {MessageId::MakeNeedsArguments, "make には検索対象とアドレスを指定してください。",
     "make needs a target file and an address"},
    {MessageId::MakeMinAboveMax, "--min-length が --max-length より大きくなっています。",
     "--min-length is more than --max-length"},
    {MessageId::MakeAmbiguousAddress,
     "アドレス %s はあいまいです。0x のない先頭の 0 は10進数 %s とも16進数 %s とも読めます。%s か "
     "%s と書いてください。",
     "ambiguous address %s: a leading zero without 0x reads as decimal %s or hexadecimal %s; write "
     "%s or %s"},
    {MessageId::MakeBadAddress,
     "アドレス %s が正しくありません。0x1234 (ファイル上の位置)、rva:0x1234、va:0x140001234 "
     "のいずれかで指定してください。",
     "bad address %s: give 0x1234 (file offset), rva:0x1234 or va:0x140001234"},
    {MessageId::MakeNotX86,
     "%s: x86 のマシン用ではありません。--arch か --data を指定してください。",
     "%s: the machine is not x86; give --arch or --data"},
    {MessageId::MakeKeepsMovingBytes,
     "%s: "
     "動くバイトも含めた元のバイト列でなければ一意になりません。次のビルドでは新しいパターンが必要"
     "です。",
     "%s: only the exact bytes, those that move too, are unique: the next build needs a new "
     "pattern"},
    {MessageId::MakeFewFixedBytes,
     "%s: パターンの固定バイトが %d バイトしかなく、別のビルドで偶然一致するおそれがあります。",
     "%s: the pattern has only %d fixed bytes, and may match by chance in another build"},
    {MessageId::MakeOneFixedByte,
     "%s: パターンの固定バイトが %d バイトしかなく、別のビルドで偶然一致するおそれがあります。",
     "%s: the pattern has only %d fixed byte, and may match by chance in another build"},
    {MessageId::MakeStartsBefore,
     "%s: パターンはアドレスの 0x%s バイト前から始まります (%s_Match+0x%s)。",
     "%s: the pattern starts 0x%s bytes before the address (%s_Match+0x%s)"},
    {MessageId::RepairBadConfidence, "--min-confidence には 0 から 1 までの数を指定してください。",
     "--min-confidence takes a number from 0 to 1"},
    {MessageId::RepairNeedsArguments,
     "repair には定義ファイル、旧ビルド、新ビルドを指定してください。",
     "repair needs a definition, the old build and the new build"},
    {MessageId::RepairOldBuildFails,
     "定義ファイルは旧ビルド %s で検索に失敗するため、修復の元になりません:",
     "the definition does not work on the old build %s, so there is nothing to repair from:"},
    {MessageId::RepairUnlikeBuild, "%s は%sです。もう一方のビルドと異なります。",
     "%s is %s, unlike the other build"},
    {MessageId::RepairDifferentMachines, "2つのビルドは異なるマシン用です。",
     "the two builds are for different machines"},
    {MessageId::RepairNoValueLine, "%s の VALUE 行が見つかりません。",
     "no VALUE line found for %s"},
    {MessageId::EmitNotAnIdentifier, "エントリ名は %s の識別子になりません。\r\nエントリ: %s",
     "The entry's name cannot be an identifier of %s.\r\nEntry: %s"},
    {MessageId::EmitNamesClash,
     "%s では 2 つの名前が同じ識別子 %s になります。\r\nエントリ: %s, %s",
     "Two names become the same identifier in %s: %s.\r\nEntries: %s, %s"},
    {MessageId::EmitNamespaceNotIdentifier,
     "名前空間 \"%s\" は %s の識別子になりません。--namespace で指定してください。",
     "The namespace \"%s\" cannot be an identifier of %s; give one with --namespace."},
    {MessageId::EmitValueTooLarge,
     "値が TOML の整数に収まりません (最大 0x7FFFFFFFFFFFFFFF)。\r\nエントリ: %s",
     "The value does not fit a TOML integer (at most 0x7FFFFFFFFFFFFFFF).\r\nEntry: %s"},
    {MessageId::ProcessNotFound, "ID %s のプロセスはありません。", "No process has the id %s."},
    {MessageId::ProcessNotAllowedScope,
     "プロセス %s は読めません: kernel.yama.ptrace_scope が %s です (1 "
     "では自分が起動したプロセスだけ、2 では root だけが読めます。3 ではどれも読めません)。",
     "Process %s may not be read: kernel.yama.ptrace_scope is %s (at 1 a program reads only the "
     "processes it started, at 2 only root reads them, at 3 none is read)."},
    {MessageId::ProcessNotAllowedUser, "プロセス %s は読めません: 別のユーザーのプロセスです。",
     "Process %s may not be read: it belongs to another user."},
    {MessageId::ProcessNotAllowed, "プロセス %s は読めません: %s",
     "Process %s may not be read: %s"},
    {MessageId::ModuleNotFound, "プロセス %s にモジュール %s はありません。",
     "Process %s has no module named %s."},
    {MessageId::ProcessEnded, "プロセス %s は読み取り中に終了しました。",
     "Process %s ended while it was being read."},
    {MessageId::ProcessReadFailed, "プロセス %s を読み取れません: %s",
     "Process %s cannot be read: %s"},
    {MessageId::UnreadableMemory, "値の範囲に読み取れないメモリがあります。\r\n",
     "The value lies in memory of the process that could not be read.\r\nEntry: %s"},
    {MessageId::UnreadableBytes, "モジュールの %s バイトは読み取れませんでした。",
     "%s bytes of the module could not be read."},
    {MessageId::EmitBadFormat,
     "--emit には hpp、cs、rs、zig、py、json、toml、yaml のいずれかを指定してください (\"%s\" "
     "ではなく)。",
     "--emit takes hpp, cs, rs, zig, py, json, toml or yaml, not \"%s\""},
    {MessageId::EmitNeedsFolder,
     "複数の検索対象に --emit を使うときは -o でフォルダーを指定してください。",
     "several targets with --emit need -o FOLDER"},
    {MessageId::EmitOutputNotFolder,
     "-o %s はフォルダーではありません。複数の検索対象では --emit "
     "は検索対象ごとに1つのファイルをそこに書きます。",
     "-o %s is not a folder; with several targets --emit writes one file per target into it"},
    {MessageId::EmitTargetsClash, "検索対象 %s と %s はどちらも %s を書くことになります。",
     "the targets %s and %s would both write %s"},
    {MessageId::BadPid, "--pid にはプロセス ID (正の10進数) を指定してください (\"%s\" ではなく)。",
     "--pid takes a process id, a positive decimal number, not \"%s\""},
    {MessageId::PidTakesNoTarget,
     "--pid のときは定義ファイルだけを指定してください。プロセスが検索対象です。",
     "with --pid give the definition alone: the process is the target"},
    {MessageId::SectionNotFound, "セクションが見つかりません。\r\n",
     "No section of the target has this name.\r\nEntry: %s"},
    {MessageId::UnknownFunction, "関数が不明です。\r\n", "No function has this name.\r\nEntry: %s"},
    {MessageId::FunctionArguments, "関数の引数は一つです。\r\n",
     "A function takes one argument.\r\nEntry: %s"},
    {MessageId::FunctionOutsideFile, "関数がファイルの外を読みます。\r\n",
     "A function reads outside the target.\r\nEntry: %s"},
    {MessageId::FunctionNoAddress, "関数のアドレスがファイルにありません。\r\n",
     "The target's headers map no such address.\r\nEntry: %s"},
    {MessageId::ToolsButton, "ツール(&L)", "Too&ls"},
    {MessageId::ToolCheckItem, "パターンの検査(&C)...", "&Check patterns..."},
    {MessageId::ToolRepairItem, "旧ビルドから修復(&R)...", "&Repair from an older build..."},
    {MessageId::ToolMakeItem, "エントリの作成(&M)...", "&Make an entry..."},
    {MessageId::CheckCaption, "パターンの検査", "Check patterns"},
    {MessageId::RepairCaption, "旧ビルドから修復", "Repair from an older build"},
    {MessageId::MakeCaption, "エントリの作成", "Make an entry"},
    {MessageId::CloseButton, "閉じる", "Close"},
    {MessageId::CopyButton, "コピー(&O)", "C&opy"},
    {MessageId::RunRepairButton, "修復(&U)", "Rep&air"},
    {MessageId::SaveRepairedButton, "修復した定義を保存(&V)...", "Sa&ve repaired definition..."},
    {MessageId::RepairEntryButton, "修復(&R)...", "&Repair..."},
    {MessageId::MakeButton, "作成(&K)", "Ma&ke"},
    {MessageId::AppendButton, "定義ファイルに追加(&P)...", "A&ppend to the definition..."},
    {MessageId::OldBuildLabel, "旧ビルド(&O)", "&Old build"},
    {MessageId::AddressLabel, "アドレス(&A)", "&Address"},
    {MessageId::EntryNameLabel, "名前(&N)", "&Name"},
    {MessageId::WildcardsLabel, "ワイルドカード(&W)", "&Wildcards"},
    {MessageId::AlsoBuildsLabel, "他のビルド(&B)", "Also in &builds"},
    {MessageId::WildcardsTight, "tight: 移動するコードのみ", "tight: moved code only"},
    {MessageId::WildcardsBalanced, "balanced: メモリの変位も",
     "balanced: also memory displacements"},
    {MessageId::WildcardsLoose, "loose: 即値も", "loose: also immediates"},
    {MessageId::ColumnName, "名前", "Name"},
    {MessageId::ColumnType, "種類", "Type"},
    {MessageId::ColumnStatus, "状態", "Status"},
    {MessageId::ColumnOffset, "オフセット", "Offset"},
    {MessageId::ColumnRva, "RVA", "RVA"},
    {MessageId::ColumnVa, "VA", "VA"},
    {MessageId::ColumnSection, "セクション", "Section"},
    {MessageId::ColumnOldPlace, "旧位置", "Old place"},
    {MessageId::ColumnNewPlace, "新位置", "New place"},
    {MessageId::ColumnFoundBy, "見つけ方", "Found by"},
    {MessageId::ColumnConfidence, "確信度", "Confidence"},
    {MessageId::ColumnWhy, "理由", "Why"},
    {MessageId::OldPatternLabel, "旧パターン:", "Old pattern:"},
    {MessageId::NewPatternLabel, "新パターン:", "New pattern:"},
    {MessageId::RepairedInitialName, "修復した定義", "repaired"},
    {MessageId::OldBuildNotFound,
     "旧ビルドが見つかりませんでした。パスを指定してください。\r\n\"%s\"",
     "No old build was found at \"%s\". Give its path."},
    {MessageId::SaveOverBuild, "定義をビルドに上書きして保存することはできません。\r\n\"%s\"",
     "A definition is never saved over a build:\r\n\"%s\""},
    {MessageId::ReplaceDefinitionQuestion, "\"%s\" は修復する定義ファイルです。置き換えますか?",
     "\"%s\" is the definition being repaired. Replace it?"},
    {MessageId::AppendQuestion, "エントリを定義ファイルに追加しますか?\r\n\"%s\"",
     "Append the entry to the definition file?\r\n\"%s\""},
    {MessageId::MethodUnchanged, "変更なし", "unchanged"},
    {MessageId::MethodShortened, "短縮", "shortened"},
    {MessageId::MethodShifted, "近くの命令から", "shifted"},
    {MessageId::MethodWildcarded, "オペランドをワイルドカード化", "wildcarded"},
    {MessageId::MethodDataAnchor, "参照するデータ", "data anchor"},
    {MessageId::MethodCallTarget, "呼び出し", "calls"},
    {MessageId::MethodAlignment, "命令の整列", "alignment"},
    {MessageId::StatusFound, "一意に発見", "found once"},
    {MessageId::StatusAmbiguous, "曖昧: ほかに %s", "ambiguous: also at %s"},
    {MessageId::StatusNotFound, "見つからない", "not found"},
    {MessageId::StatusBadPattern, "不正なパターン", "bad pattern"},
    {MessageId::StatusShadowed, "無効: %d 行目のエントリと同じ名前",
     "shadowed: the entry at line %d has this name"},
    {MessageId::StatusValue, "値 %s", "value %s"},
    {MessageId::StatusNotComputed, "計算できない", "not computed"},
    {MessageId::PatternLabel, "パターン:", "Pattern:"},
    {MessageId::EntryLineLabel, "定義ファイルの %d 行目", "line %d of the definition file"},
    {MessageId::StatusComputed, "計算済み", "computed"},
    {MessageId::RepairOffsetBytesDiffer,
     "パターンの一致位置 %s "
     "から値までのバイトが古いビルドと異なり、値の位置にはパターンを作れませんでした",
     "the bytes from the pattern's match at %s to the value differ from the old build's, and no "
     "pattern could be made at the value"},
    {MessageId::RepairNeighboursDisagree,
     "最良の候補 %s は周りの関数の順序と合いません: 古い場所の周りで新しいビルドに見つかった関数 "
     "%d/%d 個が反対側にあります",
     "the best candidate, %s, is contradicted by the order of the functions around it: %d of the "
     "%d functions around the old place found again lie on its other side"},
    {MessageId::RepairAnotherFunctionThere, "最良の候補 %s には古いビルドの別の関数が移っています",
     "the best candidate, %s, is where another function of the old build went"},
    {MessageId::RepairStringsDiffer,
     "最良の候補 %s のコードは古いコードと違う文字列を参照しています (違う文字列 %d 個、同じ文字列 "
     "%d 個)",
     "the best candidate, %s, refers to other strings than the old code: %d differ, %d are the "
     "same"},
    {MessageId::RepairLookalikesBetweenNeighbours,
     "最良の候補 %s の周りの関数の間に同じコードの関数があります: 新しいビルドに %d "
     "個、古いビルドに %d 個あり、並び順ではどれか決められません",
     "the best candidate, %s, has lookalikes between the functions around it: %d with its code "
     "there in the new build, %d in the old, and their order does not tell which it is"},
    {MessageId::RepairOtherCandidates, "ほかの候補: %s", "other candidates: %s"},
    {MessageId::RepairDifferingBytes, "古いパターンと異なるバイト: %s",
     "bytes that differ from the old pattern: %s"},
    {MessageId::CommandTakesNoArguments, "%s はオプション以外の引数を取りません: %s",
     "%s takes no arguments besides its options: %s"},
    {MessageId::MakeBadSyntax, "--syntax には 1 か 2 を指定してください。",
     "--syntax takes 1 or 2"},
    {MessageId::ExpressionMalformed, "式が正しくありません", "its expression is not valid"},
    {MessageId::ExpressionUnbalanced, "式の括弧が対になっていません",
     "its expression has a \"(\" without its \")\" or a \")\" without its \"(\""},
    {MessageId::ExpressionDivisionByZero, "式が0で割っています", "its expression divides by zero"},
    {MessageId::DefinitionNotCp932,
     "定義ファイルの%d行目はコードページ932 (Shift_JIS) "
     "のテキストではありません。UTF-"
     "8で保存されていると、その行の名前や文字列が書かれたとおりに一致しないことがあります。",
     "Line %d of the definition file is not code page 932 (Shift_JIS) text: if it was saved as "
     "UTF-8, the names and texts on it may not match what is written."},
    {MessageId::OutputNamesTargetList,
     "-o %s は検索対象の一覧 %s を指しています。出力で上書きされるため指定できません。",
     "-o %s names the target list %s, which the output would overwrite"},
    {MessageId::TargetListNulByte,
     "検索対象の一覧 \"%s\" の %d 行目に NUL バイトがあります。NUL で区切った一覧には -0 "
     "を付けてください。",
     "the target list \"%s\" holds a NUL byte in line %d (a list whose paths end in NUL bytes "
     "needs -0)"},
    {MessageId::FileNotOpened, "\"%s\" を開けませんでした: %s", "cannot open \"%s\": %s"},
    {MessageId::FileNotCreatedIn, "\"%s\" にファイルを作成できませんでした: %s",
     "cannot create a file in \"%s\": %s"},
    {MessageId::FileNotReplaced, "\"%s\" を置き換えられませんでした: %s",
     "cannot replace \"%s\": %s"},
    {MessageId::OutputNotAFile,
     "\"%s\" は FIFO かソケットです。読み手を待ち続けるため書き込みません。",
     "\"%s\" is a FIFO or a socket, which would wait for a reader: it is not written"},
    {MessageId::OwnerNotKept, "\"%s\" は所有者とグループを保てないため置き換えませんでした: %s",
     "\"%s\" was not replaced: its owner and group cannot be kept (%s)"},
    {MessageId::StickyFolder,
     "\"%s\" "
     "は他のユーザーのファイルで、このフォルダーではファイルの所有者しか置き換えられません。",
     "cannot replace \"%s\": it belongs to another user, and its folder lets only a file's owner "
     "replace it"},
    {MessageId::FileChangedSize, "\"%s\" のサイズが読み込み中に変わりました。",
     "the file \"%s\" changed size while it was read"},
    // What make says.
    {MessageId::MakeOutsideFile, "アドレス %s はファイルの外にあります",
     "address %s lies outside the file"},
    {MessageId::MakeNotCodeSection, "アドレス %s はコードを持たないセクション %s にあります",
     "address %s lies in section %s, which holds no code"},
    {MessageId::MakeNotCodeNoSection, "アドレス %s はどのセクションにもなく、コードではありません",
     "address %s lies in no section, which holds no code"},
    {MessageId::MakeNoCounterpart, "%s のコードに対応する場所がもう一方のビルドにありません",
     "the code at %s has no counterpart in the other build"},
    {MessageId::MakeNoCounterpartOfMany,
     "%s のコードに対応する場所がほかのビルドの一つにありません",
     "the code at %s has no counterpart in one of the other builds"},
    {MessageId::MakeNotUnique,
     "最大 %d バイトのパターンで、%s から始まりそこだけに一致するものはありません%s%s",
     "no pattern of at most %d bytes from %s matches only there%s%s"},
    {MessageId::MakeInBothBuilds, " (両方のビルドで)", " in both builds"},
    {MessageId::MakeInEveryBuild, " (すべてのビルドで)", " in every build"},
    {MessageId::MakeBytesRepeat, ": そこからのバイト列はほかの場所にもあります",
     ": the bytes from there occur elsewhere too"},
    {MessageId::MakeWorkLimit,
     "作業の上限までに %s のパターンが見つかりません: "
     "周りのバイトがファイル内で繰り返しすぎていて、場所を区別できません",
     "no pattern found for %s before the work limit: the bytes around it repeat too often in the "
     "file to tell places apart"},
    {MessageId::MakeFollowThroughReference,
     "%s のコードはほかの場所にも一致し、%s の呼び出しからしか見つかりません。--follow "
     "は使えません",
     "the code at %s matches elsewhere too and is only found through the call at %s; --follow "
     "cannot apply"},
    {MessageId::MakeFollowNeedsCode,
     "--follow にはコードが必要です: PE でも ELF でもないファイルには --arch "
     "を指定してください",
     "--follow needs code: give --arch for a file that is not PE or ELF"},
    {MessageId::MakeNoRelativeField, "%s の命令には分岐先も rip 相対のオペランドもありません",
     "the instruction at %s has no branch target and no rip-relative operand"},
    {MessageId::MakeRvaNeedsImage, "RVA には PE か ELF のファイルが必要です",
     "an RVA needs a PE or ELF file"},
    {MessageId::MakeVaNeedsImage, "VA には PE か ELF のファイルが必要です",
     "a VA needs a PE or ELF file"},
    {MessageId::MakeInstructionNotInSection, "%s の命令はどのセクションにもありません",
     "the instruction at %s lies in no section"},
    {MessageId::MakeAddressNotInSection, "アドレス %s はどのセクションにもありません",
     "the address %s lies in no section"},
    {MessageId::MakeTargetNotInSection, "%s の命令の参照先 rva:%s はどのセクションにもありません",
     "the target of the instruction at %s, rva:%s, lies in no section"},
    {MessageId::MakeBigEndianHeaders,
     "値にはこのビッグエンディアンのファイルのヘッダーが必要ですが、定義ファイルは数値をリトルエン"
     "ディアンで読むため表せません。--rva や --va なしでファイル上の位置を求めてください",
     "the value needs the headers of this big-endian file, which a definition cannot read (it "
     "reads numbers little-endian): ask for the file offset, without --rva or --va"},
    {MessageId::MakeNotGivenBack,
     "作ったエントリーをファイルで検索し直すと %s ではなく %s になります。何も出力しません",
     "the entries made give %s, not %s, when searched back in the file: nothing is printed"},
    {MessageId::MakeNothingGivenBack,
     "作ったエントリーをファイルで検索し直すと %s になりません "
     "(値が求まりません)。何も出力しません",
     "the entries made give no value, not %s, when searched back in the file: nothing is printed"},
    {MessageId::MakeNameTooLong,
     "名前が長すぎます: そこから作るエントリーに %d バイトの名前か VALUE が要りますが、上限は %d "
     "バイトです。短い --name を指定してください",
     "the name is too long: the entries made from it need a name or VALUE text of %d bytes, and at "
     "most %d are read; give a shorter --name"},
    {MessageId::MakeBuildsTooLarge,
     "読み込むビルドの合計が %d バイトになり、make が一度に扱える %d バイトを超えます",
     "the builds to load come to %d bytes, more than the %d bytes make takes at once"},
    {MessageId::MakeNameTaken, "名前 %s は前のアドレスのエントリーがすでに使っています",
     "the name %s is taken by the entry of an earlier address"},
    {MessageId::MakeListTooManyEntries,
     "定義ファイルが持てるエントリーは %d 個までで、これより前のアドレスが %d 個を使っています: "
     "このアドレスとそれ以降は別の実行で作ってください",
     "a definition holds at most %d entries, and the addresses before this one take %d of them: "
     "make this address and those after it in another run"},
    {MessageId::MakeListTooLarge, "アドレスの一覧が %d バイトあり、上限の %d バイトを超えます",
     "the address list holds %d bytes, more than the %d it may"},
    {MessageId::MakeListTooMany, "アドレスの一覧には %d 個までのアドレスしか書けません",
     "the address list may give at most %d addresses"},
    {MessageId::MakeListBadName,
     "%d 行目: 名前には英字、数字、'_'、'.' を使ってください (先頭に数字は使えません): %s",
     "line %d: a name takes letters, digits, '_' and '.', not first a digit: %s"},
    {MessageId::MakeListBadLine, "%d 行目: %s", "line %d: %s"},
    {MessageId::MakeListEntryFailed, "%d 行目 (%s): %s", "line %d (%s): %s"},
    {MessageId::MakeProgress, "パターンを作成中", "making patterns"},
    {MessageId::UnitAddresses, "個のアドレス", "addresses"},
    {MessageId::MakeNeedsList, "--addresses-from とともに make には検索対象だけを指定してください",
     "with --addresses-from, make takes the target file alone"},
    {MessageId::MakeOtherFunction,
     "%s: 別のビルドでは、パターンが一致する場所は repair がこの場所を対応させる場所ではありません "
     "(別の関数のおそれがあります)",
     "%s: in another build the pattern matches elsewhere than repair maps this place to (perhaps "
     "another function)"},
    {MessageId::MakeMappingUnknown,
     "%s: repair "
     "の対応付けでは、別のビルドでこの場所がどこにあるか分かりません。パターンの一致が同じ関数かど"
     "うか確かめられません",
     "%s: repair's mapping cannot tell where this place is in another build, so the match there "
     "may be another function"},
    {MessageId::SectionSubject, "セクション: %s", "Section: %s"},
    {MessageId::FunctionSubject, "関数: %s", "Function: %s"},
    {MessageId::CheckNearest, "最も近い候補 %s: 固定バイトのうち %s 個が一致 (全 %s 個)",
     "nearest %s: %s of %s fixed bytes match"},
    {MessageId::CheckRepairHint,
     "ヒント: "
     "見つからないパターンは、新しいビルドで場所が変わったのかもしれません。パターンが働く古いビル"
     "ドがあれば、wib2-cli repair 定義ファイル 古いビルド 新しいビルド で探し直せます。",
     "hint: a pattern not found may have moved in a new build; with an old build where it works, "
     "wib2-cli repair DEFINITION OLD-BUILD NEW-BUILD finds it again."},
    {MessageId::AppendUnreadable, "定義ファイルが読めないため、エントリを追加できません。",
     "The definition file does not read, so no entry is added to it."},
    {MessageId::AppendBadEntries, "追加するエントリが読めません。",
     "The entry to add does not read as an entry."},
    {MessageId::AppendNameTaken, "定義ファイルには既に %s という名前のエントリがあります。",
     "The definition file already has an entry named %s."},
    {MessageId::AppendWouldChangeRest,
     "ほかのエントリやフォーマットを変えずにエントリを追加できません。",
     "The entry cannot be added without changing the definition's other entries or its template."},
    {MessageId::TargetBytesLabel, "対象:", "Target:"},
    {MessageId::RepairHint, "旧ビルドから修復すると、新しい場所とパターンを探せます(修復ボタン)。",
     "Repair from the build the definition was written for finds its new place and pattern "
     "(Repair)."},
    {MessageId::StatusNoSection, "セクション %s がありません", "no section named %s"},
    {MessageId::StatusFoundByFallback, "FALLBACK %d で発見(VALUE は見つからない)",
     "found by FALLBACK %d (VALUE not found)"},
    {MessageId::StatusExpectHolds, "EXPECT は成立 (%s)", "EXPECT holds (%s)"},
    {MessageId::StatusExpectFails, "EXPECT が 0 です", "EXPECT is 0"},
    {MessageId::StatusExpectUnchecked, "EXPECT を評価できません: %s", "EXPECT not evaluated: %s"},
    {MessageId::TargetListTooLarge, "検索対象の一覧 \"%s\" が %s バイトを超えています。",
     "the target list \"%s\" is larger than %s bytes"},
    {MessageId::ImageTruncated, "ファイルがヘッダーの途中で終わっています",
     "the file ends inside its headers"},
    {MessageId::ImageBadHeader, "ヘッダーの値がありえない値です",
     "a header field holds an impossible value"},
    {MessageId::ImageBadCount, "ヘッダーの示す項目数が大きすぎます",
     "a header gives an absurd number of entries"},
    {MessageId::ImageSectionOutsideFile, "セクションがファイルの終わりより後ろにあります",
     "a section lies past the end of the file"},
    {MessageId::ImageSectionsOverlap, "2つのセクションが重なっています", "two sections overlap"},
    {MessageId::ImageBadRelocations, "再配置テーブルが壊れています",
     "the base relocation table is malformed"},
    {MessageId::NotAnImageEmpty, "空のファイル", "an empty file"},
    {MessageId::NotAnImageRaw, "実行形式 (PE・ELF) ではないファイル",
     "not an executable image (neither PE nor ELF)"},
    {MessageId::CheckAddressesNotShown, "アドレスは表示できません: %s", "addresses not shown: %s"},
    {MessageId::AddressInSectionWithoutBytes,
     "アドレス %s は %s にあり、ファイル上にバイトがありません",
     "address %s lies in %s, which has no bytes in the file"},
    {MessageId::AddressInMemoryWithoutBytes,
     "アドレス %s はファイル上にバイトのないメモリにあります",
     "address %s lies in memory, which has no bytes in the file"},
    {MessageId::AddressUnmapped, "アドレス %s はイメージのどのセクションにもありません",
     "address %s lies in no section of the image"},
    {MessageId::AddressNeedsImage,
     "アドレス %s には PE か ELF "
     "のファイルが必要です。代わりにファイルオフセットを指定してください",
     "address %s needs a PE or ELF file; give a file offset instead"},
    {MessageId::RepairReportUniqueInNewOnly, "(新しいビルドでだけ一意)",
     "(unique in the new build only)"},
    {MessageId::RepairReportBestCandidate, "最良の候補 %s", "best candidate %s"},
    {MessageId::RepairReportValuesHeading, "値 (古いビルド、修復した定義での新しいビルド):",
     "values (old build, new build with the repaired definition):"},
    {MessageId::FileReadFailed, "\"%s\" を読み込めませんでした: %s", "cannot read \"%s\": %s"},
    {MessageId::FileWriteFailed, "\"%s\" に書き込めませんでした: %s", "cannot write \"%s\": %s"},
    {MessageId::FileSeekFailed, "\"%s\" の読み書きする位置を移せませんでした: %s",
     "cannot seek in \"%s\": %s"},
    {MessageId::FileLengthFailed, "\"%s\" の長さを得られませんでした: %s",
     "cannot get the length of \"%s\": %s"},
    {MessageId::FileCloseFailed, "\"%s\" を閉じられませんでした: %s", "cannot close \"%s\": %s"},
    {MessageId::FileRemoveFailed, "\"%s\" を削除できませんでした: %s", "cannot remove \"%s\": %s"},
};

// Walks the catalog and EXPECTED side by side and checks each row three ways: its texts against
// the expected ones, its code for form and uniqueness, and the functions that look a message up by
// identifier against the row itself. A changed wording therefore fails here until EXPECTED is
// changed too, which keeps an accidental edit of a shown text from passing unnoticed.
TEST(MessagesTest, EveryMessageHasBothTextsAndAStableCode) {
    const auto catalog = MessageCatalog();
    // This has to stop the test, not just record a failure, because the loop uses the catalog's
    // index on EXPECTED: a catalog with one row more would read past the end of the array. A
    // catalog with fewer rows would leave the last expected messages unchecked without a word.
    ASSERT_EQ(catalog.size(), std::size(EXPECTED));
    // Holds views, not copies, so it relies on the catalog's code texts staying in place until the
    // loop is done.
    std::set<std::string_view> codes;
    for (size_t i = 0; i < catalog.size(); ++i) {
        const CMessageText& row = catalog[i];
        const Expected& expected = EXPECTED[i];
        // The sizes are equal by now, so a failure here means rows that are swapped or replaced.
        // The text checks below will mostly fail for the same row too; the first index printed is
        // the place to start. The index is shown, not the code, because the code belongs to the
        // catalog's row and may be that of another message than the expected one.
        EXPECT_EQ(row.id, expected.id) << i; // rows in the order of the identifiers
        // The expected text is converted, not the catalog's, so the comparison is on the very
        // bytes the catalog holds. A catalog row saved as UTF-8 by mistake would fail here even
        // though it looks right in an editor.
        EXPECT_EQ(row.japanese, Utf8ToCp932(expected.japanese)) << row.code;
        // Needs no conversion: the loop at the end of this row's checks holds the English text to
        // ASCII, whose bytes are the same in UTF-8 and in CP932.
        EXPECT_EQ(row.english, expected.english) << row.code;
        // The lookup by identifier must lead to the same row as the index did. These two lines
        // also catch a lookup that mixes up the languages, except in rows whose two texts are
        // equal, such as FileAndReason with "%s: %s" or ColumnRva with "RVA".
        EXPECT_EQ(MessageText(row.id, Language::Japanese), row.japanese);
        EXPECT_EQ(MessageText(row.id, Language::English), row.english);
        // Codes are lower-case words joined by '-', and no two messages share one.
        EXPECT_FALSE(row.code.empty());
        // Digits, capitals, blanks and underscores all fail. The search finds nothing to object to
        // in an empty text, and returns npos for it as for a good code, which is why emptiness is
        // checked separately just before.
        EXPECT_EQ(row.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos)
            << row.code;
        // insert() reports false when the set already has the code. The message printed is then
        // the later of the two rows; the earlier one has the same code and has to be searched for
        // in the catalog.
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        // Ties the code to the identifier as well as to the row, so that a caller who has only the
        // identifier gets the code that was just checked.
        EXPECT_EQ(MessageCode(row.id), row.code);
        // English texts are plain ASCII, so they are the same bytes in CP932.
        for (char c : row.english)
            EXPECT_TRUE(c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F)) << row.code;
    }
}

// Details go into the placeholders from left to right, and every detail is text, also where the
// template says %d. In the first case "12" fills %d and "A=%s%d" fills %s; the result still shows
// %s%d because filled-in text is not scanned again. Without that rule, a definition line or a file
// name with a per cent sign in it would take the place of later details or spoil the message.
TEST(MessagesTest, DetailsFillThePlaceholdersAsTheyStand) {
    // A detail is never read as a format, whatever it holds.
    EXPECT_EQ(FormatMessage(MessageId::BadLine, Language::Japanese, {"12", "A=%s%d"}),
              Utf8ToCp932("行12の指定が正しくありません。\r\n\"A=%s%d\""));
    // The same identifier and the same order of details as in the Japanese case above, so a caller
    // need not know which language is in use. The line end inside the template comes through
    // unchanged.
    EXPECT_EQ(FormatMessage(MessageId::BadLine, Language::English, {"3", "x"}),
              "Line 3 of the definition file is not valid:\r\n\"x\"");
    // Details beyond the placeholders are left out; missing ones are empty.
    EXPECT_EQ(FormatMessage(MessageId::TargetNotOpened, Language::Japanese, {"t.bin"}),
              Utf8ToCp932("検索対象を開けませんでした。"));
    // The template has two placeholders and gets one detail: "7" fills %d, and %s becomes nothing.
    // The blank before it stays, so the expected text ends in a blank; an editor that trims the
    // string would break the test.
    EXPECT_EQ(FormatMessage(MessageId::FormatLineName, Language::English, {"7"}),
              "line 7 of the definition file: no entry is named ");
}

// LANGUAGE first, then the first non-empty of LC_ALL, LC_MESSAGES and LANG, except that
// a locale set to C or POSIX is English whatever LANGUAGE says, as with gettext.
// A failed file operation names the operation, the file and the system's reason; a file
// that changed size while it was read says that instead.
TEST(MessagesTest, FileErrorsNameTheOperationTheFileAndTheReason) {
    // Each case pairs an exception with the whole English sentence it must become. The operation
    // given as a word chooses the message: "read" leads to the "cannot read" text, "write" to
    // "cannot write" and "remove" to "cannot remove".
    const struct {
        // Made from a path, an operation and an errno value, or by ChangedSize from a path alone,
        // since in that case no system call failed and there is no errno to explain.
        CFileException error;
        // Includes the system's wording for the errno value, such as "Input/output error" for EIO.
        // That wording comes from the C library and not from the catalog, so a library that words
        // it differently would fail these cases with the catalog unchanged.
        const char* english;
    } cases[] = {
        {CFileException("/d/t.bin", "read", EIO), "cannot read \"/d/t.bin\": Input/output error"},
        {CFileException("/d/o.txt", "write", ENOSPC),
         "cannot write \"/d/o.txt\": No space left on device"},
        {CFileException("/d/o.txt", "remove", EACCES),
         "cannot remove \"/d/o.txt\": Permission denied"},
        {CFileException::ChangedSize("/d/t.bin"),
         "the file \"/d/t.bin\" changed size while it was read"},
    };
    for (const auto& c : cases) {
        // The phrase holds an identifier, a path and a reason but no finished sentence, and the
        // call takes no language. The choice of language is left to FormatMessage, so one phrase
        // serves for both.
        const CFileErrorPhrase phrase = DescribeFileError(c.error);
        // Path first, then reason, is the order of the placeholders in the file error templates.
        // FileChangedSize has room for the path only, so for that case whatever the reason holds
        // is dropped as a surplus detail. The comparison is by text: FileNotWritten and
        // FileWriteFailed have the same wording, so this check does not tell which of the two was
        // chosen.
        EXPECT_EQ(FormatMessage(phrase.id, Language::English, {phrase.path, phrase.reason}),
                  c.english);
    }
    // The operation is "seek in", with its blank, as it reads in the English "cannot seek in".
    // Only the identifier of this phrase is used below: the details are replaced by "t" and "E",
    // so the expected text does not depend on how the system words EIO.
    const CFileErrorPhrase japanese = DescribeFileError(CFileException("t", "seek in", EIO));
    // Here the result is converted back to UTF-8, where the tests above convert the expected text
    // to CP932 instead. Either way both sides must be in one encoding before they are compared;
    // this way a mismatch is also printed as UTF-8.
    EXPECT_EQ(Cp932ToUtf8(FormatMessage(japanese.id, Language::Japanese, {"t", "E"})),
              "\"t\" の読み書きする位置を移せませんでした: E");
}

// The function under test asks for variables through a callback, so each case supplies a whole
// made-up environment and the real one is neither read nor changed. That keeps the result the same
// on a machine set to Japanese, and no case can leave a variable behind for the next.
TEST(MessagesTest, LanguageComesFromTheFirstNonEmptyLocaleVariable) {
    struct Case {
        // A name that is absent stands for a variable that is not set, and a name with "" for one
        // that is set but empty. Both occur in the cases, because an empty variable has to be
        // passed over just like a missing one.
        std::map<std::string, std::string> variables;
        // The expected answer; false means English, which is also the answer when no variable is
        // set at all.
        bool japanese;
    };
    // Two questions decide a case: which locale is in force, and whether LANGUAGE may override it.
    // With LANGUAGE=ja, LANG=C and an empty LC_MESSAGES, the empty one is skipped, the locale is
    // C, and the answer is English. Give LC_MESSAGES the value en_US.UTF-8 and it wins over LANG;
    // the locale is no longer C, so LANGUAGE counts and the answer is Japanese. LANGUAGE=ja_JP
    // alone is Japanese too: having no locale variable is not the same as having C. In a list such
    // as en:ja the first language decides, even against LANG=ja_JP.UTF-8.
    const Case cases[] = {
        {{}, false},
        {{{"LANG", "ja_JP.UTF-8"}}, true},
        {{{"LANG", "ja"}}, true},
        {{{"LANG", "ja_JP.eucJP"}}, true},
        {{{"LANG", "ja.SJIS"}}, true},
        {{{"LANG", "C"}}, false},
        {{{"LANG", "C.UTF-8"}}, false},
        {{{"LANG", "en_US.UTF-8"}}, false},
        {{{"LANG", "jam_JM"}}, false}, // another language that starts with "ja"
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, false},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, true},
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, false},
        {{{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "C"}}, true},
        {{{"LANGUAGE", "ja:en"}, {"LC_ALL", "C"}}, false}, // C keeps to its own messages
        {{{"LANGUAGE", "ja"}, {"LC_ALL", "POSIX"}}, false},
        {{{"LANGUAGE", "ja"}, {"LANG", "C"}, {"LC_MESSAGES", ""}}, false},
        {{{"LANGUAGE", "ja"}, {"LANG", "C.UTF-8"}}, true}, // a C with a code set is not C
        {{{"LANGUAGE", "ja"}, {"LANG", "C"}, {"LC_MESSAGES", "en_US.UTF-8"}}, true},
        {{{"LANGUAGE", "ja_JP"}}, true},
        {{{"LANGUAGE", "en:ja"}, {"LANG", "ja_JP.UTF-8"}}, false},
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, true},
    };
    for (const Case& c : cases) {
        // The lambda stands in for getenv. It borrows the case by reference, which is enough here
        // because the case outlives the call, and the pointers it returns point into the case's
        // own strings, which nothing changes while the test runs.
        const bool japanese = LocaleVariablesSayJapanese([&c](const char* name) -> const char* {
            auto found = c.variables.find(name);
            // A null pointer is what getenv gives for a variable that is not set. Returning "" for
            // it would merge the two situations that the cases keep apart, and a fault in handling
            // null would go unseen.
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        // Spells out the environment of a failing case, for instance "LANG=C LANGUAGE=ja ", since
        // the cases have no names. For the case without variables the label is empty.
        std::string label;
        // The map yields the names in alphabetical order: LANG, LANGUAGE, LC_ALL, LC_MESSAGES.
        // That is not the order in which they take precedence, so do not read the label as a
        // ranking.
        for (const auto& [name, value] : c.variables)
            label += name + "=" + value + " ";
        // Records a failure and goes on, so one run shows all the cases that a change of the rules
        // has broken.
        EXPECT_EQ(japanese, c.japanese) << label;
    }
}

} // namespace
