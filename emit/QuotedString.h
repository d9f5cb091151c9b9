#pragma once

#include <string>
#include <string_view>

// Appends text as a double-quoted string of JSON, which TOML's basic strings and YAML's
// double-quoted scalars read the same: quote, backslash and control characters escaped
// (and DEL, which TOML does not take as it stands, when escapeDelete is set); a byte
// that starts no well-formed UTF-8 sequence becomes U+FFFD, so that the text is valid
// UTF-8 whatever it held.
void AppendQuotedString(std::string& out, std::string_view utf8, bool escapeDelete = false);
