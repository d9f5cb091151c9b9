#pragma once

#include "messages/Language.h"
#include "signature/LoadedBuild.h"

#include <string>

// Why a build could not be loaded, from the catalog in a language (CP932): the file
// named nothing, could not be opened, or its headers do not parse. The path is taken as
// it stands.
std::string BuildLoadMessage(const CBuildLoadFailure& failure, Language language);
