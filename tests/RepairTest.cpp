// wib2-cli repair on the fixture programs: every entry of a definition made for version 1
// must land on the same function in version 2 (the symbol tables are the truth); the
// written definition differs from the original only in the VALUE of repaired entries;
// bad inputs give a message and an exit status and write nothing.
#include "FixtureDefinitions.h"
#include "ProcessRunner.h"
#include "image/ExecutableImage.h"
#include "signature/ConfidenceCalibration.h"
#include "signature/EntryText.h"
#include "signature/PairIndex.h"
#include "signature/RepairRun.h"
#include "signature/SignatureMaker.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One line of the JSON report, read by field.
struct CJsonLine {
    std::string text;

    std::string Field(const std::string& key) const {
        const std::string head = "\"" + key + "\":";
        const size_t at = text.find(head);
        if (at == std::string::npos)
            return "";
        size_t begin = at + head.size();
        if (text[begin] == '"') {
            const size_t end = text.find('"', begin + 1);
            return text.substr(begin + 1, end - begin - 1);
        }
        const size_t end = text.find_first_of(",}", begin);
        return text.substr(begin, end - begin);
    }
};

std::map<std::string, CJsonLine> ReadJson(const std::string& out) {
    std::map<std::string, CJsonLine> lines;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        CJsonLine line{out.substr(pos, end - pos)};
        lines[line.Field("name")] = line;
        pos = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

const char* const FUNCTIONS[] = {"checksum", "scale",       "mix",    "describe", "fill_bss",
                                 "average",  "count_words", "report", "classify", "weigh"};

class RepairTest : public CScratchFolderTest {
protected:
    // In English, the language of the messages these tests look for (on Windows the
    // system's, English under wine).
    ProcessResult Cli(std::vector<std::string> args) {
        args.insert(args.begin(), WIB2_CLI_PATH);
        return RunProcess(args, m_dir.string(), "", {"LANGUAGE=", "LC_ALL=C"});
    }

    // A definition for the functions of the old build, CR LF, one entry each.
    std::string Definition(const std::string& oldBuild, std::vector<std::string>& names) {
        return FixtureDefinition(oldBuild, {std::begin(FUNCTIONS), std::end(FUNCTIONS)}, names);
    }
};

bool Available(const std::string& fixture) {
    return !IsPeFixture(fixture) || WIB2_HAVE_PE_FIXTURES;
}

TEST_F(RepairTest, EveryEntryLandsOnItsFunctionInTheNewBuild) {
    for (const char* kind : {".elf", ".exe"}) {
        const std::string oldBuild = FixturePath(std::string("sigprog_v1") + kind);
        const std::string newBuild = FixturePath(std::string("sigprog_v2") + kind);
        if (!Available(oldBuild)) {
            GTEST_SKIP() << "no MinGW-w64 cross compiler: PE fixtures not built";
        }
        SCOPED_TRACE(kind);
        std::vector<std::string> names;
        const std::string definition = PathOf("old.wib");
        WriteText(definition, Definition(oldBuild, names));
        ASSERT_GE(names.size(), 6u);
        const std::string repaired = PathOf("new.wib");
        ProcessResult run =
            Cli({"repair", "--json", "-o", repaired, definition, oldBuild, newBuild});
        EXPECT_EQ(run.status, 0) << run.out << run.err;

        const CFixtureImage newFile(newBuild);
        const std::map<std::string, uint64_t> symbols = ReadSymbols(newBuild);
        std::map<std::string, CJsonLine> report = ReadJson(run.out);
        unsigned repairedCount = 0;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const CJsonLine& line = report[name];
            EXPECT_NE(line.Field("status"), "not repaired") << line.text;
            EXPECT_EQ(line.Field("new_offset"), std::to_string(newFile.Offset(symbols.at(name))))
                << line.text;
            EXPECT_EQ(line.Field("new_value"), line.Field("new_offset")) << line.text;
            repairedCount += line.Field("status") == "repaired";
        }
        // The fixture changes scale and mix: at least those were broken.
        EXPECT_GE(repairedCount, 2u) << run.out;
        ProcessResult check = Cli({"--check", repaired, newBuild});
        EXPECT_EQ(check.status, 0) << check.out << check.err;
    }
}

