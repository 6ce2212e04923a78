// The label list and the loop-link list that pass 1 builds and pass 2 reads.
// Both are singly linked, newest first; a node owns the chain behind it.
//
// Beside each list runs an index of its keys (label names, loop words) to
// their nodes, so that registration and lookup cost the same however long the
// list is. The head node holds the index of its chain: adding a node moves the
// index to the new head, and releasing a list releases its index with it. A
// chain whose head holds none (built node by node, or cut from another chain)
// gets one from its nodes at its first lookup. The list alone decides every
// answer; the index only finds, for each key, the node nearest the head. This
// holds while a chain grows and shrinks only at its head and a listed node
// keeps its key, as everything here does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "translator/chain_index.h"

namespace vornik {

struct TranslatorState;

struct LabelNode {
  using Index = ChainIndex<LabelNode, std::string_view>;

  int32_t wordIndex = 0;  // word index of the first instruction line after the label
  std::string name;       // the label token without its colon
  std::unique_ptr<LabelNode> next;
  mutable std::unique_ptr<Index> index;  // held by the head only, see above

  // Unlinks the chain behind this node one node at a time, so that a list of
  // any length is released without deep recursion.
  ~LabelNode();
};

struct LoopLink {
  using Index = ChainIndex<LoopLink, int32_t>;

  int32_t loopWord = 0;  // word index of a "loop"
  int32_t lendWord = 0;  // word index of the "lend" that closes it
  std::unique_ptr<LoopLink> next;
  mutable std::unique_ptr<Index> index;  // held by the head only, as for LabelNode

  ~LoopLink();  // iterative, as for LabelNode
};

// The keys the indexes find the nodes by.
inline std::string_view IndexKey(const LabelNode& node) { return node.name; }
inline int32_t IndexKey(const LoopLink& link) { return link.loopWord; }

// Removes the token's last character (the colon) and registers the rest with
// wordIndex. Returns false, changing nothing, when the name is registered
// already (names compare exactly, case counts).
bool AddLabel(char* token, TranslatorState& state, int32_t wordIndex);

// The word index of the label, or -1 after setting errorCode 9.
int32_t FindLabel(TranslatorState& state, const char* name);

void AddLoopLink(TranslatorState& state, int32_t loopWord, int32_t lendWord);

// The lend word of the newest link for loopWord, or -1 if there is none.
int32_t FindLendOfLoop(const TranslatorState& state, int32_t loopWord);

// Release a whole list, and its index, from its head; the head becomes null.
void FreeLabelList(std::unique_ptr<LabelNode>& head);
void FreeLoopLinks(std::unique_ptr<LoopLink>& head);

}  // namespace vornik
