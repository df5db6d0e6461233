/*
 * Checks words with Hunspell and finds misspelled ones in text. A checker holds no dictionary
 * until take installs one, and until then every word counts as correct. The shared Turkish checker
 * from turkish() loads its dictionary on a low-priority thread, hands it over to the checker's own
 * thread by a queued call, and adds the user's saved words. Each verdict is cached per word in
 * m_known, which take clears and which ignore and addToDictionary fill with true. misspelled walks
 * the text by the same word characters as wordAt, passing over bracketed placeholders,
 * abbreviations, words touching digits and single letters.
 */
#include "spellchecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <hunspell.hxx>

namespace mizro::documents {

namespace {

// The words a user added to the Turkish dictionary.
const QString UserWords = QStringLiteral("Yazim/Sozluk");

QStringList userWords()
{
    // The saved words are a string list in the application's settings; a missing key gives an
    // empty list.
    return QSettings(QStringLiteral("RUFA"), QStringLiteral("MIZRO"))
        .value(UserWords)
        .toStringList();
}

bool isWordChar(const QString &text, int i)
{
    const QChar c = text.at(i);
    if (c.isLetter() || c.isMark())
        return true;
    // An apostrophe between letters belongs to the word (Ankara'nın).
    const bool apostrophe = c == QLatin1Char('\'') || c == QChar(0x2019);
    return apostrophe && i > 0 && i + 1 < text.size() && text.at(i - 1).isLetter() &&
           text.at(i + 1).isLetter();
}

} // namespace

SpellChecker::SpellChecker() = default;

// Here the dictionary is loaded at once on the calling thread; without both files the checker
// stays empty and judges every word correct.
SpellChecker::SpellChecker(const QString &affPath, const QString &dicPath, QObject *parent)
    : QObject(parent)
{
    if (QFileInfo::exists(affPath) && QFileInfo::exists(dicPath))
        take(std::make_shared<Hunspell>(QFile::encodeName(affPath).constData(),
                                        QFile::encodeName(dicPath).constData()));
}

SpellChecker::~SpellChecker() = default;

QString SpellChecker::turkishDictionary()
{
    QStringList dirs;
    // A directory set in the environment is the only one tried; otherwise the system folders are
    // searched in order, and the first holding both tr_TR files wins.
    const QString named = qEnvironmentVariable("MIZRO_HUNSPELL_DIR");
    if (!named.isEmpty())
        dirs << named;
    else
        dirs << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell/dicts")
             << QStringLiteral("/usr/share/myspell");
    for (const QString &dir : dirs) {
        const QString base = QDir(dir).filePath(QStringLiteral("tr_TR"));
        if (QFileInfo::exists(base + QStringLiteral(".aff")) &&
            QFileInfo::exists(base + QStringLiteral(".dic")))
            return base;
    }
    return {};
}

SpellChecker &SpellChecker::turkish()
{
    // Lives as long as the program: the loading thread may still run at its
    // end.
    static SpellChecker *const shared = new SpellChecker;
    return *shared;
}

void SpellChecker::load()
{
    // Only the shared Turkish checker loads, and only once: a call while loading or after the
    // dictionary arrived returns at once.
    if (m_loading || m_hunspell || this != &turkish())
        return;
    m_loading = true;
    const QString base = turkishDictionary();
    // m_loading is already set, so when no dictionary is found later calls do nothing either.
    if (base.isEmpty())
        return;
    // The dictionary travels in a shared pointer: freed even when the
    // program ends before it arrives.
    m_loader = QThread::create([this, base] {
        auto hunspell = std::make_shared<Hunspell>(
            QFile::encodeName(base + QStringLiteral(".aff")).constData(),
            QFile::encodeName(base + QStringLiteral(".dic")).constData());
        QMetaObject::invokeMethod(
            this, [this, hunspell] { take(hunspell); }, Qt::QueuedConnection);
    });
    // The thread is the checker's child, and finishLoading waits for it when the application
    // object goes away, so the loader does not run on during shutdown.
    m_loader->setParent(this);
    qAddPostRoutine(&SpellChecker::finishLoading);
    m_loader->start(QThread::LowPriority);
}

void SpellChecker::finishLoading()
{
    if (QThread *loader = turkish().m_loader)
        loader->wait();
}

void SpellChecker::take(std::shared_ptr<Hunspell> hunspell)
{
    // The dictionary names its own encoding (hunspell-tr: UTF-8; older ones
    // ISO8859-9).
    const QByteArray encoding = QByteArray::fromStdString(hunspell->get_dict_encoding());
    // Stateless converters treat each word on its own, so a word's bytes never depend on the word
    // before.
    m_encoder = QStringEncoder(encoding.constData(), QStringConverter::Flag::Stateless);
    m_decoder = QStringDecoder(encoding.constData(), QStringConverter::Flag::Stateless);
    // An encoding Qt cannot convert leaves the checker without a dictionary, so it keeps taking
    // every word as correct.
    if (!m_encoder.isValid() || !m_decoder.isValid())
        return;
    m_hunspell = std::move(hunspell);
    // Emptying the cache also forgets words ignored before the dictionary arrived.
    m_known.clear();
    if (this == &turkish())
        for (const QString &w : userWords())
            m_hunspell->add(encoded(w));
    emit ready();
}

std::string SpellChecker::encoded(const QString &word)
{
    const QByteArray bytes = m_encoder.encode(word);
    // A word with a character the code page lacks gives an empty string, which isCorrect takes as
    // correct and suggestions as giving nothing; resetState clears the error for the next word.
    if (m_encoder.hasError()) {
        m_encoder.resetState();
        return {};
    }
    return bytes.toStdString();
}

bool SpellChecker::isCorrect(const QString &word)
{
    if (!m_hunspell)
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd())
        return *known;
    const std::string w = encoded(word);
    // A word the dictionary's code page cannot hold is not judged.
    const bool correct = w.empty() || m_hunspell->spell(w);
    // Both verdicts are cached, so each distinct word reaches Hunspell once until the next take.
    m_known.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word, int most)
{
    QStringList out;
    if (!m_hunspell)
        return out;
    const std::string w = encoded(word);
    if (w.empty())
        return out;
    // Suggestions come in the dictionary's encoding and are decoded; at most the given number are
    // kept.
    for (const std::string &s : m_hunspell->suggest(w)) {
        if (out.size() >= most)
            break;
        out << m_decoder.decode(QByteArray::fromStdString(s));
    }
    return out;
}

