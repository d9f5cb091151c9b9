#pragma once

#include <string>

// The errno value closest to a Win32 error code, so that callers see the same codes
// on both systems (EIO for anything without a counterpart).
int ErrnoFromSystemError(unsigned long error);

// The system's own description of a Win32 error code, as UTF-8 on one line.
std::string DescribeSystemError(unsigned long error);
