// The label list and the loop-link list that pass 1 builds and pass 2 reads.
// Both are singly linked, newest first; a node owns the chain behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vornik {

struct TranslatorState;

struct LabelNode {
  int32_t wordIndex = 0;  // word index of the first instruction line after the label
  std::string name;       // the label token without its colon
  std::unique_ptr<LabelNode> next;

  // Unlinks the chain behind this node one node at a time, so that a list of
  // any length is released without deep recursion.
  ~LabelNode();
};

struct LoopLink {
  int32_t loopWord = 0;  // word index of a "loop"
  int32_t lendWord = 0;  // word index of the "lend" that closes it
  std::unique_ptr<LoopLink> next;

  ~LoopLink();  // iterative, as for LabelNode
};

// Removes the token's last character (the colon) and registers the rest with
// wordIndex. Returns false, changing nothing, when the name is registered
// already (names compare exactly, case counts).
bool AddLabel(char* token, TranslatorState& state, int32_t wordIndex);

// The word index of the label, or -1 after setting errorCode 9.
int32_t FindLabel(TranslatorState& state, const char* name);

void AddLoopLink(TranslatorState& state, int32_t loopWord, int32_t lendWord);

// The lend word of the newest link for loopWord, or -1 if there is none.
int32_t FindLendOfLoop(const TranslatorState& state, int32_t loopWord);

// Release a whole list from its head; the head becomes null.
void FreeLabelList(std::unique_ptr<LabelNode>& head);
void FreeLoopLinks(std::unique_ptr<LoopLink>& head);

}  // namespace vornik
