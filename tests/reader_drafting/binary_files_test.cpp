// Binary file readers: status codes of opening, seeking and reading, blocks, byte order, the
// stack of open files, IBM hexadecimal numbers and EBCDIC text.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "xlf_binfile.h"
#include "zq_test_dir.h"
#include "zq_test_support.h"

namespace {

// Each test gets a fresh file of 1100 bytes in which the byte at offset n is n & 0xFF, so an
// expected value follows from its offset: offset 1090 holds 66.
class BinaryFiles : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        dir = zqtest::make_temp_dir("binfiles");
        ASSERT_FALSE(dir.empty());
        path = dir + "/data.bin";
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 1100; ++i) fputc(i & 0xFF, f);
        fclose(f);
        // The file stack and the number format are kept outside the fixture; without these resets
        // a test would start with the state of the one before it.
        cvu_fo_reset();
        CatiaSetFormat(0);
    }
    void TearDown() override
    {
        cvu_fo_reset();
        CatiaSetFormat(0);
        zqtest::remove_temp_dir(dir);
        zqtest::SessionTest::TearDown();
    }
    std::string dir, path;
};

TEST_F(BinaryFiles, OpeningSeekingAndReadingGiveTheirCodes)
{
    FILE *f = nullptr;
    EXPECT_EQ(inm200(&f, nullptr, "rb"), 1);
    EXPECT_EQ(inm200(&f, (dir + "/missing.bin").c_str(), "rb"), -6);
    EXPECT_NE(log().find("missing.bin"), std::string::npos);
    ASSERT_EQ(inm200(&f, path.c_str(), "rb"), 0);
    unsigned char buf[600];
    EXPECT_EQ(inm205(f, 10), 0);
    EXPECT_EQ(inm201(f, buf, 2), 0);
    EXPECT_EQ(buf[0], 10);
    // inm205 seeks to an absolute offset and inm204 moves on from the current one: 10, plus 2
    // bytes read, plus 3 skipped, is 15.
    EXPECT_EQ(inm204(f, 3), 0);
    EXPECT_EQ(inm209(f), 15);
    EXPECT_EQ(inm205(f, 1090), 0);
    // Only 10 bytes follow offset 1090, so a request for 20 fails.
    EXPECT_EQ(inm201(f, buf, 20), -5);
    // Whole items only: 7 bytes of 2-byte items read 3 items.
    memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(imu_read_from_file(100, 2, 7, f, buf), 0);
    EXPECT_EQ(buf[5], 105);
    EXPECT_EQ(buf[6], 0xEE);
    // A read that runs into the end gives the items read.
    EXPECT_EQ(imu_read_from_file(1096, 2, 8, f, buf), 2);
    // A full read returns 0, a short one its item count (4 bytes from 1096 make 2 items), and a
    // negative offset is refused with -2.
    EXPECT_EQ(imu_read_from_file(-5, 1, 1, f, buf), -2);
    // Blocks are 512 bytes and numbered from 0, so block 1 starts at offset 512.
    EXPECT_EQ(imu_read_blocks_from_file(1, 1, 1, f, buf), 0);
    EXPECT_EQ(buf[0], 512 & 0xFF);
    EXPECT_EQ(imu_read_blocks_from_file(2, 1, 1, f, buf), 76); // 1100 - 1024 bytes left
    EXPECT_EQ(inm210(f), 0);
}

TEST_F(BinaryFiles, ItemsAreReadWithTheirBytesReversed)
{
    FILE *f = nullptr;
    ASSERT_EQ(imu_open_file(path.c_str(), "rb", &f), 0);
    unsigned char buf[16];
    ASSERT_EQ(inm205(f, 4), 0);
    EXPECT_EQ(inm202(buf, 4, 2, f), 8);
    // Each 4-byte item is reversed on its own; the items keep their order, and the return counts
    // bytes.
    EXPECT_EQ(std::vector<int>(buf, buf + 8), (std::vector<int>{7, 6, 5, 4, 11, 10, 9, 8}));
    EXPECT_EQ(inm202(buf, 1, 3, f), 3);
    EXPECT_EQ(inm202(buf, 3, 1, f), -1);
    ASSERT_EQ(inm205(f, 1099), 0);
    // One byte is left, too few for an item of 2; the code is the same -1 as for the item size 3
    // above.
    EXPECT_EQ(inm202(buf, 2, 1, f), -1);
    EXPECT_EQ(imu_close_file(f), 0);
}

TEST_F(BinaryFiles, AnOddLengthSwapLeavesTheLastByteAndWhatFollows)
{
    // The 9 lies beyond the length passed and would show a write past the end.
    unsigned char b[6] = {1, 2, 3, 4, 5, 9};
    imu_swap_bytes(b, 5);
    EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{2, 1, 4, 3, 5, 9}));
}

