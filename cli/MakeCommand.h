#pragma once

#include "cli/Command.h"

// wib2-cli make [OPTIONS] TARGET ADDRESS: prints definition entries with the shortest
// pattern that finds ADDRESS in TARGET and nowhere else.
const CCommand& MakeCommand();
