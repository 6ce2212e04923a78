// The number scan behind every numeric operand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "translator/tokens.h"

namespace vornik {
namespace {

// A failed read shows as -1 from ParseUnsigned and 65536 from ParseSigned, so a token that reads
// -1 unsigned looks the same as a failure. Values wrap modulo 2^32. A sign before "0x" makes
// ParseUnsigned give 0 while ParseSigned applies it, and "--5" fails unsigned but reads 5 signed.
TEST(NumberScanTest, UnsignedAndSignedResults) {
  struct Case {
    std::string token;
    int32_t unsignedValue;
    int32_t signedValue;
  };
  const Case cases[] = {
      {"12", 12, 12},
      {"0x1F", 31, 31},
      {"0X1f", 31, 31},
      {"010", 10, 10},
      {"+5", 5, 5},
      {"-5", -5, -5},
      {"5abc", 5, 5},
      {"-0x10", 0, -16},
      {"+0x10", 0, 0},
      {"0x-10", -16, -16},
      {"0x0x10", 16, 16},
      {"0x0X10", 16, 16},
      {"0x+1f", 31, 31},
      {"--5", -1, 5},
      {"0x", -1, 65536},
      {"0xg", -1, 65536},
      {"0x0x", -1, 65536},
      {"abc", -1, 65536},
      {"-", -1, 65536},
      {"+", -1, 65536},
      {"", -1, 65536},
      {"4294967301", 5, 5},            // 2^32 + 5
      {"0x100000005", 5, 5},
      {"4294967295", -1, -1},          // reads -1, the same as nothing read
      {"2147483648", INT32_MIN, INT32_MIN},
      {"-2147483648", INT32_MIN, INT32_MIN},
      {"65536", 65536, 65536},
      {"0xffffffff", -1, -1},
      {"-0xffffffff", 0, 1},
      {"\v\f7", 7, 7},                 // white space a token can hold
      {"-\v7", -1, -7},
      {"0x\v1", 1, 1},
      {"255\x82\x60", 255, 255},
      {"\x82\x60", -1, 65536},
  };
  for (const Case& c : cases) {
    // The trace names the token, so a failing row can be told apart among the cases.
    SCOPED_TRACE("token \"" + c.token + "\"");
    EXPECT_EQ(ParseUnsigned(c.token.c_str()), c.unsignedValue);
    EXPECT_EQ(ParseSigned(c.token.c_str()), c.signedValue);
  }
}

}  // namespace
}  // namespace vornik
