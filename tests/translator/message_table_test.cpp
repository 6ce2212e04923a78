// The message texts, spot-checked byte for byte.
#include <gtest/gtest.h>

#include "resources/message_table.h"

namespace vornik {
namespace {

// The escapes in slot 10 are split into separate literals, since a hex escape would otherwise
// swallow the following hex digits.
TEST(MessageTableTest, SlotsHoldTheirTexts) {
  EXPECT_EQ(MessageTable[1], "存在しない命令があります");
  EXPECT_EQ(MessageTable[4], "loop-lend の数が一致しません");
  EXPECT_EQ(MessageTable[7], "余分なパラメータがあります");
  EXPECT_EQ(MessageTable[10],
            "パラメータが不正です\n0\xEF\xBD\x9E" "255 (0x00\xEF\xBD\x9E" "0xff) の範囲にしてください");
  EXPECT_EQ(MessageTable[14], "パラメータが不正です\nレジスタ名 (a,b,r1～4,z,i) にしてください");
  EXPECT_EQ(MessageTable[17], "原因不明のエラーです");
  EXPECT_EQ(MessageTable[19], "ERR コマンドが実行されました");
  EXPECT_EQ(MessageTable[24], "コールされてない状態で RET 命令が実行されました");
}

// Every slot is checked, so a new slot must be either filled or added to the unselected list.
TEST(MessageTableTest, UnselectedSlotsAreEmptyAndSelectedOnesAreNot) {
  for (size_t slot = 0; slot < MessageTable.size(); ++slot) {
    const bool unselected = slot == 0 || slot == 8 || slot == 15 || slot == 16 || slot == 18;
    EXPECT_EQ(MessageTable[slot].empty(), unselected) << slot;
  }
}

}  // namespace
}  // namespace vornik
