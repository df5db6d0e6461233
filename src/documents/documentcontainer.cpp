/*
 * Holds at most one editable text document and the widgets around it: a formatting bar, a second
 * bar of document commands, a stack that switches between the editor and a paged view, and a find
 * bar. take() and discard() are the only ways the document is replaced, and discard() first points
 * every widget at a blank placeholder. State goes to Loaded by take(), Active by doVerb(-1), back
 * to Loaded by close(), and Empty by discard(); setState() enables the widgets to match. The page
 * setup held here drives the editor's wrap width, the page view, printing, export and inserted
 * pictures.
 */
#include "documentcontainer.h"

#include "documentedit.h"
#include "documentprinter.h"
#include "findbar.h"
#include "formattoolbar.h"
#include "pagesetupdialog.h"
#include "pageview.h"
#include "placeholdermerge.h"
#include "spellchecker.h"
#include "spellhighlighter.h"
#include "storeddocument.h"
#include "textdocument.h"

#include "ui/fileprompts.h"
#include "ui/messages.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QToolBar>
#include <QVBoxLayout>

namespace mizro::documents {

DocumentContainer::Error::Error(const QString &text)
    : std::runtime_error(text.toStdString()), m_text(text)
{
}

QString DocumentContainer::emptyContainerText()
{
    return QStringLiteral("Operation not allowed on an empty OLE container");
}

DocumentContainer::DocumentContainer(ui::Messages &messages, ui::FilePrompts &files,
                                     QWidget *parent)
    : QWidget(parent), m_messages(messages), m_files(files), m_edit(new DocumentEdit(this)),
      m_toolbar(new FormatToolBar(m_edit, this)),
      m_spell(new SpellHighlighter(SpellChecker::turkish(), m_edit, this)),
      m_nothing(std::make_unique<QTextDocument>())
{
    setObjectName(QStringLiteral("OleContainer1"));
    m_edit->setObjectName(QStringLiteral("DocumentEdit"));
    m_edit->setAcceptRichText(true);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    // The document's own commands on a second row: the formatting bar is
    // full, and these must not fall into its overflow.
    m_documentBar = new QToolBar(this);
    m_documentBar->setObjectName(QStringLiteral("DocumentToolBar"));
    m_documentBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each command goes on the document bar. One with a shortcut is also added to this widget with
    // WidgetWithChildrenShortcut, so Ctrl+F, Ctrl+H and Print fire only while the focus is inside
    // the container, and its tooltip names the key.
    const auto add = [this](const QString &text, const QString &name, const QKeySequence &key,
                            auto slot) {
        QAction *a = m_documentBar->addAction(text);
        a->setObjectName(name);
        a->setToolTip(text);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                          QLatin1Char(')'));
            addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_pageSetupAction = add(QStringLiteral("Sayfa Yapısı"), QStringLiteral("PageSetup"), {},
                            &DocumentContainer::editPageSetup);
    m_previewAction = add(QStringLiteral("Önizleme"), QStringLiteral("PrintPreview"), {},
                          &DocumentContainer::printPreview);
    m_printAction = add(QStringLiteral("Yazdır"), QStringLiteral("Print"), QKeySequence::Print,
                        &DocumentContainer::printDocument);
    m_pdfAction =
        add(QStringLiteral("PDF"), QStringLiteral("ExportPdf"), {}, &DocumentContainer::exportPdf);
    m_odtAction =
        add(QStringLiteral("ODT"), QStringLiteral("ExportOdt"), {}, &DocumentContainer::exportOdt);
    m_docxAction = add(QStringLiteral("DOCX"), QStringLiteral("ExportDocx"), {},
                       &DocumentContainer::exportDocx);
    // The ODT and DOCX actions stay enabled; exportAs() shows the clerk the same text when one is
    // chosen.
    if (!DocumentExport::officeAvailable()) {
        // Offered only with the engine; the button says what is missing.
        for (QAction *a : {m_odtAction, m_docxAction}) {
            a->setToolTip(DocumentExport::officeMissingText());
            a->setStatusTip(a->toolTip());
        }
    }
    m_pictureAction = add(QStringLiteral("Resim Ekle"), QStringLiteral("InsertPicture"), {},
                          &DocumentContainer::insertPicture);
    m_headerPictureAction =
        add(QStringLiteral("Üst Bilgi Resmi"), QStringLiteral("InsertHeaderPicture"), {},
            &DocumentContainer::insertHeaderPicture);
    m_pageView = new PageView(this);
    m_pageViewAction = add(QStringLiteral("Sayfa Görünümü"), QStringLiteral("PageView"), {},
                           [this](bool on) { showPages(on); });
    m_pageViewAction->setCheckable(true);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_zoomBox->setToolTip(QStringLiteral("Yakınlaştırma (Ctrl + tekerlek, Ctrl +, Ctrl -)"));
    // Each step is shown with a leading percent sign and carries its number as item data; for
    // example, 100 reads "%100".
    for (int z : PageView::zoomSteps())
        m_zoomBox->addItem(QStringLiteral("%%1").arg(z), z);
    m_zoomBox->setCurrentIndex(int(PageView::zoomSteps().indexOf(100)));
    m_zoomBox->setEnabled(false);
    m_documentBar->addWidget(m_zoomBox);
    // activated fires only for the clerk's choice, not for the setCurrentIndex calls below, so the
    // two connections do not feed each other.
    connect(m_zoomBox, &QComboBox::activated, this,
            [this](int i) { m_pageView->setZoom(m_zoomBox->itemData(i).toInt()); });
    connect(m_pageView, &PageView::zoomChanged, this, [this](int z) {
        const int i = m_zoomBox->findData(z);
        // A zoom that is not one of the listed steps has no item, so no entry can be selected for
        // it.
        if (i >= 0)
            m_zoomBox->setCurrentIndex(i);
        else
            m_zoomBox->setEditText(QStringLiteral("%%1").arg(z));
    });
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_edit);
    m_stack->addWidget(m_pageView);
    m_findBar = new FindBar(m_edit, this);
    m_findAction = add(QStringLiteral("Bul"), QStringLiteral("Find"),
                       QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_findBar->open(false); });
    m_replaceAction = add(QStringLiteral("Değiştir"), QStringLiteral("Replace"),
                          QKeySequence(Qt::CTRL | Qt::Key_H), [this] { m_findBar->open(true); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_documentBar);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_findBar);
    // The constructor ends through discard(), so the placeholder, the disabled widgets and the
    // Empty signal are set up the same way as after any later discard.
    discard();
}

