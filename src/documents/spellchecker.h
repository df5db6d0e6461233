#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <memory>
#include <utility>

class Hunspell;
class QThread;

namespace mizro::documents {

/// Turkish spelling through Hunspell and the system's dictionary
/// (hunspell-tr). Without a dictionary every word counts as correct, so
/// nothing is underlined.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    /// Loads the dictionary now (about a second); invalid when it is missing.
    SpellChecker(const QString &affPath, const QString &dicPath, QObject *parent = nullptr);
    ~SpellChecker() override;

    /// The program's Turkish dictionary. It is loaded once, in the
    /// background, when an editor is first shown (load()), so that no editor
    /// waits for it; ready() tells when.
    static SpellChecker &turkish();
    /// Starts loading the Turkish dictionary if that has not begun.
    void load();
    /// Where the Turkish dictionary is looked for: MIZRO_HUNSPELL_DIR, then
    /// the system's folders. Empty when not found.
    static QString turkishDictionary();

    bool isValid() const { return m_hunspell != nullptr; }
    bool isCorrect(const QString &word);
    QStringList suggestions(const QString &word, int most = 8);
    /// The word counts as correct until the program ends.
    void ignore(const QString &word);
    /// The word counts as correct from now on, for this user: the Turkish
    /// dictionary keeps it in the user's settings.
    void addToDictionary(const QString &word);

    /// Words of a text that the dictionary does not know: start and length.
    /// Placeholders ([TARIH]), words beside digits and abbreviations (a
    /// short word before a dot) are not checked.
    QList<std::pair<int, int>> misspelled(const QString &text);
    /// The word at a position of a text: start and length, or (-1, 0).
    static std::pair<int, int> wordAt(const QString &text, int position);

signals:
    void ready();

private:
    SpellChecker();
    void take(std::shared_ptr<Hunspell> hunspell);
    /// At the program's end: a load under way finishes first.
    static void finishLoading();
    std::string encoded(const QString &word);

    std::shared_ptr<Hunspell> m_hunspell;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
    QHash<QString, bool> m_known;
    bool m_loading = false;
    QThread *m_loader = nullptr;
};

} // namespace mizro::documents