// Only the VALUE text of the repaired entries changes: CR LF, CP932 comments, blank
// lines, a comment after the value, another entry's lines and the template stay.
TEST_F(RepairTest, WritesOnlyTheValuesOfRepairedEntries) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("sigprog_v2.elf");
    CFixtureImage file(oldBuild);
    const std::map<std::string, uint64_t> symbols = ReadSymbols(oldBuild);
    const std::optional<std::string> scale = FixturePattern(file, file.Offset(symbols.at("scale")));
    const std::optional<std::string> checksum =
        FixturePattern(file, file.Offset(symbols.at("checksum")));
    ASSERT_TRUE(scale && checksum);
    const std::string head = "; \x83\x65\x83\x58\x83\x67 \x92\x6c\x82\xf0\x92\x54\x82\xb7\r\n"
                             "\r\n[SETTING]\r\nENDIAN=LITTLE\r\n\r\n"
                             "[Scale]   ; \x8a\xd6\x90\x94\r\nTYPE=PATTERN\r\n  value =  ";
    const std::string middle = "   ; \x83\x70\x83\x5e\x81\x5b\x83\x93\r\n\r\n"
                               "[Sum]\r\nTYPE=PATTERN\r\nVALUE=";
    const std::string tail = "\r\n[After]\r\nTYPE=VALUE\r\nVALUE=Scale+0x10\r\n"
                             "[FORMAT]\r\n[Scale]=(Scale:X) \\; (Sum:X)\r\n.\r\n; end\r\n";
    const std::string original = head + *scale + middle + *checksum + tail;
    const std::string definition = PathOf("old.wib");
    WriteText(definition, original);
    const std::string repaired = PathOf("new.wib");
    ProcessResult run = Cli({"repair", "--json", "-o", repaired, definition, oldBuild, newBuild});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::map<std::string, CJsonLine> report = ReadJson(run.out);
    ASSERT_EQ(report["Scale"].Field("status"), "repaired") << run.out;
    ASSERT_EQ(report["Sum"].Field("status"), "kept") << run.out;
    EXPECT_EQ(report["After"].Field("new_value"),
              std::to_string(std::stoull(report["Scale"].Field("new_offset")) + 0x10));
    EXPECT_EQ(ReadText(repaired),
              head + report["Scale"].Field("pattern") + middle + *checksum + tail);
    EXPECT_EQ(ReadText(definition), original);
}

// A definition of the second syntax keeps its syntax and every key of its entries; a
// pasted pattern that repair changes is written in pairs, and its MASK with it.
TEST_F(RepairTest, SecondSyntaxKeepsItsKeys) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("sigprog_v2.elf");
    CFixtureImage file(oldBuild);
    const std::map<std::string, uint64_t> symbols = ReadSymbols(oldBuild);
    const std::optional<std::string> scale = FixturePattern(file, file.Offset(symbols.at("scale")));
    ASSERT_TRUE(scale);
    std::string pasted, mask;
    for (size_t k = 0; k + 1 < scale->size(); k += 3) {
        const std::string pair = scale->substr(k, 2);
        pasted += "\\x" + (pair == "??" ? std::string("00") : pair);
        mask += pair == "??" ? '?' : 'x';
    }
    const std::string head = "[SETTING]\r\nSYNTAX=2\r\n[Scale]\r\nTYPE=PATTERN\r\nVALUE=";
    const std::string middle = "\r\nMASK=";
    const std::string tail = "\r\nSECTION=.text\r\nFALLBACK=11 22 33 44 55 66\r\n"
                             "EXPECT=Scale\r\n[FORMAT]\r\n(Scale:X)\r\n.\r\n";
    const std::string definition = PathOf("old.wib");
    WriteText(definition, head + pasted + middle + mask + tail);
    const std::string repaired = PathOf("new.wib");
    ProcessResult run = Cli({"repair", "--json", "-o", repaired, definition, oldBuild, newBuild});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::map<std::string, CJsonLine> report = ReadJson(run.out);
    ASSERT_EQ(report["Scale"].Field("status"), "repaired") << run.out;
    const std::string pattern = report["Scale"].Field("pattern");
    EXPECT_EQ(ReadText(repaired),
              head + pattern + middle + std::string((pattern.size() + 1) / 3, 'x') + tail);
    ProcessResult check = Cli({"--check", repaired, newBuild});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out.substr(0, 9), "syntax 2\n") << check.out;
}