DocumentContainer::~DocumentContainer()
{
    // The editor goes before the documents it shows: as a child widget it
    // would outlive them and touch them once more when it loses the focus.
    delete m_toolbar;
    delete m_edit;
}

void DocumentContainer::setState(State state)
{
    // A repeated state neither touches the widgets nor emits stateChanged.
    if (m_state == state)
        return;
    m_state = state;
    const bool active = state == State::Active;
    // Loaded shows the text read-only, with only the document bar usable. Active also opens the
    // text and the formatting bar. Empty disables both the editor and the document bar.
    m_edit->setReadOnly(!active);
    m_edit->setEnabled(state != State::Empty);
    m_toolbar->setEnabled(active);
    m_documentBar->setEnabled(state != State::Empty);
    emit stateChanged(state);
}

void DocumentContainer::showPages(bool on)
{
    // This is called both from the action and from discard(), so the check mark and the zoom box
    // are kept in step here.
    m_pageViewAction->setChecked(on);
    m_zoomBox->setEnabled(on);
    if (on) {
        m_pageView->setDocument(m_document.get(), m_page);
        m_stack->setCurrentWidget(m_pageView);
        m_pageView->setFocus();
    } else {
        // The page view drops its document pointer, so it holds none once discard() resets the
        // document.
        m_pageView->setDocument(nullptr, m_page);
        m_stack->setCurrentWidget(m_edit);
        m_edit->setFocus();
    }
}

