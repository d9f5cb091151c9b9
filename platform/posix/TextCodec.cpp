#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iconv.h>

namespace {

// One descriptor per direction and thread: iconv descriptors carry state and
// must not be shared between threads.
class CConverter {
public:
    CConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CConverter() {
        if (IsValid())
            iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input. At every byte that iconv refuses (invalid,
    // unassigned or cut short at the end), badLength tells how many bytes to
    // skip and the replacement is written in their place.
    template <typename BadLength>
    std::string Convert(std::string_view in, std::string_view replacement, BadLength badLength) {
        std::string out;
        out.resize(in.size() * 3 + 16);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        size_t used = 0;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            size_t outLeft = out.size() - used;
            size_t result = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            int error = errno;
            used = out.size() - outLeft;
            if (result != static_cast<size_t>(-1) || inLeft == 0)
                break;
            if (error == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ, EINVAL or anything unexpected: replace and move on by at
            // least one byte, so garbage can never stall the loop.
            size_t skip = badLength(std::string_view(inPtr, inLeft));
            if (skip == 0 || skip > inLeft)
                skip = 1;
            inPtr += skip;
            inLeft -= skip;
            if (out.size() - used < replacement.size())
                out.resize(out.size() * 2 + replacement.size());
            std::copy(replacement.begin(), replacement.end(), out.begin() + used);
            used += replacement.size();
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the well-formed UTF-8 sequence at the start of text, 0 if it is not one.
size_t Utf8SequenceLength(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return 0;
    unsigned char lead = byte(0);
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

const char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    thread_local CConverter converter("UTF-8", "CP932");
    if (!converter.IsValid()) {
        // No converter installed: keep ASCII, mark everything else as unreadable.
        std::string out;
        for (char c : cp932)
            out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : REPLACEMENT_CHARACTER;
        return out;
    }
    return converter.Convert(cp932, REPLACEMENT_CHARACTER, [](std::string_view) { return 1; });
}

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local CConverter converter("CP932", "UTF-8");
    if (!converter.IsValid()) {
        std::string out;
        for (size_t i = 0; i < utf8.size();) {
            size_t length = Utf8SequenceLength(utf8.substr(i));
            out += length == 1 ? utf8[i] : '?';
            i += length == 0 ? 1 : length;
        }
        return out;
    }
    // A well-formed character CP932 lacks is skipped whole; a malformed byte alone.
    return converter.Convert(utf8, "?", Utf8SequenceLength);
}
