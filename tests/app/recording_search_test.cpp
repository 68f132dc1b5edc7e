/*
 * Tests recording search in layers. SearchWords folds text into lowercase, accent-free words and
 * the spans they came from. SearchIndex keeps only keys whose name or transcript words start with
 * each typed word. SearchExcerpt picks and marks the transcript passage to show. RecordingSearch
 * keeps its index in step with a RecordingsLibrary and RecordingTranscripts. The last test uses
 * files in a temporary folder and a scripted transcriber whose answers the test completes by hand.
 */
#include "app/recording_search.h"
#include "app/recordings_library.h"
#include "app/search_excerpt.h"
#include "app/search_index.h"
#include "app/search_words.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/scripted_transcriber.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Entries = QList<QPair<QString, QString>>;  // key (also the name) and transcript

// Three recordings, by name and transcript.
const Entries kTalks{{"Board meeting", "The budget for next year was agreed at the café."},
                     {"Lecture 3", "Photosynthesis turns light into sugar. The CAFE closes at noon."},
                     {"Interview Zoë", "She spoke about her budgeting app and don't-miss features."}};

// Each entry's key is also its name, so the name part is indexed from the key and the transcript
// part from the second string.
SearchIndex indexOf(const Entries& entries) {
  SearchIndex index;
  for (const auto& [key, transcript] : entries) {
    index.put(key, SearchIndex::Part::name, SearchWords::distinct(key));
    index.put(key, SearchIndex::Part::transcript, SearchWords::distinct(transcript));
  }
  return index;
}

// Keys in the entries' order, which is the order filter keeps in its result.
QStringList keysOf(const Entries& entries) {
  QStringList keys;
  for (const auto& entry : entries) keys << entry.first;
  return keys;
}

// The query is split with the same folding the index uses, so CAFÉ becomes cafe before matching.
QStringList find(const SearchIndex& index, const QStringList& keys, const QString& query) {
  return index.filter(keys, SearchWords::split(query));
}

// The excerpt with its marks in brackets, as a reader tells them apart.
QString bracketed(const SearchExcerpt& excerpt) { return excerpt.html("[", "]"); }

// A length lookup for the library that always answers with no length.
QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }
}  // namespace