// The definition must work on the old build; nothing is written when it does not.
TEST_F(RepairTest, BadInputsWriteNothing) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("sigprog_v2.elf");
    const std::string notFound = PathOf("notfound.wib");
    WriteText(notFound, "[A]\r\nTYPE=PATTERN\r\nVALUE=DE AD BE EF DE AD BE EF 00 11\r\n"
                        "[FORMAT]\r\n(A:X)\r\n.\r\n");
    const std::string badLine = PathOf("badline.wib");
    WriteText(badLine, "[A]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\nNOKEY\r\n");
    const std::string good = PathOf("good.wib");
    WriteText(good, "[A]\r\nTYPE=PATTERN\r\nVALUE=7F 45 4C 46\r\n[FORMAT]\r\n(A:X)\r\n.\r\n");
    const std::string missing = PathOf("missing.bin");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } CASES[] = {
        {{notFound, oldBuild, newBuild}, 1, "does not work on the old build"},
        {{badLine, oldBuild, newBuild}, 2, "does not work on the old build"},
        {{good, missing, newBuild}, 3, "No target file was found at"},
        {{good, oldBuild, missing}, 3, "No target file was found at"},
        {{missing, oldBuild, newBuild}, 3, "No definition file was found at"},
        {{"--min-confidence", "1.5", good, oldBuild, newBuild}, 64, "--min-confidence"},
        {{"--min-confidence", "x", good, oldBuild, newBuild}, 64, "--min-confidence"},
        {{good, oldBuild}, 64, "needs a definition"},
        {{"--bogus", good, oldBuild, newBuild}, 64, "unknown option"},
    };
    const std::string output = PathOf("out.wib");
    for (const auto& c : CASES) {
        std::vector<std::string> args = {"repair", "-o", output};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult run = Cli(args);
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// Repair is never confidently wrong: on a build a major update later (a constant that
// adds an instruction at a function's start, a function rewritten) every entry is at
// its function or not repaired, and on an unrelated program none is repaired. The
// rewritten function (count_words, 0.68 alike) stands between its neighbours found again,
// which confirm it: every entry is repaired there. main is left out: every program has
// one, and MinGW's all begin alike.
TEST_F(RepairTest, NeverAWrongPlaceOnDistantOrUnrelatedBuilds) {
    for (const char* kind : {".elf", ".exe"}) {
        const std::string oldBuild = FixturePath(std::string("sigprog_v1") + kind);
        if (!Available(oldBuild))
            continue;
        for (const char* other : {"sigprog_v3", "otherprog"}) {
            const std::string newBuild = FixturePath(other + std::string(kind));
            const bool unrelated = std::string(other) == "otherprog";
            SCOPED_TRACE(newBuild);
            std::vector<std::string> names;
            const std::string definition = PathOf("old.wib");
            WriteText(definition, Definition(oldBuild, names));
            ProcessResult run = Cli({"repair", "--json", definition, oldBuild, newBuild});
            EXPECT_EQ(run.status, unrelated ? 1 : 0) << run.out << run.err;
            const CFixtureImage newFile(newBuild);
            const std::map<std::string, uint64_t> symbols = ReadSymbols(newBuild);
            std::map<std::string, CJsonLine> report = ReadJson(run.out);
            for (const std::string& name : names) {
                SCOPED_TRACE(name);
                const CJsonLine& line = report[name];
                if (unrelated) {
                    EXPECT_EQ(line.Field("status"), "not repaired") << line.text;
                } else if (line.Field("status") != "not repaired") {
                    EXPECT_EQ(line.Field("new_offset"),
                              std::to_string(newFile.Offset(symbols.at(name))))
                        << line.text;
                }
            }
            // The function that gained an instruction at its start is found at its start,
            // not at its old first instruction, now its second.
            if (!unrelated) {
                EXPECT_EQ(report["classify"].Field("new_offset"),
                          std::to_string(newFile.Offset(symbols.at("classify"))))
                    << report["classify"].text;
            }
        }
    }
}

// A definition repaired against another program gets no place there, even where that
// program holds a lookalike of one of its functions (weigh, other constants) that repair
// takes as the best candidate: too little of either build's code is found in the other.
// ELF only: a small MinGW program is mostly MinGW's runtime, shared by every such program.
TEST_F(RepairTest, AnotherProgramGetsNoPlaceEvenWhereItHasALookalike) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("otherprog_lookalike.elf");
    std::vector<std::string> names;
    const std::string definition = PathOf("old.wib");
    const std::string original = Definition(oldBuild, names);
    WriteText(definition, original);
    const std::string repaired = PathOf("new.wib");
    ProcessResult run = Cli({"repair", "--json", "-o", repaired, definition, oldBuild, newBuild});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    std::map<std::string, CJsonLine> report = ReadJson(run.out);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CJsonLine& line = report[name];
        EXPECT_EQ(line.Field("status"), "not repaired") << line.text;
        EXPECT_EQ(line.Field("new_offset"), "null") << line.text;
        // The reason in the user's language, and its stable code.
        EXPECT_FALSE(line.Field("detail").empty()) << line.text;
        EXPECT_EQ(line.Field("refusal"), "another-program") << line.text;
    }
    const CFixtureImage newFile(newBuild);
    const CJsonLine& weigh = report["weigh"];
    EXPECT_EQ(weigh.Field("candidate"),
              std::to_string(newFile.Offset(ReadSymbols(newBuild).at("tally"))))
        << weigh.text;
    // It scores as a sure place would; the program as a whole says it is not one.
    EXPECT_GE(std::stod(weigh.Field("score")), DEFAULT_MIN_SCORE) << weigh.text;
    EXPECT_LT(std::stod(weigh.Field("confidence")), DEFAULT_MIN_CONFIDENCE) << weigh.text;
    EXPECT_EQ(ReadText(repaired), original);
}

