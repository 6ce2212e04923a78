#include "translator/labels.h"

#include <cstring>
#include <string_view>

#include "translator/translator.h"

namespace vornik {
namespace {

// Each step takes the successor out of the node before the node is deleted,
// so every deleted node has no chain left behind it.
template <typename Node>
void UnlinkIteratively(std::unique_ptr<Node>& head) {
  while (head) head = std::move(head->next);
}

// The index of the chain that head starts. A head without one gets it from
// the chain, walked from the head so that the first node of every key wins;
// an index held further down the chain is stale for this head and goes.
template <typename Node>
typename Node::Index& IndexOf(const Node& head) {
  if (!head.index) {
    auto index = std::make_unique<typename Node::Index>();
    for (const Node* node = &head; node != nullptr; node = node->next.get()) {
      index->Put(*node, /*keepOlder=*/true);
      node->index.reset();
    }
    head.index = std::move(index);
  }
  return *head.index;
}

// The node nearest the head with the key, or nullptr.
template <typename Node, typename Key>
const Node* FindInChain(const std::unique_ptr<Node>& head, const Key& key) {
  if (!head) return nullptr;
  return IndexOf(*head).Find(key);
}

// Makes node the head, in front of the chain, and hands it the chain's index.
template <typename Node>
void PushFront(std::unique_ptr<Node>& head, std::unique_ptr<Node> node) {
  if (head) {
    IndexOf(*head);
    node->index = std::move(head->index);
  } else {
    node->index = std::make_unique<typename Node::Index>();
  }
  node->index->Put(*node, /*keepOlder=*/false);
  node->next = std::move(head);
  head = std::move(node);
}

}  // namespace

LabelNode::~LabelNode() { UnlinkIteratively(next); }
LoopLink::~LoopLink() { UnlinkIteratively(next); }

bool AddLabel(char* token, TranslatorState& state, int32_t wordIndex) {
  const size_t length = std::strlen(token);
  if (length > 0) token[length - 1] = '\0';
  const std::string_view name(token, length > 0 ? length - 1 : 0);
  if (FindInChain(state.labels, name) != nullptr) return false;
  auto node = std::make_unique<LabelNode>();
  node->wordIndex = wordIndex;
  node->name.assign(name);
  PushFront(state.labels, std::move(node));
  return true;
}

int32_t FindLabel(TranslatorState& state, const char* name) {
  if (const LabelNode* node = FindInChain(state.labels, std::string_view(name))) {
    return node->wordIndex;
  }
  state.errorCode = kErrorNoSuchLabel;
  return -1;
}

void AddLoopLink(TranslatorState& state, int32_t loopWord, int32_t lendWord) {
  auto link = std::make_unique<LoopLink>();
  link->loopWord = loopWord;
  link->lendWord = lendWord;
  PushFront(state.loopLinks, std::move(link));
}

int32_t FindLendOfLoop(const TranslatorState& state, int32_t loopWord) {
  const LoopLink* link = FindInChain(state.loopLinks, loopWord);
  return link ? link->lendWord : -1;
}

void FreeLabelList(std::unique_ptr<LabelNode>& head) { UnlinkIteratively(head); }
void FreeLoopLinks(std::unique_ptr<LoopLink>& head) { UnlinkIteratively(head); }

}  // namespace vornik
