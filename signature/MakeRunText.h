#pragma once

#include "messages/Language.h"
#include "signature/MakeRun.h"

#include <string>

// make's failures and warnings from the catalog in a language (CP932). The path of the
// file they concern is for the front end to put before them.
std::string MakeAddressMessage(const CMakeAddressFailure& failure, Language language);
// A NoPattern or NoEntries failure (a build that did not load, an address that maps
// nowhere and a machine that is not x86 have messages of their own, which name the file).
std::string MakeRunFailureMessage(const CMakeRunFailure& failure, Language language);
std::string MakeFailureMessage(const CMakeFailure& failure, Language language);
std::string EntryFailureMessage(const CEntryFailure& failure, Language language);
// The warning itself; MakeWarningLine adds "warning: " before it.
std::string MakeWarningMessage(const CMakeWarning& warning, Language language);
std::string MakeWarningLine(const CMakeWarning& warning, Language language);
// Why an address list cannot be read.
std::string AddressListMessage(const CAddressListFailure& failure, Language language);
