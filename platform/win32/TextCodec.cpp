#include "platform/TextCodec.h"

#include "platform/Utf8Sequence.h"
#include "platform/win32/Unicode.h"

#include <climits>
#include <windows.h>

namespace {

constexpr UINT CP932 = 932;
const char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD"; // U+FFFD

bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The length of the CP932 character at the start of text by its form alone: 1 for
// ASCII and half-width katakana, 2 for a lead and a trail byte, 0 for a byte that
// starts no character.
size_t Cp932FormLength(std::string_view text) {
    const unsigned char b = static_cast<unsigned char>(text[0]);
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF))
        return 1;
    if (IsLeadByte(b) && text.size() >= 2 && IsTrailByte(static_cast<unsigned char>(text[1])))
        return 2;
    return 0;
}

// Converts well-formed CP932 text; false when the system knows a character in it.
bool DecodeStrict(std::string_view cp932, std::string& out) {
    if (cp932.size() > INT_MAX)
        return false;
    const int length = static_cast<int>(cp932.size());
    const int needed =
        MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, cp932.data(), length, nullptr, 0);
    if (needed <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, cp932.data(), length, wide.data(), needed);
    out += Utf8FromWide(wide);
    return true;
}

// Converts valid UTF-8; false when CP932 lacks a character in it.
bool EncodeStrict(std::string_view utf8, std::string& out) {
    const std::wstring wide = WideFromUtf8(utf8);
    if (wide.size() > INT_MAX)
        return false;
    const int length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(CP932, WC_NO_BEST_FIT_CHARS, wide.data(), length,
                                           nullptr, 0, nullptr, &usedDefault);
    if (needed <= 0 || usedDefault)
        return false;
    std::string bytes(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP932, WC_NO_BEST_FIT_CHARS, wide.data(), length, bytes.data(), needed,
                        nullptr, nullptr);
    out += bytes;
    return true;
}

} // namespace

// Runs of well-formed text go to the system in one call; only a run that it refuses is
// taken apart character by character.
std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    size_t i = 0;
    while (i < cp932.size()) {
        size_t end = i;
        while (end < cp932.size()) {
            const size_t length = Cp932FormLength(cp932.substr(end));
            if (length == 0)
                break;
            end += length;
        }
        const std::string_view run = cp932.substr(i, end - i);
        if (!run.empty() && !DecodeStrict(run, out)) {
            for (size_t k = 0; k < run.size();) {
                const size_t length = Cp932FormLength(run.substr(k));
                if (DecodeStrict(run.substr(k, length), out)) {
                    k += length;
                } else {
                    out += REPLACEMENT_CHARACTER; // unassigned: resync at the next byte
                    ++k;
                }
            }
        }
        if (end < cp932.size())
            out += REPLACEMENT_CHARACTER;
        i = end + 1;
    }
    return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        size_t end = i;
        while (end < utf8.size()) {
            const size_t length = Utf8SequenceLength(utf8.substr(end));
            if (length == 0)
                break;
            end += length;
        }
        const std::string_view run = utf8.substr(i, end - i);
        if (!run.empty() && !EncodeStrict(run, out)) {
            // A well-formed character CP932 lacks is skipped whole.
            for (size_t k = 0; k < run.size();) {
                const size_t length = Utf8SequenceLength(run.substr(k));
                if (!EncodeStrict(run.substr(k, length), out))
                    out += '?';
                k += length;
            }
        }
        if (end < utf8.size())
            out += '?'; // a malformed byte alone
        i = end + 1;
    }
    return out;
}