void SpellChecker::ignore(const QString &word)
{
    m_known.insert(word, true);
}

void SpellChecker::addToDictionary(const QString &word)
{
    m_known.insert(word, true);
    if (m_hunspell)
        m_hunspell->add(encoded(word));
    // Only the shared Turkish checker saves the word, and only when it is not saved yet; another
    // checker keeps it for this session only.
    if (this != &turkish())
        return;
    QStringList words = userWords();
    if (words.contains(word))
        return;
    words << word;
    QSettings(QStringLiteral("RUFA"), QStringLiteral("MIZRO")).setValue(UserWords, words);
}

std::pair<int, int> SpellChecker::wordAt(const QString &text, int position)
{
    // An out-of-range position, or one with no word on either side, gives start -1 and length 0.
    // E.g. in "ev kapı" position 2 is just after "ev" and gives (0, 2).
    if (position < 0 || position > text.size())
        return {-1, 0};
    int start = position;
    // A click just after a word's last letter still means that word.
    if (start == text.size() || !isWordChar(text, start)) {
        if (start == 0 || !isWordChar(text, start - 1))
            return {-1, 0};
        --start;
    }
    while (start > 0 && isWordChar(text, start - 1))
        --start;
    int end = start;
    while (end < text.size() && isWordChar(text, end))
        ++end;
    return {start, end - start};
}

QList<std::pair<int, int>> SpellChecker::misspelled(const QString &text)
{
    QList<std::pair<int, int>> out;
    if (!m_hunspell)
        return out;
    bool placeholder = false;
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // Square brackets switch the placeholder flag, so words inside [TARIH] and the like are
        // never reported; a bracket left open silences the rest of the text.
        if (c == QLatin1Char('['))
            placeholder = true;
        else if (c == QLatin1Char(']'))
            placeholder = false;
        if (!isWordChar(text, i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < text.size() && isWordChar(text, end))
            ++end;
        // Letters touching a digit, such as the a in 12a, are not checked.
        const bool nextToDigit =
            (i > 0 && text.at(i - 1).isDigit()) || (end < text.size() && text.at(end).isDigit());
        // Short words before a dot are abbreviations (hk., Müd., vb.): the
        // dictionary knows none.
        const bool abbreviation =
            end - i <= 4 && end < text.size() && text.at(end) == QLatin1Char('.');
        // Single letters are never reported; a word reaches isCorrect only when none of the skips
        // applies, and a misspelled one is reported as its start and length.
        if (!placeholder && !nextToDigit && !abbreviation && end - i > 1 &&
            !isCorrect(text.mid(i, end - i)))
            out.append({i, end - i});
        i = end;
    }
    return out;
}

} // namespace mizro::documents
