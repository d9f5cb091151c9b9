// The edge of wib2-cli's commands: whatever escapes a command becomes a message and an
// exit status, and the option grammar's corners that the program's runs do not show.
#include "cli/Command.h"
#include "cli/CommandLineGrammar.h"
#include "cli/ExitStatus.h"
#include "messages/MessageCatalog.h"
#include "platform/File.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// One way for a command to fail and what the user should get for it. The lambdas capture nothing,
// so they convert to the plain pointer in raise; err is an owned string because the catalog builds
// it at run time.
struct CEscape {
    const char* label;
    void (*raise)();
    int status;
    std::string err;
};

// A message of the catalog as the terminal shows it, in the user's language.
std::string Shown(MessageId id, std::initializer_list<std::string_view> details = {}) {
    // The catalog text is converted from CP932 to UTF-8 before the comparison, so the expected
    // text holds the same bytes as the captured stream.
    return "wib2-cli: " + Cp932ToUtf8(FormatMessage(id, UserLanguage(), details)) + "\n";
}

TEST(CommandFramework, WhateverEscapesACommandBecomesAMessageAndAStatus) {
    const CEscape cases[] = {
        {"file", [] { throw CFileException("t.bin", "read", EIO); }, EXIT_FAILED,
         Shown(MessageId::FileReadFailed,
               {"t.bin", std::error_code(EIO, std::generic_category()).message()})},
        {"a file that changed size while it was read",
         [] { throw CFileException::ChangedSize("t.bin"); }, EXIT_FAILED,
         UserLanguage() == Language::Japanese
             ? "wib2-cli: \"t.bin\" のサイズが読み込み中に変わりました。\n"
             : "wib2-cli: the file \"t.bin\" changed size while it was read\n"},
        {"memory", [] { throw std::bad_alloc(); }, EXIT_FAILED, Shown(MessageId::OutOfMemory)},
        {"logic", [] { throw std::out_of_range("vector::at"); }, EXIT_SOFTWARE,
         Shown(MessageId::UnexpectedFailure, {"vector::at"})},
        {"not an exception class", [] { throw 42; }, EXIT_SOFTWARE,
         Shown(MessageId::UnexpectedFailureUnnamed)},
    };
    // A captureless lambda can reach this variable only because it is static; the command table is
    // built once and the loop below swaps in the exception for the next run.
    static void (*raise)() = nullptr;
    static const COptionSpec OPTIONS[] = {{0, 'o', "output", "a file name"}};
    const CCommand commands[] = {
        {"", OPTIONS, [](Language) { return std::string("Usage: test\n"); },
         [](const CParsedArguments&, const CTerminal&) -> CCommandResult {
             // The call throws in all five cases, so EXIT_OK merely completes the function; seeing
             // it as the status would mean the exception got lost.
             raise();
             return EXIT_OK;
         }},
    };
    // These arguments satisfy OPTIONS: "out" is the value of -o and d.wib is positional. The run
    // therefore gets past parsing and reaches the command that throws.
    const std::vector<std::string> arguments = {"-o", "out", "d.wib"};
    for (const CEscape& c : cases) {
        SCOPED_TRACE(c.label);
        raise = c.raise;
        // GoogleTest allows one capture per stream at a time, so both are fetched below before the
        // next case starts its own.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = RunCommandLine(commands, arguments);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(err, c.err);
    }
}

TEST(CommandFramework, GrammarCorners) {
    // Id 1 has both a letter and a long name, id 2 only a letter, id 3 only a long name. A null
    // description marks an option without a value, as the refusal of --json=yes below shows.
    const COptionSpec specs[] = {
        {1, 'o', "output", "a file name"},
        {2, '0', nullptr, nullptr},
        {3, 0, "json", nullptr},
    };
    struct Case {
        std::vector<std::string> arguments;
        std::string options; // id=value, in order
        std::vector<std::string> positional;
    };
    // A long option splits at its first "=", so --output=a=b gives a=b. A letter takes the rest of
    // its argument as it stands: -00o=x is 0, 0, then o with the value =x.
    const Case cases[] = {
        {{"-", "", "x"}, "", {"-", "", "x"}},           // standard input, an empty path
        {{"-o", "-0", "--json"}, "1=-0 3=", {}},        // a value is the next argument
        {{"-o", "--", "a"}, "1=--", {"a"}},             // even "--"
        {{"--", "--json", "-0"}, "", {"--json", "-0"}}, // after "--" all are arguments
        {{"-00o=x"}, "2= 2= 1==x", {}},                 // grouped, with an attached value
        {{"--output=a=b", "--output", "c"}, "1=a=b 1=c", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        CResult<CParsedArguments, CUsageError> parsed = ParseArguments(c.arguments, specs);
        // The loop below reads through parsed, so a refused row has to end the test here.
        ASSERT_TRUE(parsed) << static_cast<int>(parsed.Error().id);
        std::string options;
        for (const CGivenOption& given : parsed->options)
            options +=
                (options.empty() ? "" : " ") + std::to_string(given.spec->id) + "=" + given.value;
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(parsed->positional, c.positional);
    }
    const struct {
        std::vector<std::string> arguments;
        const char* reason; // in English
    } refused[] = {
        {{"-x"}, "unknown option -x"},
        {{"-0x"}, "unknown option -x in -0x"},
        {{"--out=a"}, "unknown option --out=a"},
        {{"--json=yes"}, "option --json takes no value"},
        {{"-o"}, "option -o needs a file name"},
        {{"-o", ""}, "option -o needs a file name"},
        {{"--output="}, "option --output needs a file name"},
    };
    for (const auto& c : refused) {
        CResult<CParsedArguments, CUsageError> parsed = ParseArguments(c.arguments, specs);
        ASSERT_FALSE(parsed) << c.reason;
        // The terminal is given English explicitly, so the literal reasons hold whatever the
        // user's language is.
        EXPECT_EQ(CTerminal(false, false, Language::English).Phrase(parsed.Error()), c.reason);
    }
}

} // namespace
