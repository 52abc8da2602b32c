/*
 * Checks the parsers that turn memory figures into bytes and the scoped limit on AvailableMemory.
 * The parsers are MemInfoAvailable, which reads a meminfo-style text, and ControlGroupRoom, which
 * takes a control group's limit and usage texts. The scoped limit only lowers the machine's own
 * figure and is undone when the scope ends.
 */
#include "engine/available_memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace mondoray {
namespace {

TEST(AvailableMemoryTest, ReadsMemInfoAndControlGroupTexts) {
  const std::string_view meminfo =
      "MemTotal:       24684284 kB\nMemFree:        20424116 kB\nMemAvailable:   23573592 kB\nBuffers: 1 kB\n";
  // MemAvailable is given in kB, so the expected bytes are the figure times 1024. A text without
  // that line, or with a non-number, gives no value.
  EXPECT_EQ(MemInfoAvailable(meminfo), int64_t{23573592} * 1024);
  EXPECT_EQ(MemInfoAvailable("MemTotal: 5 kB\n"), std::nullopt);
  EXPECT_EQ(MemInfoAvailable("MemAvailable: none\n"), std::nullopt);

  struct Case {
    std::string_view limit, used;
    std::optional<int64_t> room;
  };
  // Room is limit minus usage, clamped at zero, so 1000 against 4000 gives 0. A "max" or empty
  // limit gives no value. The last case sits near the int64 maximum.
  for (const Case& c : {Case{"1073741824\n", "134410240\n", 939331584}, Case{"max\n", "134410240\n", std::nullopt},
                        Case{"1000\n", "4000\n", 0}, Case{"", "", std::nullopt},
                        Case{"9223372036854771712\n", "1\n", 9223372036854771711}})
    EXPECT_EQ(ControlGroupRoom(c.limit, c.used), c.room) << c.limit << " " << c.used;
}

// The machine's own figure is read, and a scope only ever lowers it, on its own thread.
TEST(AvailableMemoryTest, AScopedLimitLowersWhatIsReported) {
  const std::optional<int64_t> machine = AvailableMemory();
  ASSERT_TRUE(machine.has_value());
  EXPECT_GT(*machine, 0);
  {
    ScopedMemoryLimit limit(1000);
    EXPECT_EQ(AvailableMemory(), 1000);
    {
      // This inner limit lies far above the outer 1000, so it must not raise the report: it stays
      // below 2^62.
      ScopedMemoryLimit inner(int64_t{1} << 62);
      EXPECT_LT(*AvailableMemory(), int64_t{1} << 62);
    }
    EXPECT_EQ(AvailableMemory(), 1000);
  }
  // Once both scopes have ended, the machine's figure is back, and the test expects it to exceed
  // 1000 bytes.
  EXPECT_GT(*AvailableMemory(), 1000);
}

}  // namespace
}  // namespace mondoray
