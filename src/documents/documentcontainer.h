#pragma once

#include "documentexport.h"
#include "pagesetup.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>

class QAction;
class QComboBox;
class QStackedWidget;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace mizro::ui {
class Messages;
class FilePrompts;
} // namespace mizro::ui

namespace mizro::documents {

class FindBar;
class PageView;
class FormatToolBar;
class SpellHighlighter;
class TextDocument;

/// The area of a screen that shows one decision or template document and
/// lets the clerk edit it in place: empty, or holding exactly one document.
/// Keeps its own working copy; the database changes only through the
/// screen's storing routine.
class DocumentContainer : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loaded, Active };

    /// An operation the container refused; text() is what the clerk sees.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString &text);
        const QString &text() const { return m_text; }

    private:
        QString m_text;
    };
    static QString emptyContainerText();

    DocumentContainer(ui::Messages &messages, ui::FilePrompts &files, QWidget *parent = nullptr);
    ~DocumentContainer() override;

    /// CreateObject: a new blank document of the class ("Word.Document").
    /// Throws Error for any other class.
    void createObject(const QString &className);
    /// LoadFromStream: the old document goes; a stored value becomes the
    /// document. On failure the container is empty and the error thrown
    /// (StoredDocument::LoadError).
    void loadFromStream(const QByteArray &value);
    /// SaveToStream: the stored value of the document. Throws Error on an
    /// empty container.
    QByteArray saveToStream();
    /// DoVerb -1: the document is shown and editable. Throws Error.
    void doVerb(int verb);
    State state() const { return m_state; }
    bool isEmpty() const { return m_state == State::Empty; }
    /// Close: the document stops being active; its edits stay here.
    void close();

    /// The automation call of the merge: replaces the last occurrence of the
    /// literal text, searching from the end without wrapping. False when it
    /// is absent. Throws Error on an empty container.
    bool replaceLast(const QString &placeholder, const QString &text);

    /// What the loading routine met.
    enum class Loaded { Nothing, Document, Unreadable, Legacy };
    /// TEXTGETIR: an empty value leaves the container as it is; any other is
    /// loaded, errors swallowed.
    Loaded textGetir(const QByteArray &value);

    /// Null when empty.
    QTextDocument *document() const;
    const PageSetup &pageSetup() const { return m_page; }
    void setPageSetup(const PageSetup &page);
    quint32 aspect() const { return m_aspect; }

    QTextEdit *editor() const { return m_edit; }
    FormatToolBar *toolBar() const { return m_toolbar; }
    SpellHighlighter *spellHighlighter() const { return m_spell; }
    QAction *pageSetupAction() const { return m_pageSetupAction; }
    QAction *previewAction() const { return m_previewAction; }
    QAction *printAction() const { return m_printAction; }
    QAction *pdfAction() const { return m_pdfAction; }
    QAction *odtAction() const { return m_odtAction; }
    QAction *docxAction() const { return m_docxAction; }
    QAction *findAction() const { return m_findAction; }
    QAction *replaceAction() const { return m_replaceAction; }
    FindBar *findBar() const { return m_findBar; }
    /// "Sayfa Görünümü": the pages as they will print, in place of the
    /// editing surface while it is on.
    QAction *pageViewAction() const { return m_pageViewAction; }
    PageView *pageView() const { return m_pageView; }
    QComboBox *zoomBox() const { return m_zoomBox; }

    // The print routines; an empty container says so.
    void editPageSetup();
    void printPreview();
    void printDocument();
    /// Asks for a file name and writes the document as PDF there.
    void exportPdf();
    /// The same as ODT or DOCX, through the office engine when installed.
    void exportOdt();
    void exportDocx();
    /// Asks for a PNG or JPEG file and puts the picture at the caret, no
    /// wider than the text between the margins.
    void insertPicture();
    QAction *pictureAction() const { return m_pictureAction; }
    /// Asks for a picture file for the top of every page, above the header.
    void insertHeaderPicture();
    QAction *headerPictureAction() const { return m_headerPictureAction; }
    /// The file name the PDF dialog proposes, asked when it opens
    /// ("karar.pdf" until set).
    void setFileName(std::function<QString()> name) { m_fileName = std::move(name); }
    QString fileName() const { return m_fileName ? m_fileName() : QStringLiteral("karar.pdf"); }
    /// A decision's file name: its body, year and number
    /// ("Encümen-2026-Karar-12.pdf").
    static QString decisionFileName(bool committee, const QVariant &date, const QVariant &number);

signals:
    void stateChanged(mizro::documents::DocumentContainer::State state);

private:
    void take(std::unique_ptr<TextDocument> document);
    std::function<QString()> m_fileName;
    void discard();
    void setState(State state);
    void showPages(bool on);
    /// The editor wraps its lines where the paper does.
    void followPaper();
    void requireDocument() const;
    /// Runs a print routine; an error becomes a message.
    bool printable();
    void exportAs(DocumentExport::Format format);

    ui::Messages &m_messages;
    ui::FilePrompts &m_files;
    QTextEdit *m_edit;
    FormatToolBar *m_toolbar;
    SpellHighlighter *m_spell;
    std::unique_ptr<TextDocument> m_document;
    std::unique_ptr<QTextDocument> m_nothing; // shown while empty
    PageSetup m_page;
    quint32 m_aspect = 1;
    State m_state = State::Empty;
    QAction *m_pageSetupAction;
    QAction *m_previewAction;
    QAction *m_printAction;
    QAction *m_pdfAction;
    QAction *m_odtAction;
    QAction *m_docxAction;
    QAction *m_findAction;
    QAction *m_pictureAction;
    QAction *m_headerPictureAction;
    /// A picture file the clerk chose, or a null image after telling why.
    QImage chosenPicture(const QString &caption);
    QAction *m_pageViewAction;
    PageView *m_pageView;
    QComboBox *m_zoomBox;
    QStackedWidget *m_stack;
    QToolBar *m_documentBar;
    QAction *m_replaceAction;
    FindBar *m_findBar;
};

} // namespace mizro::documents