void DocumentContainer::followPaper()
{
    // Only the paper geometry is measured, so the placeholder serves even while the container is
    // empty. The editor then wraps at the printable width, rounded.
    const PrintedPages pages(*m_nothing, m_page);
    m_edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_edit->setLineWrapColumnOrWidth(qRound(pages.paintRect().width()));
}

void DocumentContainer::discard()
{
    // Order matters: the page view and the editor are moved off the document, and the spell
    // checker released, before reset() frees it.
    if (m_pageViewAction->isChecked())
        showPages(false);
    m_edit->setDocument(m_nothing.get());
    m_spell->check(nullptr);
    m_document.reset();
    // The aspect goes back to the default for a blank or new document; loadFromStream() sets the
    // stored one afterwards.
    m_aspect = StoredDocument::ContentAspect;
    // In the constructor m_state already starts as Empty, and the early return in setState() would
    // otherwise skip the whole setup.
    m_state = State::Loaded; // setState below always tells the change
    setState(State::Empty);
}

void DocumentContainer::take(std::unique_ptr<TextDocument> document)
{
    discard();
    m_document = std::move(document);
    m_edit->setDocument(m_document.get());
    m_spell->check(m_document.get());
    // A newly taken document opens at its start, wraps at the paper's width and stays Loaded,
    // read-only, until doVerb(-1).
    m_edit->moveCursor(QTextCursor::Start);
    followPaper();
    m_toolbar->documentChanged();
    setState(State::Loaded);
}

void DocumentContainer::createObject(const QString &className)
{
    if (className != QLatin1String("Word.Document"))
        throw Error(QStringLiteral("Invalid class string"));
    // The page setup is reset to its defaults before the blank document is built from it, so
    // nothing of the previous layout carries over.
    m_page = PageSetup();
    take(StoredDocument::blank(m_page));
}

namespace {

// A busy cursor while a document opens, and for a long one a note that it
// is opening: the window cannot paint while the text is read and laid out.
class Opening {
public:
    Opening(QWidget *over, qsizetype bytes)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // About half a second of work on this machine.
        if (bytes < 1024 * 1024 || !over->isVisible())
            return;
        m_note = std::make_unique<QProgressDialog>(
            QStringLiteral("Karar metni açılıyor, lütfen bekleyiniz..."), QString(), 0, 0, over);
        m_note->setObjectName(QStringLiteral("OpeningNote"));
        m_note->setWindowModality(Qt::WindowModal);
        m_note->setMinimumDuration(0);
        m_note->show();
        // The note is painted now, before the load blocks the event loop. User input is held back
        // so the clerk cannot act on a half-loaded screen.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The cursor is restored on every way out, including an exception thrown by the load.
    ~Opening() { QApplication::restoreOverrideCursor(); }
    Opening(const Opening &) = delete;
    Opening &operator=(const Opening &) = delete;

private:
    std::unique_ptr<QProgressDialog> m_note;
};

} // namespace

void DocumentContainer::loadFromStream(const QByteArray &value)
{
    const Opening opening(this, value.size());
    // Discarding before the load means a thrown LoadError leaves the container Empty, which
    // textGetir() relies on.
    discard();
    StoredDocument::Loaded loaded = StoredDocument::load(value);
    m_page = loaded.page;
    take(std::move(loaded.document));
    // The aspect is set after take(), which resets it through discard().
    m_aspect = loaded.aspect;
}

void DocumentContainer::requireDocument() const
{
    if (m_state == State::Empty)
        throw Error(emptyContainerText());
}

QByteArray DocumentContainer::saveToStream()
{
    requireDocument();
    try {
        return StoredDocument::save(*m_document, m_page);
    } catch (const std::runtime_error &e) {
        // Any save failure is rethrown as Error, with the underlying message appended.
        throw Error(QStringLiteral("Karar metni kaydedilemedi: ") + QString::fromUtf8(e.what()));
    }
}

