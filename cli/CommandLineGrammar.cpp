#include "cli/CommandLineGrammar.h"

#include <optional>
#include <string_view>

namespace {

// The test for 0 keeps specs that have only a long name from matching.
const COptionSpec* FindShort(std::span<const COptionSpec> specs, char name) {
    for (const COptionSpec& spec : specs)
        if (spec.shortName != 0 && spec.shortName == name)
            return &spec;
    return nullptr;
}

const COptionSpec* FindLong(std::span<const COptionSpec> specs, std::string_view name) {
    for (const COptionSpec& spec : specs)
        if (spec.longName != nullptr && name == spec.longName)
            return &spec;
    return nullptr;
}

CUsageError NeedsValue(const std::string& spelled, const COptionSpec& spec) {
    return {MessageId::OptionNeedsValue, {spelled, spec.valueName}};
}

} // namespace

CResult<CParsedArguments, CUsageError> ParseArguments(std::span<const std::string> arguments,
                                                      std::span<const COptionSpec> specs) {
    CParsedArguments parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The value of the option just read: attached, or the next argument.
        auto takeValue =
            [&](const COptionSpec& spec, const std::string& spelled,
                std::optional<std::string_view> attached) -> CResult<void, CUsageError> {
            std::string value;
            if (attached)
                value = *attached;
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return Failure(NeedsValue(spelled, spec));
            if (value.empty() && !spec.valueMayBeEmpty)
                return Failure(NeedsValue(spelled, spec));
            parsed.options.push_back({&spec, std::move(value)});
            return {};
        };
        if (arg.substr(0, 2) == "--") {
            const size_t equals = arg.find('=');
            const std::string_view name = arg.substr(2, equals - 2);
            const COptionSpec* spec = FindLong(specs, name);
            const std::string spelled = "--" + std::string(name);
            if (spec == nullptr)
                return Failure(CUsageError{MessageId::UnknownOption, {std::string(arg)}});
            if (spec->valueName == nullptr) {
                if (equals != std::string_view::npos)
                    return Failure(CUsageError{MessageId::OptionTakesNoValue, {spelled}});
                parsed.options.push_back({spec, {}});
                continue;
            }
            std::optional<std::string_view> attached;
            if (equals != std::string_view::npos)
                attached = arg.substr(equals + 1);
            if (auto taken = takeValue(*spec, spelled, attached); !taken)
                return Failure(taken.Error());
            continue;
        }
        for (size_t k = 1; k < arg.size(); ++k) {
            const COptionSpec* spec = FindShort(specs, arg[k]);
            if (spec == nullptr)
                return Failure(k == 1 ? CUsageError{MessageId::UnknownOption, {std::string(arg)}}
                                      : CUsageError{MessageId::UnknownOptionIn,
                                                    {std::string(1, arg[k]), std::string(arg)}});
            const std::string spelled = std::string("-") + arg[k];
            if (spec->valueName == nullptr) {
                parsed.options.push_back({spec, {}});
                continue;
            }
            std::optional<std::string_view> attached;
            if (k + 1 < arg.size())
                attached = arg.substr(k + 1);
            if (auto taken = takeValue(*spec, spelled, attached); !taken)
                return Failure(taken.Error());
            break;
        }
    }
    return parsed;
}
