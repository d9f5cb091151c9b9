#pragma once

#include "cli/Command.h"

// wib2-cli repair [OPTIONS] DEFINITION OLD_BUILD NEW_BUILD: finds again, in the new
// build, the places the definition's patterns find in the old one, and makes new
// patterns for those that moved or changed.
const CCommand& RepairCommand();
