// A 20-page decision with tables: loading it from its stored value, merging
// every placeholder, showing it in the editor, saving it to a stored value
// and writing it as PDF, ODT and DOCX; and the stored size against the HTML
// it holds. The editor is measured with the Turkish spell check at work (its
// dictionary's background load is measured apart). Then a 400-page one opened
// in the editor as a clerk opens it, and its page view. Medians in ms.
//
//   bench_documents [RUNS]

#include "benchsupport.h"
#include "documents/documentcontainer.h"
#include "documents/documentexport.h"
#include "documents/documentprinter.h"
#include "documents/flatodtwriter.h"
#include "documents/placeholdermerge.h"
#include "documents/spellchecker.h"
#include "documents/spellhighlighter.h"
#include "documents/storeddocument.h"
#include "longdecision.h"
#include "ui/fileprompts.h"
#include "ui/scriptedmessages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace mizro;
using documents::StoredDocument;

namespace {

QTextStream out(stdout);

// Builds the merge values shared by the plain merge and the editor merge, so both timings fill the
// same placeholders; fifteen members give the member list a full length to expand.
documents::MergeValues values()
{
    documents::MergeValues v;
    v.date = QDate(2021, 3, 9);
    v.decisionNumber = 412;
    v.meetingNumber = 37;
    v.orderNumber = 5;
    v.time = QTime(10, 30);
    v.summary = QStringLiteral("Çamlıca Mahallesi 338 ada 36 parsel sayılı taşınmazın satışı hk.");
    for (int i = 1; i <= 15; ++i)
        v.members.append(
            {QStringLiteral("Üye %1 Işıkoğlu").arg(i), QStringLiteral("Meclis Üyesi")});
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a platform even with no display; offscreen is set only when the caller has set
    // none, so a run can still pick its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // AA_Use96Dpi makes Qt assume 96 DPI instead of the screen's resolution, so the layout and the
    // page counts below do not change with the machine the bench runs on.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QStringList args = QApplication::arguments();
    // Accepts no argument or one positive run count. For example, "bench_documents 0" gives toInt
    // 0, which is below 1, and exits with 2; "--help" also gives toInt 0 but exits with 0.
    if (args.size() > 2 || (args.size() == 2 && args[1].toInt() < 1)) {
        out << "Kullanım: bench_documents [ÇALIŞTIRMA]\n";
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    // Fifteen runs when no count is given.
    const int runs = args.size() == 2 ? args[1].toInt() : 15;

    const documents::PageSetup page;
    auto source = StoredDocument::blank(page);
    // The returned count is printed both as sections and as tables in the header line, one table
    // per section.
    const int sections = fillLongDecision(*source, page, 20);
    const int pages = documents::DocumentPrinter::pageCount(*source, page);
    // Saved once, these bytes are the input of every load timing below, so each run parses exactly
    // the same stored value.
    const QByteArray stored = StoredDocument::save(*source, page);
    // Size of the HTML as UTF-8, set against the stored size in the ratio printed at the end;
    // 300000 stored bytes over 1200000 HTML bytes prints 0.25.
    const qsizetype htmlSize = source->toHtml().toUtf8().size();

    const double load = medianMs(runs, [&] { (void)StoredDocument::load(stored); });
    const documents::MergeValues v = values();
    // Each merge on a freshly loaded copy, loaded outside the timing.
    std::vector<std::unique_ptr<documents::TextDocument>> copies;
    // A merge changes the document it runs on, so each run needs its own untouched copy; loading
    // them all here keeps the load cost out of the merge median.
    for (int i = 0; i < runs; ++i)
        copies.push_back(StoredDocument::load(stored).document);
    // Advanced by each timed call, so the first call merges the first copy, the second the second,
    // and so on.
    size_t next = 0;
    const double merge =
        medianMs(runs, [&] { documents::PlaceholderMerge::run(v, *copies[next++]); });

    ui::ScriptedMessages messages;
    ui::ScriptedFilePrompts files;
    documents::DocumentContainer container(messages, files);
    // A fixed window size gives the layout a fixed text width, so line and page breaks match from
    // run to run.
    container.resize(1000, 700);
    // Started just before show, so the elapsed time covers the dictionary's background load from
    // the moment the editor appears.
    QElapsedTimer dictionary;
    dictionary.start();
    container.show();
    // The dictionary loads in the background; the figures below are with it.
    documents::SpellChecker &checker = documents::SpellChecker::turkish();
    // Pumps events until the checker becomes valid; stops at once when no Turkish dictionary is
    // found, and otherwise after 60 seconds, leaving the checker invalid.
    while (!checker.isValid() && !documents::SpellChecker::turkishDictionary().isEmpty() &&
           dictionary.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // A negative value stands for no dictionary; the spelling line and the dictionary line are
    // printed only when this is not negative.
    const double dictionaryMs = checker.isValid() ? double(dictionary.elapsed()) : -1;
    // What the editor does at a template choice: load, show, merge, show,
    // with the document laid out in its window.
    const double shown = medianMs(runs, [&] {
        // Each run starts from a new object, so text from the run before does not carry over into
        // the next.
        container.createObject(QStringLiteral("Word.Document"));
        container.textGetir(stored);
        container.doVerb(-1);
        // Here the merge works through the container's replaceLast callback instead of on a
        // document, so every placeholder is replaced inside the live editor.
        documents::PlaceholderMerge::run(
            v, [&](const QString &p, const QString &t) { return container.replaceLast(p, t); });
        container.doVerb(-1);
        // Handling pending events and then asking for the document size forces the layout to
        // finish inside this run's timing instead of spilling into the next run.
        QApplication::processEvents();
        (void)container.document()->documentLayout()->documentSize();
    });
    // The whole document is rehighlighted only when a dictionary is loaded; otherwise the figure
    // stays -1.
    const double spelling =
        checker.isValid() ? medianMs(runs, [&] { container.spellHighlighter()->rehighlight(); })
                          : -1;
    QByteArray saved;
    // Saves whatever the last shown run left in the editor, which is the merged decision.
    const double save = medianMs(runs, [&] { saved = container.saveToStream(); });
    QTemporaryDir dir;
    const double pdf = medianMs(runs, [&] {
        documents::DocumentPrinter::writePdf(*container.document(), container.pageSetup(),
                                             dir.filePath(QStringLiteral("karar.pdf")));
    });
    const double flat = medianMs(runs, [&] {
        (void)documents::FlatOdtWriter::write(*container.document(), container.pageSetup());
    });
    // Each office export starts the engine once: a few runs are enough.
    using documents::DocumentExport;
    // At most three runs, since each export starts the office engine anew.
    const int officeRuns = std::min(runs, 3);
    double odt = -1, docx = -1, start = -1;
    if (DocumentExport::officeAvailable()) {
        const auto exportMs = [&](const QTextDocument &d, DocumentExport::Format f) {
            return medianMs(officeRuns, [&] {
                DocumentExport::write(
                    d, container.pageSetup(), f,
                    dir.filePath(QStringLiteral("karar.") + DocumentExport::suffix(f)));
            });
        };
        odt = exportMs(*container.document(), DocumentExport::Format::Odt);
        docx = exportMs(*container.document(), DocumentExport::Format::Docx);
        // A one-word document leaves the export almost nothing to convert, so its time is mostly
        // the engine's start.
        QTextDocument tiny;
        tiny.setPlainText(QStringLiteral("Karar"));
        start = exportMs(tiny, DocumentExport::Format::Docx);
    }

    out << "Karar metni: " << pages << " sayfa, " << sections << " madde (" << sections
        << " tablo), " << runs << " çalıştırma, ortanca ms\n";
    out << QStringLiteral("  yükleme (saklı değerden)      %1\n").arg(load, 8, 'f', 1);
    out << QStringLiteral("  birleştirme (tüm alanlar)     %1\n").arg(merge, 8, 'f', 1);
    out << QStringLiteral("  yükle+göster+birleştir+göster %1   (hedef < 100)\n")
               .arg(shown, 8, 'f', 1);
    out << QStringLiteral("  kaydetme (saklı değere)       %1   (hedef < 50)\n")
               .arg(save, 8, 'f', 1);
    out << QStringLiteral("  PDF                           %1   (hedef < 500)\n")
               .arg(pdf, 8, 'f', 1);
    out << QStringLiteral("  düz ODT (LibreOffice girdisi)  %1\n").arg(flat, 8, 'f', 1);
    if (docx >= 0) {
        out << QStringLiteral("  ODT  (LibreOffice, %1 çalıştırma) %2\n")
                   .arg(officeRuns)
                   .arg(odt, 8, 'f', 1);
        out << QStringLiteral("  DOCX (LibreOffice, %1 çalıştırma) %2\n")
                   .arg(officeRuns)
                   .arg(docx, 8, 'f', 1);
        out << QStringLiteral("  DOCX tek paragraf (motorun açılışı) %1\n").arg(start, 8, 'f', 1);
    } else {
        out << QStringLiteral("  ODT/DOCX: LibreOffice Writer kurulu değil\n");
    }
    // Gated on the dictionary time rather than on the spelling figure, since both come from the
    // same check.
    if (dictionaryMs >= 0) {
        out << QStringLiteral("  yazım denetimi (tüm belge)    %1\n").arg(spelling, 8, 'f', 1);
        out << QStringLiteral("Türkçe sözlüğün arka planda yüklenmesi %1 ms\n")
                   .arg(dictionaryMs, 0, 'f', 0);
    }
    out << QStringLiteral("Saklı değer %1 bayt, içindeki HTML %2 bayt (oran %3)\n")
               .arg(stored.size())
               .arg(htmlSize)
               .arg(double(stored.size()) / double(htmlSize), 0, 'f', 2);
    out << QStringLiteral("Birleştirilmiş belge saklı değeri %1 bayt\n").arg(saved.size());

    // The long one: as many sections again as pages more.
    auto big = StoredDocument::blank(page);
    // Twenty times the sections of the short decision; its page count is measured below, not
    // assumed.
    const int bigSections = sections * 20;
    big->setHtml(decisionHtml(bigSections));
    const QByteArray bigStored = StoredDocument::save(*big, page);
    const int bigPages = documents::DocumentPrinter::pageCount(*big, page);
    // Freed before timing, so the building document's memory is not held during the loads.
    big.reset();
    // A fifth of the runs and at least one: 15 runs give 3, and 4 runs give 1.
    const int bigRuns = qMax(1, runs / 5);
    const double bigLoad = medianMs(bigRuns, [&] { (void)StoredDocument::load(bigStored); });
    // Load and show only, with no merge, as when a clerk opens a saved decision.
    const double bigShown = medianMs(bigRuns, [&] {
        container.createObject(QStringLiteral("Word.Document"));
        container.textGetir(bigStored);
        container.doVerb(-1);
        QApplication::processEvents();
        (void)container.document()->documentLayout()->documentSize();
    });
    // Two triggers turn the page view on and back off, so every run starts and ends in the same
    // view; the events in between let the page view lay out.
    const double bigPageView = medianMs(bigRuns, [&] {
        container.pageViewAction()->trigger();
        QApplication::processEvents();
        container.pageViewAction()->trigger();
    });
    out << QStringLiteral("Uzun karar metni: %1 sayfa, %2 madde, saklı değer %3 bayt, %4 "
                          "çalıştırma, ortanca ms\n")
               .arg(bigPages)
               .arg(bigSections)
               .arg(bigStored.size())
               .arg(bigRuns);
    out << QStringLiteral("  yükleme (saklı değerden)      %1\n").arg(bigLoad, 8, 'f', 1);
    out << QStringLiteral("  yükle+göster                  %1   (hedef < 3000)\n")
               .arg(bigShown, 8, 'f', 1);
    out << QStringLiteral("  sayfa görünümü aç+kapat       %1\n").arg(bigPageView, 8, 'f', 1);
    return 0;
}
