#pragma once

#include "cli/Command.h"

// wib2-cli [OPTIONS] DEFINITION TARGET...: the search, the default command.
const CCommand& SearchCommand();
