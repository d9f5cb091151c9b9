#pragma once

#include "emit/ValueEmitter.h"
#include "messages/Language.h"

#include <string>

// The message for values that cannot be written in a format, in a language, CP932.
std::string EmitFailureText(const CEmitFailure& failure, Language language);
