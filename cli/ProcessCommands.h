#pragma once

#include "cli/Command.h"

// wib2-cli modules --pid PID: lists the modules loaded in a running process.
const CCommand& ModulesCommand();

// wib2-cli dump --pid PID [--module NAME] -o FILE: writes a module of a running process
// as a memory dump, its headers' image base set to the load address.
const CCommand& DumpCommand();
