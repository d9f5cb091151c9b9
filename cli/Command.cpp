#include "cli/Command.h"

#include "cli/ExitStatus.h"
#include "messages/FileErrorText.h"
#include "platform/File.h"
#include "platform/PrintableText.h"
#include "platform/StandardStreams.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <vector>

namespace {

const COptionSpec COMMON_OPTIONS[] = {
    {OPTION_HELP, 'h', "help", nullptr},
    {OPTION_UTF8, 0, "utf8", nullptr},
    {OPTION_QUIET, 'q', "quiet", nullptr},
    {OPTION_VERSION, 0, "version", nullptr},
};

// --utf8 among the options, for a message about arguments that did not parse.
bool AsksForUtf8(std::span<const std::string> arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--utf8")
            return true;
    }
    return false;
}

} // namespace

std::string VersionText() {
    return "wib2 Version 2.0b (" WIB2_VERSION_TEXT ")\n";
}

bool HasOption(const CParsedArguments& arguments, int id) {
    return std::any_of(arguments.options.begin(), arguments.options.end(),
                       [id](const CGivenOption& given) { return given.spec->id == id; });
}

int RunCommandLine(std::span<const CCommand> commands, std::span<const std::string> arguments) {
    const CCommand* command = nullptr;
    for (const CCommand& candidate : commands) {
        if (candidate.name.empty() && command == nullptr)
            command = &candidate;
        else if (!candidate.name.empty() && !arguments.empty() && arguments[0] == candidate.name)
            command = &candidate;
    }
    if (command == nullptr)
        return EXIT_SOFTWARE;
    if (!command->name.empty())
        arguments = arguments.subspan(1);

    return RunGuarded(CTerminal(AsksForUtf8(arguments)), [&]() -> int {
        std::vector<COptionSpec> specs(std::begin(COMMON_OPTIONS), std::end(COMMON_OPTIONS));
        specs.insert(specs.end(), command->options.begin(), command->options.end());
        CResult<CParsedArguments, CUsageError> parsed = ParseArguments(arguments, specs);
        const CTerminal terminal(parsed && HasOption(*parsed, OPTION_UTF8),
                                 parsed && !HasOption(*parsed, OPTION_QUIET) &&
                                     StandardErrorIsTerminal());
        CUsageError error;
        if (!parsed) {
            error = parsed.Error();
        } else if (HasOption(*parsed, OPTION_HELP)) {
            return terminal.OutputText(command->usage(terminal.MessageLanguage())) ? EXIT_OK
                                                                                   : EXIT_FAILED;
        } else if (HasOption(*parsed, OPTION_VERSION)) {
            return terminal.OutputText(VersionText()) ? EXIT_OK : EXIT_FAILED;
        } else {
            CCommandResult result = command->run(*parsed, terminal);
            if (result)
                return *result;
            error = std::move(result.Error());
        }
        const std::string invocation =
            command->name.empty() ? "wib2-cli" : "wib2-cli " + std::string(command->name);
        terminal.Error(terminal.Phrase(error));
        terminal.ErrorText(terminal.Phrase(MessageId::UsageHint, {invocation}) + "\n");
        return EXIT_USAGE;
    });
}

int RunGuarded(const CTerminal& terminal, const std::function<int()>& work) noexcept {
    // Writing the message may itself fail for want of memory: the status stands.
    auto report = [&](MessageId id, std::initializer_list<std::string_view> details, int status) {
        try {
            terminal.Error(id, details);
        } catch (...) {
        }
        return status;
    };
    try {
        return work();
    } catch (const CFileException& e) {
        CFileErrorPhrase phrase;
        try {
            phrase = DescribeFileError(e);
        } catch (...) {
            return EXIT_FAILED;
        }
        return report(phrase.id, {phrase.path, phrase.reason}, EXIT_FAILED);
    } catch (const std::bad_alloc&) {
        return report(MessageId::OutOfMemory, {}, EXIT_FAILED);
    } catch (const std::exception& e) {
        return report(MessageId::UnexpectedFailure, {e.what()}, EXIT_SOFTWARE);
    } catch (...) {
        return report(MessageId::UnexpectedFailureUnnamed, {}, EXIT_SOFTWARE);
    }
}
