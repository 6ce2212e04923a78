// The label list and the loop links: registration, lookup and release.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "translator/labels.h"
#include "translator/translator.h"

namespace vornik {
namespace {

bool Add(TranslatorState& state, std::string token, int32_t word) {
  return AddLabel(token.data(), state, word);
}

TEST(LabelListTest, RegistersNamesExactlyWithoutTheColon) {
  TranslatorState state;
  EXPECT_TRUE(Add(state, "loop1:", 3));
  EXPECT_FALSE(Add(state, "loop1:", 9));  // duplicate: list unchanged
  EXPECT_TRUE(Add(state, "Loop1:", 5));   // case counts
  EXPECT_TRUE(Add(state, "a::", 7));      // only the last colon goes
  EXPECT_TRUE(Add(state, ":", 8));        // a lone colon is the empty name
  EXPECT_TRUE(Add(state, "\x82\x60:", 1));
  EXPECT_TRUE(Add(state, "\x82\x80:", 2));  // Shift-JIS bytes never fold

  EXPECT_EQ(FindLabel(state, "loop1"), 3);
  EXPECT_EQ(FindLabel(state, "Loop1"), 5);
  EXPECT_EQ(FindLabel(state, "a:"), 7);
  EXPECT_EQ(FindLabel(state, ""), 8);
  EXPECT_EQ(FindLabel(state, "\x82\x60"), 1);
  EXPECT_EQ(FindLabel(state, "\x82\x80"), 2);
  EXPECT_EQ(state.errorCode, 0);

  EXPECT_EQ(FindLabel(state, "LOOP1"), -1);
  EXPECT_EQ(state.errorCode, 9);
  EXPECT_EQ(state.labels->name, "\x82\x80");  // newest first
}

TEST(LabelListTest, FindOnEmptyListSetsCode9) {
  TranslatorState state;
  EXPECT_EQ(FindLabel(state, "x"), -1);
  EXPECT_EQ(state.errorCode, 9);
}

TEST(LoopLinkTest, NewestLinkForALoopWins) {
  TranslatorState state;
  EXPECT_EQ(FindLendOfLoop(state, 0), -1);
  AddLoopLink(state, 1, 2);
  AddLoopLink(state, 0, 3);
  EXPECT_EQ(FindLendOfLoop(state, 1), 2);
  EXPECT_EQ(FindLendOfLoop(state, 0), 3);
  EXPECT_EQ(FindLendOfLoop(state, 2), -1);
  EXPECT_EQ(state.loopLinks->loopWord, 0);
}

// Enough entries that the indexes beside the lists grow many times over.
constexpr int kManyEntries = 50000;

TEST(LabelListTest, EveryOneOfManyLabelsIsFoundAndNoneTwice) {
  TranslatorState state;
  for (int i = 0; i < kManyEntries; ++i) ASSERT_TRUE(Add(state, "n" + std::to_string(i) + ":", i));
  for (int i = 0; i < kManyEntries; i += 97) {
    const std::string name = "n" + std::to_string(i);
    EXPECT_FALSE(Add(state, name + ":", -1)) << name;
    EXPECT_EQ(FindLabel(state, name.c_str()), i) << name;
  }
  EXPECT_EQ(FindLabel(state, "n0"), 0);  // the oldest node
  EXPECT_EQ(FindLabel(state, "N0"), -1);
  EXPECT_EQ(FindLabel(state, ("n" + std::to_string(kManyEntries)).c_str()), -1);
  EXPECT_EQ(state.errorCode, 9);
}

TEST(LoopLinkTest, EveryOneOfManyLinksIsFound) {
  TranslatorState state;
  // Loop words far apart, as a stride that a table sized by a power of two
  // would crowd into a few slots.
  for (int i = 0; i < kManyEntries; ++i) AddLoopLink(state, i << 12, i);
  for (int i = 0; i < kManyEntries; i += 89) {
    EXPECT_EQ(FindLendOfLoop(state, i << 12), i) << i;
    EXPECT_EQ(FindLendOfLoop(state, (i << 12) + 1), -1) << i;
  }
}

// Lists changed by hand, node by node: every answer still comes from the list
// as it stands, newest first.
std::unique_ptr<LabelNode> Node(const char* name, int32_t word) {
  auto node = std::make_unique<LabelNode>();
  node->name = name;
  node->wordIndex = word;
  return node;
}

void PushByHand(TranslatorState& state, const char* name, int32_t word) {
  auto node = Node(name, word);
  node->next = std::move(state.labels);
  state.labels = std::move(node);
}

TEST(LabelListTest, ListsChangedByHandAnswerAsTheyStand) {
  TranslatorState state;
  ASSERT_TRUE(Add(state, "a:", 1));
  FreeLabelList(state.labels);
  PushByHand(state, "b", 2);  // may take the memory of the freed "a"
  EXPECT_EQ(FindLabel(state, "a"), -1);
  EXPECT_EQ(FindLabel(state, "b"), 2);
  EXPECT_FALSE(Add(state, "b:", 9));
  EXPECT_TRUE(Add(state, "a:", 3));

  PushByHand(state, "a", 4);  // over the registered "a": the newest wins
  PushByHand(state, "c", 5);
  EXPECT_EQ(FindLabel(state, "a"), 4);
  EXPECT_EQ(FindLabel(state, "c"), 5);
  EXPECT_FALSE(Add(state, "c:", 9));
  EXPECT_TRUE(Add(state, "d:", 6));

  state.labels = std::move(state.labels->next);  // "d" goes
  state.labels = std::move(state.labels->next);  // "c" goes
  EXPECT_EQ(FindLabel(state, "c"), -1);
  EXPECT_EQ(FindLabel(state, "d"), -1);
  EXPECT_EQ(FindLabel(state, "a"), 4);
  EXPECT_EQ(FindLabel(state, "b"), 2);
  EXPECT_TRUE(Add(state, "c:", 7));
  EXPECT_EQ(FindLabel(state, "c"), 7);
}

TEST(LoopLinkTest, LinksChangedByHandAnswerAsTheyStand) {
  TranslatorState state;
  AddLoopLink(state, 0, 1);
  auto link = std::make_unique<LoopLink>();
  link->loopWord = 0;
  link->lendWord = 5;
  link->next = std::move(state.loopLinks);
  state.loopLinks = std::move(link);
  EXPECT_EQ(FindLendOfLoop(state, 0), 5);
  state.loopLinks = std::move(state.loopLinks->next);
  EXPECT_EQ(FindLendOfLoop(state, 0), 1);
}

// A recursive release of a chain this long overflows a small stack, so the
// releases run on a thread with a 256 KiB stack.
constexpr int kLongChain = 200000;

void RunOnSmallStack(std::function<void()> work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(ListReleaseTest, LongListsReleaseWithoutDeepRecursion) {
  TranslatorState state;
  for (int i = 0; i < kLongChain; ++i) {
    auto node = std::make_unique<LabelNode>();
    node->wordIndex = i;
    node->name = "label" + std::to_string(i);
    node->next = std::move(state.labels);
    state.labels = std::move(node);
    AddLoopLink(state, i, i + 1);
  }
  RunOnSmallStack([&] {
    FreeLabelList(state.labels);
    FreeLoopLinks(state.loopLinks);
  });
  EXPECT_EQ(state.labels, nullptr);
  EXPECT_EQ(state.loopLinks, nullptr);
}

TEST(ListReleaseTest, StateAndNodesReleaseLongChainsOnDestruction) {
  auto state = std::make_unique<TranslatorState>();
  auto head = std::make_unique<LoopLink>();
  for (int i = 0; i < kLongChain; ++i) {
    AddLoopLink(*state, i, i);
    auto node = std::make_unique<LoopLink>();
    node->next = std::move(head);
    head = std::move(node);
    auto label = std::make_unique<LabelNode>();
    label->next = std::move(state->labels);
    state->labels = std::move(label);
  }
  RunOnSmallStack([&] {
    head.reset();   // a node's own destructor
    state.reset();  // the state's destructor
  });
  EXPECT_EQ(state, nullptr);
}

}  // namespace
}  // namespace vornik
