// The catalog of messages in both languages, and the choice of language.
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
    MessageId id;
    const char* japanese;
    const char* english;
};
const Expected EXPECTED[] = {
    {MessageId::ReferenceLoop, "値の参照がループしています。\r\n",
     "The values refer to each other in a loop.\r\nEntry: %s"},
    {MessageId::ValueNotComputable, "値が計算できません。\r\n",
     "A value cannot be computed.\r\nEntry: %s"},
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
     "No entry has this name.\r\nName: %s"},
    {MessageId::FormatLine, "[FORMAT]%d行目", "[FORMAT] line %d"},
    {MessageId::FormatLineName, "[FORMAT]%d行目:%s", "[FORMAT] line %d: no entry is named %s"},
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
    {MessageId::FileError, "ファイルの操作に失敗しました。", "A file operation failed."},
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
     "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|設定ﾌｧｲﾙ (*.ini)|*.ini|すべてのﾌｧｲﾙ (*.*)|*.*||",
     "Text files (*.txt)|*.txt|Settings files (*.ini)|*.ini|All files (*.*)|*.*||"},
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
};

TEST(MessagesTest, EveryMessageHasBothTextsAndAStableCode) {
    const auto catalog = MessageCatalog();
    ASSERT_EQ(catalog.size(), std::size(EXPECTED));
    std::set<std::string_view> codes;
    for (size_t i = 0; i < catalog.size(); ++i) {
        const CMessageText& row = catalog[i];
        const Expected& expected = EXPECTED[i];
        EXPECT_EQ(row.id, expected.id) << i; // rows in the order of the identifiers
        EXPECT_EQ(row.japanese, Utf8ToCp932(expected.japanese)) << row.code;
        EXPECT_EQ(row.english, expected.english) << row.code;
        EXPECT_EQ(MessageText(row.id, Language::Japanese), row.japanese);
        EXPECT_EQ(MessageText(row.id, Language::English), row.english);
        // Codes are lower-case words joined by '-', and no two messages share one.
        EXPECT_FALSE(row.code.empty());
        EXPECT_EQ(row.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos)
            << row.code;
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        EXPECT_EQ(MessageCode(row.id), row.code);
        // English texts are plain ASCII, so they are the same bytes in CP932.
        for (char c : row.english)
            EXPECT_TRUE(c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F)) << row.code;
    }
}

TEST(MessagesTest, DetailsFillThePlaceholdersAsTheyStand) {
    // A detail is never read as a format, whatever it holds.
    EXPECT_EQ(FormatMessage(MessageId::BadLine, Language::Japanese, {"12", "A=%s%d"}),
              Utf8ToCp932("行12の指定が正しくありません。\r\n\"A=%s%d\""));
    EXPECT_EQ(FormatMessage(MessageId::BadLine, Language::English, {"3", "x"}),
              "Line 3 of the definition file is not valid:\r\n\"x\"");
    // Details beyond the placeholders are left out; missing ones are empty.
    EXPECT_EQ(FormatMessage(MessageId::TargetNotOpened, Language::Japanese, {"t.bin"}),
              Utf8ToCp932("検索対象を開けませんでした。"));
    EXPECT_EQ(FormatMessage(MessageId::FormatLineName, Language::English, {"7"}),
              "[FORMAT] line 7: no entry is named ");
}

TEST(MessagesTest, LanguageComesFromTheFirstNonEmptyLocaleVariable) {
    struct Case {
        std::map<std::string, std::string> variables;
        bool japanese;
    };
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
        {{{"LANGUAGE", "ja:en"}, {"LC_ALL", "C"}}, true},
        {{{"LANGUAGE", "en:ja"}, {"LANG", "ja_JP.UTF-8"}}, false},
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, true},
    };
    for (const Case& c : cases) {
        const bool japanese = LocaleVariablesSayJapanese([&c](const char* name) -> const char* {
            auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        std::string label;
        for (const auto& [name, value] : c.variables)
            label += name + "=" + value + " ";
        EXPECT_EQ(japanese, c.japanese) << label;
    }
}

} // namespace
