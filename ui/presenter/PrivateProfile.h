#pragma once

#include <string>

// INI files in the Windows private-profile form, under the names of the Windows calls
// whose behaviour they reproduce. Sections and keys are matched
// without regard to ASCII case. A missing file, section or key gives the default;
// values come back cut to 259 bytes. A file larger than MAX_SETTINGS_FILE
// (platform/InputLimits.h) reads as if it were missing and is never replaced.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& path);

// Creates the file, section or key as needed and keeps the rest of the file as it
// was. Returns false when the file could not be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
