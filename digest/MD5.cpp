#include "digest/MD5.h"

#include <cstdio>
#include <cstring>

namespace {

// The first byte is the single 1 bit that ends the message; the other 63 are zero. 64 bytes is
// also the longest padding finalize asks for.
const unsigned char PADDING[64] = {0x80};

// s must lie in 1 to 31: a shift by 32 would be undefined.
inline uint32_t RotateLeft(uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

// Message words are little-endian whatever the host's order.
inline uint32_t LoadWord(const unsigned char* p) {
    // Copying avoids an unaligned or wrongly typed read, since p may point anywhere in the
    // caller's data.
    uint32_t w;
    std::memcpy(&w, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap32(w);
#endif
    return w;
}

// Shifts give the low byte first on any host, so no byte swap is needed here.
inline void StoreWord(unsigned char* p, uint32_t w) {
    p[0] = static_cast<unsigned char>(w);
    p[1] = static_cast<unsigned char>(w >> 8);
    p[2] = static_cast<unsigned char>(w >> 16);
    p[3] = static_cast<unsigned char>(w >> 24);
}

// The step functions are shaped to keep the dependency on the newest word (b) short:
// whatever depends only on c, d, the message word and the constant can be added first.
// In G the two terms never share a bit, so "+" may stand for "|" and split the sum.
#define MD5_F(a, b, c, d, k, s, t)                                                                 \
    a += LoadWord(p + 4 * (k)) + (t) + ((((c) ^ (d)) & (b)) ^ (d));                                \
    a = RotateLeft(a, s) + (b)
#define MD5_G(a, b, c, d, k, s, t)                                                                 \
    a += LoadWord(p + 4 * (k)) + (t) + ((c) & ~(d));                                               \
    a += (b) & (d);                                                                                \
    a = RotateLeft(a, s) + (b)
#define MD5_H(a, b, c, d, k, s, t)                                                                 \
    a += LoadWord(p + 4 * (k)) + (t) + ((b) ^ ((c) ^ (d)));                                        \
    a = RotateLeft(a, s) + (b)
#define MD5_I(a, b, c, d, k, s, t)                                                                 \
    a += LoadWord(p + 4 * (k)) + (t) + ((c) ^ ((b) | ~(d)));                                       \
    a = RotateLeft(a, s) + (b)

// Runs the compression function over consecutive 64-byte blocks, keeping the chaining
// values in registers between blocks.
void TransformBlocks(uint32_t state[4], const unsigned char* p, size_t blocks) {
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    for (; blocks != 0; --blocks, p += 64) {
        // Kept because each block's result is added to the state it started from.
        const uint32_t aa = a;
        const uint32_t bb = b;
        const uint32_t cc = c;
        const uint32_t dd = d;

        // Each step updates one word and the roles then rotate, so after four steps every word has
        // changed once. This round takes the message words in order.
        MD5_F(a, b, c, d, 0, 7, 0xd76aa478);
        MD5_F(d, a, b, c, 1, 12, 0xe8c7b756);
        MD5_F(c, d, a, b, 2, 17, 0x242070db);
        MD5_F(b, c, d, a, 3, 22, 0xc1bdceee);
        MD5_F(a, b, c, d, 4, 7, 0xf57c0faf);
        MD5_F(d, a, b, c, 5, 12, 0x4787c62a);
        MD5_F(c, d, a, b, 6, 17, 0xa8304613);
        MD5_F(b, c, d, a, 7, 22, 0xfd469501);
        MD5_F(a, b, c, d, 8, 7, 0x698098d8);
        MD5_F(d, a, b, c, 9, 12, 0x8b44f7af);
        MD5_F(c, d, a, b, 10, 17, 0xffff5bb1);
        MD5_F(b, c, d, a, 11, 22, 0x895cd7be);
        MD5_F(a, b, c, d, 12, 7, 0x6b901122);
        MD5_F(d, a, b, c, 13, 12, 0xfd987193);
        MD5_F(c, d, a, b, 14, 17, 0xa679438e);
        MD5_F(b, c, d, a, 15, 22, 0x49b40821);

        // Message index goes up by 5 modulo 16, from 1: 1, 6, 11, 0 and so on.
        MD5_G(a, b, c, d, 1, 5, 0xf61e2562);
        MD5_G(d, a, b, c, 6, 9, 0xc040b340);
        MD5_G(c, d, a, b, 11, 14, 0x265e5a51);
        MD5_G(b, c, d, a, 0, 20, 0xe9b6c7aa);
        MD5_G(a, b, c, d, 5, 5, 0xd62f105d);
        MD5_G(d, a, b, c, 10, 9, 0x02441453);
        MD5_G(c, d, a, b, 15, 14, 0xd8a1e681);
        MD5_G(b, c, d, a, 4, 20, 0xe7d3fbc8);
        MD5_G(a, b, c, d, 9, 5, 0x21e1cde6);
        MD5_G(d, a, b, c, 14, 9, 0xc33707d6);
        MD5_G(c, d, a, b, 3, 14, 0xf4d50d87);
        MD5_G(b, c, d, a, 8, 20, 0x455a14ed);
        MD5_G(a, b, c, d, 13, 5, 0xa9e3e905);
        MD5_G(d, a, b, c, 2, 9, 0xfcefa3f8);
        MD5_G(c, d, a, b, 7, 14, 0x676f02d9);
        MD5_G(b, c, d, a, 12, 20, 0x8d2a4c8a);

        // Message index goes up by 3 modulo 16, from 5: 5, 8, 11, 14, 1 and so on.
        MD5_H(a, b, c, d, 5, 4, 0xfffa3942);
        MD5_H(d, a, b, c, 8, 11, 0x8771f681);
        MD5_H(c, d, a, b, 11, 16, 0x6d9d6122);
        MD5_H(b, c, d, a, 14, 23, 0xfde5380c);
        MD5_H(a, b, c, d, 1, 4, 0xa4beea44);
        MD5_H(d, a, b, c, 4, 11, 0x4bdecfa9);
        MD5_H(c, d, a, b, 7, 16, 0xf6bb4b60);
        MD5_H(b, c, d, a, 10, 23, 0xbebfbc70);
        MD5_H(a, b, c, d, 13, 4, 0x289b7ec6);
        MD5_H(d, a, b, c, 0, 11, 0xeaa127fa);
        MD5_H(c, d, a, b, 3, 16, 0xd4ef3085);
        MD5_H(b, c, d, a, 6, 23, 0x04881d05);
        MD5_H(a, b, c, d, 9, 4, 0xd9d4d039);
        MD5_H(d, a, b, c, 12, 11, 0xe6db99e5);
        MD5_H(c, d, a, b, 15, 16, 0x1fa27cf8);
        MD5_H(b, c, d, a, 2, 23, 0xc4ac5665);

        // Message index goes up by 7 modulo 16, from 0: 0, 7, 14, 5 and so on.
        MD5_I(a, b, c, d, 0, 6, 0xf4292244);
        MD5_I(d, a, b, c, 7, 10, 0x432aff97);
        MD5_I(c, d, a, b, 14, 15, 0xab9423a7);
        MD5_I(b, c, d, a, 5, 21, 0xfc93a039);
        MD5_I(a, b, c, d, 12, 6, 0x655b59c3);
        MD5_I(d, a, b, c, 3, 10, 0x8f0ccc92);
        MD5_I(c, d, a, b, 10, 15, 0xffeff47d);
        MD5_I(b, c, d, a, 1, 21, 0x85845dd1);
        MD5_I(a, b, c, d, 8, 6, 0x6fa87e4f);
        MD5_I(d, a, b, c, 15, 10, 0xfe2ce6e0);
        MD5_I(c, d, a, b, 6, 15, 0xa3014314);
        MD5_I(b, c, d, a, 13, 21, 0x4e0811a1);
        MD5_I(a, b, c, d, 4, 6, 0xf7537e82);
        MD5_I(d, a, b, c, 11, 10, 0xbd3af235);
        MD5_I(c, d, a, b, 2, 15, 0x2ad7d2bb);
        MD5_I(b, c, d, a, 9, 21, 0xeb86d391);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

} // namespace

MD5::MD5() {
    init();
}

// Later calls to update or finalize on such an object are refused.
MD5::MD5(const unsigned char* input, size_t length) {
    init();
    update(input, length);
    finalize();
}

// m_buffer needs no clearing: its bytes are read only once a full block has been written there.
void MD5::init() {
    m_finalized = 0;
    m_count[0] = 0;
    m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
}

void MD5::update(const unsigned char* input, size_t length) {
    if (m_finalized) {
        std::fputs("MD5::update:  Can't update a finalized digest!\n", stderr);
        return;
    }

    if (length == 0)
        return;

    const size_t index = (m_count[0] >> 3) & 0x3F;

    // The bit count as one 64-bit sum: the same as adding piece by piece with a carry into
    // the high word, and it stays right for lengths of 4 GiB and more.
    const uint64_t bits =
        ((uint64_t{m_count[1]} << 32) | m_count[0]) + static_cast<uint64_t>(length) * 8;
    m_count[0] = static_cast<uint32_t>(bits);
    m_count[1] = static_cast<uint32_t>(bits >> 32);

    // Complete a block begun earlier, then digest whole blocks in place; only the tail is
    // kept for later.
    size_t done = 0;
    if (index != 0) {
        const size_t part = 64 - index;
        if (length < part) {
            std::memcpy(&m_buffer[index], input, length);
            return;
        }
        std::memcpy(&m_buffer[index], input, part);
        transform(m_buffer);
        done = part;
    }
    const size_t blocks = (length - done) / 64;
    TransformBlocks(m_state, input + done, blocks);
    done += blocks * 64;
    if (length > done)
        std::memcpy(m_buffer, input + done, length - done);
}

void MD5::finalize() {
    if (m_finalized) {
        std::fputs("MD5::finalize:  Already finalized this digest!\n", stderr);
        return;
    }

    unsigned char bits[8];
    StoreWord(bits, m_count[0]);
    StoreWord(bits + 4, m_count[1]);

    const size_t index = (m_count[0] >> 3) & 0x3F;
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    update(PADDING, padLength);
    update(bits, 8);

    for (int i = 0; i < 4; ++i)
        StoreWord(m_digest + 4 * i, m_state[i]);
    m_finalized = 1;
}

std::unique_ptr<char[]> MD5::hex_digest() const {
    std::unique_ptr<char[]> text(new char[33]);
    if (!m_finalized) {
        std::fputs("MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n",
                   stderr);
        text[0] = '\0';
        return text;
    }
    static const char DIGITS[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = DIGITS[m_digest[i] >> 4];
        text[2 * i + 1] = DIGITS[m_digest[i] & 0x0F];
    }
    text[32] = '\0';
    return text;
}

void MD5::transform(const unsigned char block[64]) {
    TransformBlocks(m_state, block, 1);
}
