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

}  // namespace

LabelNode::~LabelNode() { UnlinkIteratively(next); }
LoopLink::~LoopLink() { UnlinkIteratively(next); }

bool AddLabel(char* token, TranslatorState& state, int32_t wordIndex) {
  const size_t length = std::strlen(token);
  if (length > 0) token[length - 1] = '\0';
  const std::string_view name(token, length > 0 ? length - 1 : 0);
  for (const LabelNode* node = state.labels.get(); node; node = node->next.get()) {
    if (node->name == name) return false;
  }
  auto node = std::make_unique<LabelNode>();
  node->wordIndex = wordIndex;
  node->name.assign(name);
  node->next = std::move(state.labels);
  state.labels = std::move(node);
  return true;
}

int32_t FindLabel(TranslatorState& state, const char* name) {
  const std::string_view wanted(name);
  for (const LabelNode* node = state.labels.get(); node; node = node->next.get()) {
    if (node->name == wanted) return node->wordIndex;
  }
  state.errorCode = 9;
  return -1;
}

void AddLoopLink(TranslatorState& state, int32_t loopWord, int32_t lendWord) {
  auto link = std::make_unique<LoopLink>();
  link->loopWord = loopWord;
  link->lendWord = lendWord;
  link->next = std::move(state.loopLinks);
  state.loopLinks = std::move(link);
}

int32_t FindLendOfLoop(const TranslatorState& state, int32_t loopWord) {
  for (const LoopLink* link = state.loopLinks.get(); link; link = link->next.get()) {
    if (link->loopWord == loopWord) return link->lendWord;
  }
  return -1;
}

void FreeLabelList(std::unique_ptr<LabelNode>& head) { UnlinkIteratively(head); }
void FreeLoopLinks(std::unique_ptr<LoopLink>& head) { UnlinkIteratively(head); }

}  // namespace vornik
