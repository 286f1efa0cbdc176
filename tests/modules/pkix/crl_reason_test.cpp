/*
 * Checks that CrlReasonName gives the defined name of each reason code tried and an empty string
 * for the unassigned ones tried, 7, 11, 0x7F, 0xFE and 0xFF.
 */
#include "modules/pkix/extensions/crl_reason.h"

#include <gtest/gtest.h>

namespace {

TEST(CrlReasonNameTest, NamesOfEveryCode) {
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {
      {0, "unspecified"},        {1, "keyCompromise"},          {2, "cACompromise"},
      {3, "affiliationChanged"}, {4, "superseded"},             {5, "cessationOfOperation"},
      {6, "certificateHold"},    {7, ""},                       {8, "removeFromCRL"},
      {9, "privilegeWithdrawn"}, {10, "aACompromise"},          {11, ""},
      {0x7F, ""},                {0xFE, ""},                    {0xFF, ""},
  };
  for (const Case& c : cases) {
    // Streaming the code into the message tells which case failed.
    EXPECT_EQ(x509::CrlReasonName(static_cast<uint8_t>(c.code)), c.name) << c.code;
  }
}

}  // namespace
