// Every test of the windowing layer starts with no message box in its history and no help
// viewer open: a test that counts the boxes it caused, or asks whether the viewer is shown,
// sees only what it did itself, whatever ran before it in the program.
// Linked into every test program that drives the layer; it registers itself with the test
// framework when the program starts.
#include <gtest/gtest.h>

#include "platform/testing/testing.h"

namespace {

class FreshLayer : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { win16::testing::ForgetEarlierTests(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLayer);
  return true;
}();

}  // namespace