// The confidence of the surest places there are: a threshold that only they pass.
std::string SurestConfidence() {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", CalibratedConfidence(1.0));
    return text;
}

// The help states the default threshold that the calibration gives.
TEST_F(RepairTest, TheHelpGivesTheCalibratedDefault) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", DEFAULT_MIN_CONFIDENCE);
    ProcessResult english = Cli({"repair", "--help"});
    EXPECT_NE(english.out.find(std::string("default ") + text), std::string::npos) << english.out;
}

// An entry whose place cannot be made certain is not repaired: the old lines stay and
// the exit status says so, and the entries found keep their new values though the run
// of the new build fails at the one not repaired.
TEST_F(RepairTest, UncertainEntriesKeepTheirLines) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("sigprog_v2.elf");
    std::vector<std::string> names;
    const std::string definition = PathOf("old.wib");
    const std::string original = Definition(oldBuild, names);
    WriteText(definition, original);
    const std::string repaired = PathOf("new.wib");
    ProcessResult run = Cli({"repair", "--json", "--min-confidence", SurestConfidence(), "-o",
                             repaired, definition, oldBuild, newBuild});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    std::map<std::string, CJsonLine> report = ReadJson(run.out);
    ASSERT_EQ(report["scale"].Field("status"), "not repaired") << run.out;
    EXPECT_EQ(report["scale"].Field("new_offset"), "null");
    EXPECT_NE(report["scale"].Field("candidate"), "null");
    // Why, and what differs: scale's constant changed, so its old pattern's bytes differ
    // at the best candidate.
    EXPECT_EQ(report["scale"].Field("refusal"), "uncertain") << report["scale"].text;
    EXPECT_NE(report["scale"].text.find("\"differing_bytes\":["), std::string::npos);
    EXPECT_EQ(report["scale"].text.find("\"differing_bytes\":[]"), std::string::npos)
        << report["scale"].text;
    EXPECT_EQ(ReadText(repaired), original);
    int found = 0;
    for (const std::string& name : names) {
        const CJsonLine& line = report[name];
        if (line.Field("status") == "not repaired")
            continue;
        ++found;
        EXPECT_NE(line.Field("new_offset"), "null") << line.text;
        EXPECT_EQ(line.Field("new_value"), line.Field("new_offset")) << line.text;
    }
    EXPECT_GT(found, 0) << run.out;
}

// Every entry that needs no entry left unrepaired has its value on the new build, though
// the run there fails at one not repaired; those computed from it have none. The closing
// line that says so speaks the user's language.
TEST_F(RepairTest, ComputedValuesOutliveAnEntryNotRepaired) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("sigprog_v2.elf");
    std::vector<std::string> names;
    std::string text = Definition(oldBuild, names);
    std::string computed;
    for (const std::string& name : names)
        computed += "[" + name + "_next]\r\nTYPE=VALUE\r\nVALUE=" + name + "+1\r\n";
    computed += "[scale_twice]\r\nTYPE=OFFSET\r\nVALUE=scale_next*2\r\n";
    text.insert(text.find("[FORMAT]"), computed);
    const std::string definition = PathOf("old.wib");
    WriteText(definition, text);
    const std::vector<std::string> args = {"repair",   "--min-confidence", SurestConfidence(),
                                           definition, oldBuild,           newBuild};

    std::vector<std::string> jsonArgs = args;
    jsonArgs.insert(jsonArgs.begin() + 1, "--json");
    ProcessResult json = Cli(jsonArgs);
    EXPECT_EQ(json.status, 1) << json.out << json.err;
    std::map<std::string, CJsonLine> report = ReadJson(json.out);
    ASSERT_EQ(report["scale"].Field("status"), "not repaired") << json.out;
    ProcessResult table = Cli(args);
    EXPECT_EQ(table.status, 1) << table.out << table.err;
    std::map<std::string, std::string> newValues; // from the values table
    const size_t values = table.out.find("values (old build, new build");
    ASSERT_NE(values, std::string::npos) << table.out;
    for (size_t pos = table.out.find('\n', values) + 1; pos < table.out.size();) {
        const size_t end = table.out.find('\n', pos);
        const std::string line = table.out.substr(pos, end - pos);
        newValues[line.substr(0, line.find('\t'))] = line.substr(line.rfind('\t') + 1);
        pos = end + 1;
    }

    int found = 0;
    for (const std::string& name : names) {
        const CJsonLine& next = report[name + "_next"];
        EXPECT_NE(next.Field("old_value"), "null") << next.text;
        if (report[name].Field("status") == "not repaired") {
            EXPECT_EQ(next.Field("new_value"), "null") << next.text;
            EXPECT_EQ(newValues[name + "_next"], "-") << table.out;
            continue;
        }
        ++found;
        const uint64_t value = std::stoull(report[name].Field("new_offset")) + 1;
        EXPECT_EQ(next.Field("new_value"), std::to_string(value)) << next.text;
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%08llX", static_cast<unsigned long long>(value));
        EXPECT_EQ(newValues[name + "_next"], hex) << table.out;
    }
    EXPECT_GT(found, 0) << json.out;
    EXPECT_EQ(report["scale_twice"].Field("new_value"), "null");
    EXPECT_EQ(newValues["scale_twice"], "-") << table.out;