void DocumentContainer::doVerb(int verb)
{
    requireDocument();
    // Only verb -1 is understood; any other throws after the emptiness check.
    if (verb != -1)
        throw Error(QStringLiteral("Invalid verb"));
    setState(State::Active);
    m_edit->setFocus();
}

void DocumentContainer::close()
{
    requireDocument();
    setState(State::Loaded);
}

bool DocumentContainer::replaceLast(const QString &placeholder, const QString &text)
{
    requireDocument();
    return PlaceholderMerge::replaceLast(*m_document, placeholder, text);
}

DocumentContainer::Loaded DocumentContainer::textGetir(const QByteArray &value)
{
    // An empty value keeps whatever document is already loaded.
    if (value.isEmpty())
        return Loaded::Nothing;
    try {
        loadFromStream(value);
        return Loaded::Document;
    } catch (const StoredDocument::LoadError &e) {
        // loadFromStream() has already discarded, so only the failure kind is reported here. Other
        // exceptions discard explicitly.
        return e.failure() == StoredDocument::Failure::Legacy ? Loaded::Legacy : Loaded::Unreadable;
    } catch (const std::exception &) {
        discard();
        return Loaded::Unreadable;
    }
}

QTextDocument *DocumentContainer::document() const
{
    return m_document.get();
}

void DocumentContainer::setPageSetup(const PageSetup &page)
{
    m_page = page;
    if (m_document) {
        // The font is applied and the document flagged modified, so a changed page setup is stored
        // like an edit even when no text changed.
        StoredDocument::applyFont(*m_document, page);
        m_document->setModified(true);
    }
    followPaper();
    if (m_pageViewAction->isChecked())
        m_pageView->setDocument(m_document.get(), m_page);
}

bool DocumentContainer::printable()
{
    if (m_state != State::Empty)
        return true;
    // Every print and export command checks this first: an empty container gives a message, not an
    // exception.
    m_messages.error(this, emptyContainerText());
    return false;
}

void DocumentContainer::editPageSetup()
{
    if (!printable())
        return;
    PageSetupDialog dialog(m_page, this);
    if (dialog.exec() == QDialog::Accepted)
        setPageSetup(dialog.pageSetup());
}

void DocumentContainer::printPreview()
{
    if (!printable())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_page.pageLayout());
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Baskı Önizleme"));
    // The preview calls this whenever it regenerates its pages, for example after a settings
    // change, so the document is printed afresh each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *p) { DocumentPrinter::print(*m_document, m_page, *p); });
    preview.exec();
}

void DocumentContainer::printDocument()
{
    if (!printable())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_page.pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    // The range the dialog allows is 1 to the page count under the current page setup; rangeOf()
    // reads the clerk's choice back.
    dialog.setMinMax(1, DocumentPrinter::pageCount(*m_document, m_page));
    if (dialog.exec() != QDialog::Accepted)
        return;
    DocumentPrinter::print(*m_document, m_page, printer, DocumentPrinter::rangeOf(printer));
}

QString DocumentContainer::decisionFileName(bool committee, const QVariant &date,
                                            const QVariant &number)
{
    // For example, a committee, a date in 2026 and number 12 give "Encümen-2026-Karar-12.pdf". An
    // invalid date gives the year "0000", and a non-numeric number gives 0.
    const QDate d = date.toDate();
    return QStringLiteral("%1-%2-Karar-%3.pdf")
        .arg(committee ? QStringLiteral("Encümen") : QStringLiteral("Meclis"),
             d.isValid() ? QString::number(d.year()) : QStringLiteral("0000"),
             QString::number(number.toInt()));
}

void DocumentContainer::exportPdf()
{
    exportAs(DocumentExport::Format::Pdf);
}

void DocumentContainer::exportOdt()
{
    exportAs(DocumentExport::Format::Odt);
}

void DocumentContainer::exportDocx()
{
    exportAs(DocumentExport::Format::Docx);
}