TEST_F(BinaryFiles, TheStackHoldsFiveFilesAndReadsTheCurrentOne)
{
    unsigned char buf[4];
    EXPECT_EQ(cvu_fo_read(0, 2, buf), -2); // before initialisation
    ASSERT_EQ(cvu_fo_init(1), 0);
    // The second initialisation is refused and leaves the swap flag at 1, as the exchanged bytes
    // read below show.
    EXPECT_EQ(cvu_fo_init(0), 1);
    EXPECT_EQ(cvu_fo_read(0, 2, buf), 4); // nothing open
    EXPECT_EQ(cvu_fo_close(), 2);
    EXPECT_EQ(cvu_fo_open((dir + "/none").c_str(), "rb"), -6);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(cvu_fo_open(path.c_str(), "rb"), 0) << i;
    // The failed open above took no place, so five files fit and the sixth is refused.
    EXPECT_EQ(cvu_fo_open(path.c_str(), "rb"), 2);
    int current = -1;
    ASSERT_EQ(cvu_fo_get_cur(&current), 0);
    EXPECT_EQ(current, 4);
    // The swap flag exchanges each byte pair of a good read.
    ASSERT_EQ(cvu_fo_read(20, 4, buf), 0);
    EXPECT_EQ(std::vector<int>(buf, buf + 4), (std::vector<int>{21, 20, 23, 22}));
    // Holding file 1 current: opening and closing wait until the remembered index returns.
    ASSERT_EQ(cvu_fo_set_cur(1), 0);
    EXPECT_EQ(cvu_fo_open(path.c_str(), "rb"), 3);
    EXPECT_EQ(cvu_fo_close(), 3);
    EXPECT_EQ(cvu_fo_get_cur(&current), 1);
    // While file 1 is held, another index is refused; 4, the index current before the hold, ends
    // it.
    EXPECT_EQ(cvu_fo_set_cur(2), 1);
    EXPECT_EQ(cvu_fo_set_cur(4), 0);
    EXPECT_EQ(cvu_fo_close(), 0);
    ASSERT_EQ(cvu_fo_get_cur(&current), 0);
    // Closing drops file 4 and makes the one below it current.
    EXPECT_EQ(current, 3);
    std::vector<unsigned char> block(512);
    ASSERT_EQ(cvu_fo_read_blocks(1, 1, block.data()), 0);
    EXPECT_EQ(block[0], 1); // bytes 512 and 513 (0 and 1), exchanged
    EXPECT_EQ(block[1], 0);
}

TEST_F(BinaryFiles, IbmAndIeeeNumbers)
{
    struct Single {
        uint32_t word;
        float value;
    };
    // IBM singles have a base-16 exponent biased by 64 and a 24-bit fraction: 0x42640000 is
    // 0x64/256 * 16^2 = 100.
    const Single singles[] = {
        {0x41100000, 1.0f},  {0xC1100000, -1.0f}, {0x42640000, 100.0f},
        {0x41000000, 0.0f},  {0x00100000, 0.0f},  // below 1e-37
        {0x7F100000, 1e20f}, {0xFF100000, 1e20f}, // above 1e38, whatever the sign
    };
    for (const Single &s : singles) {
        unsigned char b[4];
        memcpy(b, &s.word, 4);
        EXPECT_EQ(inm227(b), s.value) << std::hex << s.word;
        // inm227 takes the word in host byte order, inm233 the same four bytes reversed.
        const unsigned char r[4] = {b[3], b[2], b[1], b[0]};
        EXPECT_EQ(inm233(r), s.value) << std::hex << s.word;
    }
    // The word with sign and exponent comes first, each word in host byte order.
    uint32_t words[2] = {0xC1100000, 0x00000000};
    unsigned char d[8];
    memcpy(d, words, 8);
    EXPECT_EQ(inm228(d), -1.0);
    words[0] = 0x41180000; // 1.5
    memcpy(d, words, 8);
    EXPECT_EQ(inm232(d), 1.5);

    // In format 2 the host's own doubles and floats pass through unchanged.
    CatiaSetFormat(2);
    const double x = -2.75;
    memcpy(d, &x, 8);
    EXPECT_EQ(inm228(d), x);
    const float y = 0.1f;
    unsigned char fb[4];
    memcpy(fb, &y, 4);
    EXPECT_EQ(inm227(fb), y);
    // Format 1: the halves of a double are exchanged.
    CatiaSetFormat(1);
    unsigned char swapped[8];
    memcpy(swapped, d + 4, 4);
    memcpy(swapped + 4, d, 4);
    EXPECT_EQ(inm228(swapped), x);

    const unsigned char be[4] = {0x12, 0x34, 0x56, 0x78};
    // These integers are read high byte first, and the 16-bit one is signed, so 0xFFFE below gives
    // -2.
    EXPECT_EQ(inm223(be), 0x1234);
    EXPECT_EQ(inm224(be), 0x12345678);
    const unsigned char neg[2] = {0xFF, 0xFE};
    EXPECT_EQ(inm223(neg), -2);
    EXPECT_EQ(byte_swap(), 1);
}

TEST_F(BinaryFiles, EbcdicAndAsciiText)
{
    const unsigned char ebcdic[] = {0xC8, 0x85, 0x93, 0x93, 0x96, 0x40, 0xF1,
                                    0xF2, 0x7D, 0x8B, 0x9B, 0x4B, 0x03, 0xE9};
    char text[32];
    EXPECT_EQ(inm222(ebcdic, (int)sizeof ebcdic, text), 32);
    // 0x4B is the EBCDIC period itself; 0x7D and 0x03 come out as periods too.
    EXPECT_STREQ(text, "Hello 12.{}..Z");
    CatiaSetFormat(1);
    const unsigned char ascii[] = {'A', 0xC1, 0x05, 'z'};
    EXPECT_EQ(inm226(ascii, 4, text), 32);
    // 0xC1 without its top bit is 'A', and the control code 0x05 becomes a space.
    EXPECT_STREQ(text, "AA z");
    EXPECT_EQ(imu_printable_char(0x9F), ' ');
}

} // namespace
