/*
 * Checks that callbacks compare equal by what they call: the same free function, the same object
 * with the same member, or copies of one closure. Two separate closures differ even when their
 * bodies match.
 */
#include <gtest/gtest.h>

#include "runtime/Callback.h"

using Cb = runtime::Callback<void(int)>;

namespace {
int gHits = 0;
void bump(int n) { gHits += n; }
struct Counter {
  int n = 0;
  void add(int k) { n += k; }
  void sub(int k) { n -= k; }
};
}  // namespace

TEST(Callback, IdentityOfFunctionsMethodsAndClosures) {
  EXPECT_TRUE(Cb(&bump) == Cb(&bump));
  Counter a, b;
  EXPECT_TRUE(Cb::bind(&a, &Counter::add) == Cb::bind(&a, &Counter::add));
  EXPECT_FALSE(Cb::bind(&a, &Counter::add) == Cb::bind(&b, &Counter::add));
  EXPECT_FALSE(Cb::bind(&a, &Counter::add) == Cb::bind(&a, &Counter::sub));
  Cb closure([](int) {});
  Cb copy = closure;
  EXPECT_TRUE(copy == closure);
  EXPECT_FALSE(Cb([](int) {}) == closure);
  // A bound member call reaches the object it was bound to.
  Cb::bind(&a, &Counter::add)(3);
  EXPECT_EQ(a.n, 3);
}
