#pragma once

#include "messages/Language.h"
#include "messages/MessageId.h"
#include "signature/LoadedBuild.h"

#include <string>

// The catalog's message for it: a target not found, not opened, or a file and a reason.
MessageId BuildLoadMessageId(const CBuildLoadFailure& failure);

// Why a build could not be loaded, from the catalog in a language (CP932): the file
// named nothing, could not be opened, or its headers do not parse. The path is taken as
// it stands.
std::string BuildLoadMessage(const CBuildLoadFailure& failure, Language language);