#ifdef _WIN32
    GTEST_SKIP() << "the system's interface language decides, which a test cannot set";
#else
    const auto in = [&](const std::string& lang) {
        std::vector<std::string> argv = args;
        argv.insert(argv.begin(), WIB2_CLI_PATH);
        return RunProcess(argv, m_dir.string(), "",
                          {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=" + lang});
    };
    // The first entry that fails is named: scale, not repaired, its old pattern not found.
    // The report's labels are in the same language as its messages.
    const ProcessResult japanese = in("ja_JP.UTF-8");
    EXPECT_NE(japanese.out.find("\n値 (古いビルド、修復した定義での新しいビルド):\n"),
              std::string::npos)
        << japanese.out;
    EXPECT_EQ(japanese.out.find("values (old build"), std::string::npos);
    EXPECT_NE(japanese.err.find("wib2-cli: 修復した定義ファイルは新しいビルドで検索に"
                                "失敗しました。\nパターンが見つかりませんでした。\nscale\n"),
              std::string::npos);
    EXPECT_NE(in("C").err.find("wib2-cli: the repaired definition fails on the new build: The "
                               "pattern was not found.\nEntry: scale\n"),
              std::string::npos);
#endif
}

// The library call the front ends share: the results it gives are the command's, its
// progress reaches every phase (the repair counting entries), and a cancelled run ends
// as cancelled, with nothing repaired.
TEST_F(RepairTest, TheLibraryCallReportsProgressAndStopsWhenCancelled) {
    const std::string oldBuild = FixturePath("sigprog_v1.elf");
    const std::string newBuild = FixturePath("sigprog_v2.elf");
    std::vector<std::string> names;
    const std::string definition = PathOf("old.wib");
    WriteText(definition, Definition(oldBuild, names));
    RepairRunRequest request;
    request.definitionPath = definition;
    request.oldBuildPath = oldBuild;
    request.newBuildPath = newBuild;
    request.workFilePath = PathOf("work");
    std::map<RepairPhase, uint64_t> totals;
    CRepairControl control(
        [&totals](RepairPhase phase, uint64_t, uint64_t total) { totals[phase] = total; });
    request.control = &control;
    CResult<CRepairRun, CRepairRunFailure> run = RunRepair(request);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->AllRepaired());
    EXPECT_EQ(run->results.size(), names.size());
    EXPECT_EQ(StatusOf(run->after), SearchStatus::Ok);
    EXPECT_EQ(totals[RepairPhase::Repairing], names.size());
    EXPECT_GT(totals[RepairPhase::SearchingOld], 0u);
    EXPECT_GT(totals[RepairPhase::SearchingNew], 0u);

    CRepairControl cancelled;
    cancelled.Cancel();
    request.control = &cancelled;
    CResult<CRepairRun, CRepairRunFailure> stopped = RunRepair(request);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.Error().error, RepairRunError::Cancelled);

    request.control = nullptr;
    request.oldBuildPath = PathOf("missing.elf");
    CResult<CRepairRun, CRepairRunFailure> missing = RunRepair(request);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Error().error, RepairRunError::FileNotFound);
    EXPECT_EQ(missing.Error().path, request.oldBuildPath);
}

} // namespace
