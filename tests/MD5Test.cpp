/*
 * Hashes known messages and checks the hex text against fixed digests, with the data fed in one
 * call, in pieces and in amounts past 512 MiB. Small helpers turn a std::string into a digest
 * text, and a capture object takes what MD5 says on standard error when calls come in the wrong
 * order. An object built from a pointer and a length is already finished; one built without
 * arguments needs its updates and then finalize() before it gives a digest.
 */
#include "digest/MD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The text is copied into the std::string before the temporary that hex_digest() returns is
// destroyed, so no caller holds a pointer into it.
std::string HexOf(const MD5& md5) {
    return md5.hex_digest().get();
}

std::string DigestOf(const std::string& s) {
    return HexOf(MD5(Bytes(s), s.size()));
}

// The first n bytes of the repeated lower-case alphabet.
std::string Alphabet(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Collects what standard error receives from the object's making to the first Text().
class CerrCapture {
public:
    CerrCapture() { testing::internal::CaptureStderr(); }
    // Ends the capture even when a test never asked for the text; otherwise standard error would
    // stay redirected and the next capture could not start.
    ~CerrCapture() { Text(); }
    std::string Text() {
        // gtest hands over a capture once, so the first call keeps the text and later calls, the
        // destructor's among them, return that copy.
        if (!m_taken) {
            m_text = testing::internal::GetCapturedStderr();
            m_taken = true;
        }
        return m_text;
    }

private:
    std::string m_text;
    bool m_taken = false;
};

struct DigestCase {
    std::string message;
    const char* digest;
};

// MD5 adds one marker byte and an 8-byte length: 55 + 1 + 8 = 64 fills one block exactly, while 56
// bytes already need a second block.
TEST(MD5Test, KnownMessages) {
    const DigestCase cases[] = {
        // RFC 1321 test suite
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the padding boundary: 1 pad byte, 64, 57, 56, 55.
        {Alphabet(55), "0d7ae056b2f015cd7dc67494efd658f1"},
        {Alphabet(56), "31fcfb5165169eb55898e7e4cf34d19a"},
        {Alphabet(63), "1b30c0670c15e7da3c2ba7bce77ebe99"},
        {Alphabet(64), "a2eaf6295c32adc403865fd96a2f182b"},
        {Alphabet(65), "eba2cce0ca8df47e62414a736b3105a2"},
    };
    for (const DigestCase& c : cases)
        EXPECT_EQ(DigestOf(c.message), c.digest) << "length " << c.message.size();
}

TEST(MD5Test, EmptyRangeWithoutBuffer) {
    EXPECT_EQ(HexOf(MD5(nullptr, 0)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5Test, SplitUpdatesMatchOneShot) {
    std::vector<unsigned char> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 131 + 7);
    const char* expected = "0b8ae90ded6089334e353eb2669ab5e6";
    ASSERT_EQ(HexOf(MD5(data.data(), data.size())), expected);

    const size_t pieces[] = {1, 3, 55, 63, 64, 65, 127, 129, 999};
    for (size_t piece : pieces) {
        MD5 md5;
        for (size_t at = 0; at < data.size(); at += piece)
            md5.update(data.data() + at, std::min(piece, data.size() - at));
        md5.finalize();
        EXPECT_EQ(HexOf(md5), expected) << "pieces of " << piece;
    }

    // Uneven pieces, with empty updates in between.
    MD5 md5;
    size_t at = 0;
    // The sizes run 0, 5, 40, 91, 60 and so on, so the first update is empty and the buffer starts
    // at varying fill levels; std::min cuts the last piece to what is left.
    for (size_t piece = 0; at < data.size(); piece = (piece * 7 + 5) % 97) {
        const size_t n = std::min(piece, data.size() - at);
        md5.update(data.data() + at, n);
        at += n;
    }
    md5.finalize();
    EXPECT_EQ(HexOf(md5), expected);
}

TEST(MD5Test, FinishedDigestRefusesUpdateAndFinalize) {
    const std::string abc = "abc";
    MD5 md5(Bytes(abc), abc.size());
    {
        // The braces matter: this capture must end before the next one begins, since gtest allows
        // one at a time.
        CerrCapture cerr;
        md5.update(Bytes(abc), abc.size());
        EXPECT_EQ(cerr.Text(), "MD5::update:  Can't update a finalized digest!\n");
    }
    {
        CerrCapture cerr;
        md5.finalize();
        EXPECT_EQ(cerr.Text(), "MD5::finalize:  Already finalized this digest!\n");
    }
    CerrCapture cerr;
    EXPECT_EQ(HexOf(md5), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(cerr.Text(), "");
}

TEST(MD5Test, UnfinishedDigestGivesEmptyText) {
    const std::string abc = "abc";
    MD5 md5;
    md5.update(Bytes(abc), abc.size());
    {
        CerrCapture cerr;
        EXPECT_EQ(HexOf(md5), "");
        EXPECT_EQ(cerr.Text(),
                  "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n");
    }
    // Asking early changed nothing.
    md5.finalize();
    EXPECT_EQ(HexOf(md5), "900150983cd24fb0d6963f7d28e17f72");
}

// 629056200 bytes of 0, 1, ..., 250, 0, 1, ...: the low word of the bit count wraps
// after 512 MiB, so the carry into the high word must be right.
TEST(MD5Test, BitCountCarriesPast512MiB) {
    // A piece is 1048427 bytes, a whole number of 251-byte periods, so the pattern runs on across
    // the seams. The 600 pieces make 5032449600 bits: 1 in the high word and 737482304 in the low
    // one.
    std::vector<unsigned char> piece(251 * 4177);
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = static_cast<unsigned char>(i % 251);
    MD5 md5;
    for (int i = 0; i < 600; ++i)
        md5.update(piece.data(), piece.size());
    md5.finalize();
    EXPECT_EQ(HexOf(md5), "54df959ea0a25082b8372a8fa5440ca0");
}

// One update of 513 MiB: its bit count (n * 8) no longer fits in the low word.
TEST(MD5Test, SingleUpdateBeyond512MiB) {
    // 537919488 bytes are 4303355904 bits, which is 8388608 more than 32 bits can count.
    const size_t length = size_t{513} << 20;
    // calloc'd zeros are read from untouched pages, so this costs little memory.
    std::unique_ptr<unsigned char, decltype(&std::free)> zeros(
        static_cast<unsigned char*>(std::calloc(length, 1)), &std::free);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(HexOf(MD5(zeros.get(), length)), "f3a8799d64129a6fd8a5aa56f199ac54");
}

} // namespace