void DocumentContainer::exportAs(DocumentExport::Format format)
{
    if (!printable())
        return;
    // PDF needs no office engine; ODT and DOCX stop here with a note when it is absent.
    if (format != DocumentExport::Format::Pdf && !DocumentExport::officeAvailable()) {
        m_messages.information(this, DocumentExport::officeMissingText());
        return;
    }
    const QString suffix = DocumentExport::suffix(format);
    const QString name = DocumentExport::formatName(format);
    // The proposed name keeps the base of fileName() with this format's suffix, so
    // "Encümen-2026-Karar-12.pdf" becomes "Encümen-2026-Karar-12.odt" for ODT.
    QString path =
        m_files.saveFile(this, name + QStringLiteral(" Olarak Kaydet"),
                         QFileInfo(fileName()).completeBaseName() + QLatin1Char('.') + suffix,
                         name + QStringLiteral(" dosyaları (*.") + suffix + QLatin1Char(')'));
    if (path.isEmpty())
        return;
    // A typed "karar" is saved as "karar.docx", while "karar.DOCX" is kept as it is, because the
    // check ignores case.
    if (!path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + suffix;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        DocumentExport::write(*m_document, m_page, format, path);
        QGuiApplication::restoreOverrideCursor();
    } catch (const DocumentExport::Error &e) {
        QGuiApplication::restoreOverrideCursor();
        m_messages.error(this, e.text(), e.details());
    } catch (const std::exception &e) {
        QGuiApplication::restoreOverrideCursor();
        m_messages.error(
            this, DocumentExport::formatName(format) + QStringLiteral(" dosyası yazılamadı."),
            QString::fromUtf8(e.what()));
    }
}

} // namespace mizro::documents

namespace mizro::documents {

QImage DocumentContainer::chosenPicture(const QString &caption)
{
    const QString path =
        m_files.openFile(this, caption, QString(), QStringLiteral("Resimler (*.png *.jpg *.jpeg)"));
    // A cancelled dialog gives a null image without a message; only an unreadable file is
    // reported.
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    // This applies the file's orientation metadata, so a camera picture is not inserted on its
    // side.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        m_messages.error(this, QStringLiteral("Resim okunamadı: ") + path, reader.errorString());
    return image;
}

void DocumentContainer::insertPicture()
{
    if (!printable() || m_state != State::Active)
        return;
    QImage image = chosenPicture(QStringLiteral("Resim Ekle"));
    if (image.isNull())
        return;
    // No wider than the text on paper; kept at no more than about 300 dpi,
    // so that a photograph does not swell the stored document.
    const PrintedPages pages(*m_document, m_page);
    // The room is the printable width less the document margin on both sides, and the height keeps
    // the picture's proportions.
    const double room = pages.paintRect().width() - 2 * m_document->documentMargin();
    const double width = qMin<double>(image.width(), room);
    const double height = image.height() * width / image.width();
    // For example, a 3000-pixel photograph in 600 of room shows 600 wide and is stored at 1800
    // pixels. A picture no wider than three times its shown width is kept whole.
    if (image.width() > width * 3)
        image = image.scaledToWidth(qRound(width * 3), Qt::SmoothTransformation);
    QTextImageFormat f;
    f.setName(TextDocument::imageUri(image));
    f.setWidth(width);
    f.setHeight(height);
    m_edit->textCursor().insertImage(f);
    m_edit->setFocus();
}

void DocumentContainer::insertHeaderPicture()
{
    if (!printable() || m_state != State::Active)
        return;
    QImage image = chosenPicture(QStringLiteral("Üst Bilgi Resmi"));
    if (image.isNull())
        return;
    // Printed at most 20 mm high: 300 dpi needs no more than this.
    if (image.height() > 240)
        image = image.scaledToHeight(240, Qt::SmoothTransformation);
    // The picture is stored as PNG bytes in a copy of the page setup. Going through setPageSetup()
    // marks the document modified and refreshes an open page view.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PageSetup page = m_page;
    page.headerImage = png;
    setPageSetup(page);
}

} // namespace mizro::documents
