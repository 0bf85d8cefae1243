// The extension a file dialog's stored default extension names, which both window backends
// append to a name typed without one.
#include <gtest/gtest.h>

#include <string>

#include "core/base/FilePaths.h"

namespace vindrel {
namespace {

TEST(DefaultExtensionOf, TakesTheExtensionFromTheStoredPattern) {
  const struct {
    const char* stored;
    const char* ext;
  } cases[] = {
      {"*.skv", "skv"}, {".bat", "bat"}, {"skt", "skt"},     {"*.*", ""},
      {"*.s?v", ""},    {"", ""},        {"**..bat", "bat"}, {"*.tar.gz", "tar.gz"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultExtensionOf(c.stored), c.ext) << c.stored;
}

}  // namespace
}  // namespace vindrel
