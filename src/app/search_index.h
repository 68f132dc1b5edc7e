#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Words of many entries (recordings, by path) kept for prefix search: each distinct word
// once, with the entries that hold it. An entry has two parts, its name and its transcript,
// replaced one at a time. A search looks each typed word up as a range of the sorted words,
// so its cost follows the entries that match, never the length of the texts.
class SearchIndex {
public:
  enum class Part { name, transcript };

  // Replaces the words of one part of an entry (made when new) by these folded words.
  void put(const QString& key, Part part, const QStringList& words);
  void remove(const QString& key);
  // The entry is known by a new key; its words stay (a rename then puts its name).
  void rename(const QString& from, const QString& to);
  bool contains(const QString& key) const { return _slotOf.contains(key); }
  qsizetype size() const { return _slotOf.size(); }

  // The keys, in their order, whose entries hold, for every typed word (folded), a word that
  // starts with it, in the name or in the transcript. Keys it does not hold never match; no
  // typed words gives every key.
  QStringList filter(const QStringList& keys, const QStringList& typed) const;

private:
  struct Entry {
    std::vector<int> name;        // word ids, sorted
    std::vector<int> transcript;  // word ids, sorted
    std::vector<int> all;         // both, as the postings hold them
  };
  using Bits = std::vector<std::uint64_t>;

  int _idOf(const QString& word);
  void _setAll(int slot, std::vector<int> all);
  // The slots holding a word that starts with `typed`.
  Bits _holding(const QString& typed) const;
  void _sortNewWords() const;

  QHash<QString, int> _slotOf;
  std::vector<Entry> _entries;  // by slot
  std::vector<int> _freeSlots;
  QHash<QString, int> _wordIds;
  std::vector<QString> _words;             // by id
  std::vector<std::vector<int>> _postings;  // by id: the slots holding the word
  mutable std::vector<int> _sorted;        // word ids in the words' order
  mutable std::vector<int> _unsorted;      // ids added since
};
