// The error-code tables give the numbers that stored reports and callers rely on.
#include <gtest/gtest.h>

#include "rwcore.h"

static_assert(E_RW_NOERROR == static_cast<RwInt32>(0x80000000u));
static_assert(E_RW_NOMEM == static_cast<RwInt32>(0x80000013u));
static_assert(E_RW_NULLP == static_cast<RwInt32>(0x80000016u));
static_assert(E_RW_STRING_TRUNCATION == static_cast<RwInt32>(0x8000001Eu));
static_assert(rwCOMMONERRORCOUNT == 31);
static_assert(E_RW_SYSTEMREQUEST == 0x18);
static_assert(E_RX_UNSATISFIED_REQUIREMENTS == 0x36);
static_assert(rwCOREERRORCOUNT == 55);

TEST(ErrorCodes, NumbersAreStable) { EXPECT_EQ(E_RW_DEVICEERROR, 2); }
