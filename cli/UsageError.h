#pragma once

#include "messages/MessageId.h"

#include <string>
#include <vector>

// What is wrong with a command's arguments: the message that says it and its details
// (UTF-8, as they were typed), which the front end renders in the user's language.
struct CUsageError {
    MessageId id{};
    std::vector<std::string> details{};
};