class RecordingSearchTest : public QObject {
  Q_OBJECT
private slots:
  void wordsAreFolded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::addRow("case and accents") << "Café DÉJÀ-vu naïve" << QStringList{"cafe", "deja", "vu", "naive"};
    // A letter followed by a combining acute folds to the bare letter, without splitting the word
    // at the mark.
    QTest::addRow("combining marks stay in the word") << "e\u0301te\u0301 cafe\u0301" << QStringList{"ete", "cafe"};
    QTest::addRow("letters with their accent in their shape")
        << "Straße Ærøskøbing Łódź þorn" << QStringList{"strasse", "aeroskobing", "lodz", "thorn"};
    QTest::addRow("compatibility forms") << "ﬁne ＡＢＣ" << QStringList{"fine", "abc"};
    // Straight and curly apostrophes are dropped without splitting a word: DON'T gives dont and
    // 'twas gives twas.
    QTest::addRow("apostrophes join a word") << "DON'T rock ’n’ roll 'twas dogs'"
                                             << QStringList{"dont", "rock", "n", "roll", "twas", "dogs"};
    QTest::addRow("a dated name") << "Recording 2026-01-02 10.11.12"
                                  << QStringList{"recording", "2026", "01", "02", "10", "11", "12"};
    // Each Han character stands as a word of its own.
    QTest::addRow("Han characters are words") << "会议记录 ok" << QStringList{"会", "议", "记", "录", "ok"};
    QTest::addRow("emoji and punctuation part words") << "hi😀there, (yes)!" << QStringList{"hi", "there", "yes"};
    QTest::addRow("Greek and Cyrillic fold too") << "Ἀθῆναι МОСКВА" << QStringList{"αθηναι", "москва"};
    QTest::addRow("nothing") << "  … — " << QStringList{};
  }
  void wordsAreFolded() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(SearchWords::split(text), words);
    // Each word's place in the text holds exactly what folds to it.
    const QList<SearchWords::Span> spans = SearchWords::spans(text);
    QCOMPARE(spans.size(), words.size());
    for (const SearchWords::Span& span : spans) {
      QCOMPARE(SearchWords::split(QStringView(text).sliced(span.start, span.length)), QStringList{span.folded});
    }
  }

  void theIndexFindsEveryTypedWord_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    // Empty or blank queries split to no words and filter nothing out.
    QTest::addRow("an empty query keeps all") << "" << keysOf(kTalks);
    QTest::addRow("white space alone keeps all") << "   " << keysOf(kTalks);
    QTest::addRow("accents either way") << "cafe" << QStringList{"Board meeting", "Lecture 3"};
    QTest::addRow("typed with accents") << "CAFÉ" << QStringList{"Board meeting", "Lecture 3"};
    // budg matches budget and budgeting as the start of a word, while get below matches nothing
    // even though budget contains it.
    QTest::addRow("the start of a word") << "budg" << QStringList{"Board meeting", "Interview Zoë"};
    QTest::addRow("not inside a word") << "get" << QStringList{};
    QTest::addRow("every word must be there") << "budget year" << QStringList{"Board meeting"};
    // Words may come from both parts: lecture from the name, sugar from the transcript.
    QTest::addRow("name and transcript together") << "lecture sugar" << QStringList{"Lecture 3"};
    QTest::addRow("an accented name") << "zoe budg" << QStringList{"Interview Zoë"};
    QTest::addRow("one word missing") << "budget photosynthesis" << QStringList{};
    QTest::addRow("an apostrophe typed or not") << "dont" << QStringList{"Interview Zoë"};
    // don't-miss splits into dont and miss, and the third transcript holds both.
    QTest::addRow("punctuation typed") << "don't-miss" << QStringList{"Interview Zoë"};
    QTest::addRow("the same word twice") << "noon noon" << QStringList{"Lecture 3"};
  }
  void theIndexFindsEveryTypedWord() {
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    QCOMPARE(find(indexOf(kTalks), keysOf(kTalks), query), found);
  }

  void theIndexFollowsChanges() {
    SearchIndex index = indexOf({{"a", "alpha words"}, {"b", "beta words"}});
    const QStringList keys{"b", "a", "unknown"};
    QCOMPARE(find(index, keys, "words"), (QStringList{"b", "a"}));  // in the keys' order; unknown keys never
    // Putting a part again replaces its words, so alpha no longer matches and gam does.
    index.put("a", SearchIndex::Part::transcript, SearchWords::distinct(u"gamma"));
    QCOMPARE(find(index, keys, "alpha"), QStringList{});
    QCOMPARE(find(index, keys, "gam"), QStringList{"a"});
    // rename keeps the entry's transcript words under the new key. The name part is put
    // separately, after which the old name's word a matches nothing.
    index.rename("a", "renamed");
    index.put("renamed", SearchIndex::Part::name, SearchWords::distinct(u"renamed"));
    QCOMPARE(find(index, {"a", "renamed"}, "gamma"), QStringList{"renamed"});
    QCOMPARE(find(index, {"a", "renamed"}, "a"), QStringList{});  // the old name's word went
    QCOMPARE(find(index, {"a", "renamed"}, "ren"), QStringList{"renamed"});
    index.remove("b");
    QVERIFY(!index.contains("b"));
    // A new entry takes the place the gone one left, and none of its words.
    index.put("c", SearchIndex::Part::name, SearchWords::distinct(u"c"));
    QCOMPARE(find(index, {"b", "c", "renamed"}, "beta"), QStringList{});
    QCOMPARE(find(index, {"b", "c", "renamed"}, "c"), QStringList{"c"});
    // Two entries remain: renamed and c.
    QCOMPARE(index.size(), 2);
  }

  void excerptsShowWhereTheWordsStand_data() {
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("shown");
    // Ten words repeated build texts longer than an excerpt, so the cuts show as ellipses.
    const QString filler = QStringLiteral("one two three four five six seven eight nine ten ");
    QTest::addRow("a short text, whole") << "We met at the Café, then left." << "cafe"
                                         << "We met at the [Café], then left.";
    QTest::addRow("cut around the match")
        << filler.repeated(3) + "the budget was agreed " + filler.repeated(3) << "budget"
        << "…eight nine ten the [budget] was agreed one two three four five six seven eight nine ten one two "
           "three four five six seven…";
    // The later passage holding both typed words wins over the earlier one holding only budget.
    QTest::addRow("where most typed words stand together")
        << "budget alone here. " + filler.repeated(4) + "the year budget together" << "budget year"
        << "…eight nine ten the [year] [budget] together";
    QTest::addRow("a match near the start shows the start")
        << "Hello and welcome, everyone: today's budget " + filler.repeated(3) << "budget"
        << "Hello and welcome, everyone: today's [budget] one two three four five six seven eight nine ten one two three "
           "four five six…";
    // Places where more words stand together are looked for only up to kLookWords words past the
    // first match. The filler puts year budget about kLookWords plus 100 words later, so the
    // excerpt stays at the first budget.
    QTest::addRow("places are looked for so far past the first match")
        << "budget " + filler.repeated(SearchExcerpt::kLookWords / 10 + 10) + "year budget" << "budget year"
        << "[budget] one two three four five six seven eight nine ten one two three four five six seven eight nine ten "
           "one two three…";
    QTest::addRow("white space is one space") << "first\n\n  second\tthird" << "sec" << "first [second] third";
    // The text is HTML-escaped before marks are added, so the given brackets are the only markup.
    QTest::addRow("marks escaped as text") << "a <b> & budget" << "budget" << "a &lt;b&gt; &amp; [budget]";
    // No matching word, or no typed words, gives an empty excerpt.
    QTest::addRow("no word matches") << "nothing here" << "budget" << "";
    QTest::addRow("no typed words") << "nothing here" << "" << "";
  }
  void excerptsShowWhereTheWordsStand() {
    QFETCH(QString, transcript);
    QFETCH(QString, query);
    QFETCH(QString, shown);
    const SearchExcerpt excerpt = SearchExcerpt::of(transcript, SearchWords::split(query));
    QCOMPARE(bracketed(excerpt), shown);
  }

  // The library's recordings, their transcripts on disk, and the queue's stored words: the
  // search follows each change, and a search reads nothing from the disk.
  void theSearchFollowsTheLibraryAndTheQueue() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    const QString talk = folder + "/Talk.m4a", notes = folder + "/Notes.m4a";
    QVERIFY(MediaFixtures::bytes(talk, "t"));
    QVERIFY(MediaFixtures::bytes(notes, "n"));
    // Only Talk has a transcript on disk; Notes can be found by its name alone.
    awaitTask(FileTranscriptShelf::instance.write(talk, "We spoke about the harbour café."));
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    RecordingsLibrary library({folder, noLength, &transcripts});
    RecordingSearch search(library);
    awaitTask(library.read());
    // The search reads transcripts after the library read, so filtering waits until that is done.
    QTRY_VERIFY(!search.reading());
    QCOMPARE(search.filter(library.files(), "harb CAFE"), QStringList{talk});
    QCOMPARE(search.filter(library.files(), "notes"), QStringList{notes});

    // Found from memory: the transcript file is gone, unknown to anyone, and still found.
    QVERIFY(QFile::remove(FileTranscriptShelf::fileOf(talk)));
    QCOMPARE(search.filter(library.files(), "harbour"), QStringList{talk});

    // New words stored by the queue replace the old.
    QSignalSpy changed(&search, &RecordingSearch::changed);
    // Words saved through RecordingTranscripts reach the search and emit changed.
    awaitTask(transcripts.save(notes, "Shopping list: lemons"));
    QTRY_COMPARE(search.filter(library.files(), "lemon"), QStringList{notes});
    QVERIFY(!changed.isEmpty());
    // Queuing Talk makes one call to the scripted transcriber; completing it replaces the harbour
    // café words with the new ones.
    transcripts.queue({talk});
    QTRY_COMPARE(scripted.calls().size(), 1);
    scripted.last().answer.complete(QStringLiteral("A lecture on tides"));
    QTRY_COMPARE(search.filter(library.files(), "tides"), QStringList{talk});
    QCOMPARE(search.filter(library.files(), "harbour"), QStringList{});

    // Renamed: found by the new name with its words; the old name finds nothing.
    const RenameOutcome renamed = awaitTask(library.renameFile(notes, "Groceries"));
    QVERIFY(renamed.renamedTo);
    QTRY_COMPARE(search.filter(library.files(), "groc lemons"), QStringList{*renamed.renamedTo});
    QTRY_VERIFY(!search.reading());
    QCOMPARE(search.filter(library.files(), "notes"), QStringList{});

    // Deleted: gone from the search; a new recording is found by its name at once.
    awaitTask(library.remove(talk));
    QVERIFY(MediaFixtures::bytes(folder + "/Zoë's interview.m4a", "z"));
    awaitTask(library.read());
    QCOMPARE(search.filter(library.files(), "tides"), QStringList{});
    QCOMPARE(search.filter(library.files(), "zoes"), QStringList{folder + "/Zoë's interview.m4a"});
  }
};

QTEST_GUILESS_MAIN(RecordingSearchTest)
#include "recording_search_test.moc"
