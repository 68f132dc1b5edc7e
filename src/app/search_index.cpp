/*
 * Keeps an inverted index from words to keys for prefix search. Each key gets a slot, and a
 * removed key's slot is reused through a free list. Each slot's Entry keeps sorted, unique word
 * ids for its name and its transcript, plus their union. Each word id has a posting list of slots,
 * and _setAll keeps those lists in step with each Entry's union. filter merges any new words into
 * the sorted word order, collects the slots for every word that starts with each typed string,
 * intersects these across the typed strings and returns the given keys whose slot is left, in the
 * given order.
 */
#include "app/search_index.h"

#include <algorithm>
#include <iterator>

namespace {
// Both inputs must be sorted ascending, as the standard set algorithms require.
std::vector<int> sortedUnion(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> both;
  both.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both;
}

std::vector<int> sortedDifference(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> rest;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(rest));
  return rest;
}
}  // namespace

// A call replaces one part's words for the key and leaves the other part as it was. For example, a
// name of ["bird","song"] and a transcript of ["bird"] give a union of the two ids, so duplicates
// inside or across the parts collapse.
void SearchIndex::put(const QString& key, Part part, const QStringList& words) {
  int slot = _slotOf.value(key, -1);
  if (slot < 0) {
    if (_freeSlots.empty()) {
      slot = int(_entries.size());
      _entries.emplace_back();
    } else {
      slot = _freeSlots.back();
      _freeSlots.pop_back();
    }
    _slotOf.insert(key, slot);
  }
  std::vector<int> ids;
  ids.reserve(size_t(words.size()));
  for (const QString& word : words) ids.push_back(_idOf(word));
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  Entry& entry = _entries[size_t(slot)];
  (part == Part::name ? entry.name : entry.transcript) = std::move(ids);
  _setAll(slot, sortedUnion(entry.name, entry.transcript));
}

void SearchIndex::remove(const QString& key) {
  const int slot = _slotOf.value(key, -1);
  if (slot < 0) return;
  // The slot's postings are cleared before its entry is reset, so no word still points at a slot
  // that may be reused.
  _setAll(slot, {});
  _entries[size_t(slot)] = Entry();
  _slotOf.remove(key);
  _freeSlots.push_back(slot);
}

void SearchIndex::rename(const QString& from, const QString& to) {
  const int slot = _slotOf.value(from, -1);
  if (slot < 0 || from == to) return;
  // A key already at the target is removed first and its slot freed. The renamed key keeps its own
  // slot and words.
  remove(to);
  _slotOf.remove(from);
  _slotOf.insert(to, slot);
}

QStringList SearchIndex::filter(const QStringList& keys, const QStringList& typed) const {
  // With no typed words, every key passes unchanged.
  if (typed.isEmpty()) return keys;
  _sortNewWords();
  Bits held = _holding(typed.first());
  for (qsizetype i = 1; i < typed.size(); ++i) {
    const Bits more = _holding(typed.at(i));
    bool any = false;
    for (size_t w = 0; w < held.size(); ++w) any |= (held[w] &= more[w]) != 0;
    // Once no slot is left, later words cannot add any back, so the loop ends early.
    if (!any) return {};
  }
  QStringList found;
  for (const QString& key : keys) {
    const int slot = _slotOf.value(key, -1);
    if (slot >= 0 && (held[size_t(slot) / 64] >> (size_t(slot) % 64) & 1)) found << key;
  }
  return found;
}

// New words are added to _unsorted and take their place in the sorted order only at the next
// filter.
int SearchIndex::_idOf(const QString& word) {
  const auto known = _wordIds.constFind(word);
  if (known != _wordIds.constEnd()) return *known;
  const int id = int(_words.size());
  _wordIds.insert(word, id);
  _words.push_back(word);
  _postings.emplace_back();
  _unsorted.push_back(id);
  return id;
}

void SearchIndex::_setAll(int slot, std::vector<int> all) {
  Entry& entry = _entries[size_t(slot)];
  // Only the differences between the old and new unions touch the postings. A removal swaps the
  // last slot into place, so posting lists are in no order.
  for (int id : sortedDifference(entry.all, all)) {
    std::vector<int>& posting = _postings[size_t(id)];
    const auto at = std::find(posting.begin(), posting.end(), slot);
    if (at != posting.end()) {
      *at = posting.back();
      posting.pop_back();
    }
  }
  for (int id : sortedDifference(all, entry.all)) _postings[size_t(id)].push_back(slot);
  entry.all = std::move(all);
}

SearchIndex::Bits SearchIndex::_holding(const QString& typed) const {
  Bits bits((_entries.size() + 63) / 64, 0);
  // All words that start with the typed text follow one another in sorted order, beginning at
  // lower_bound. For example, "so" takes "song" and "sound" and stops at "sp".
  auto first = std::lower_bound(_sorted.begin(), _sorted.end(), typed,
                                [this](int id, const QString& value) { return _words[size_t(id)] < value; });
  for (auto it = first; it != _sorted.end() && _words[size_t(*it)].startsWith(typed); ++it) {
    for (int slot : _postings[size_t(*it)]) bits[size_t(slot) / 64] |= std::uint64_t(1) << (size_t(slot) % 64);
  }
  return bits;
}

void SearchIndex::_sortNewWords() const {
  if (_unsorted.empty()) return;
  auto before = [this](int a, int b) { return _words[size_t(a)] < _words[size_t(b)]; };
  std::sort(_unsorted.begin(), _unsorted.end(), before);
  std::vector<int> merged;
  merged.reserve(_sorted.size() + _unsorted.size());
  // Sorting only the new ids and merging them keeps a filter after a few puts from re-sorting the
  // whole vocabulary.
  std::merge(_sorted.begin(), _sorted.end(), _unsorted.begin(), _unsorted.end(), std::back_inserter(merged), before);
  _sorted = std::move(merged);
  _unsorted.clear();
}
