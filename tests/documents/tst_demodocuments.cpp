// Demo templates and documents, and one decision's document exported by
// mizro-admin.

#include "documentfixture.h"

#include "documents/documentexport.h"
#include "documents/placeholdermerge.h"
#include "documents/storeddocument.h"
#include "ui/session.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace mizro;
using documents::DocumentExport;
using documents::PlaceholderMerge;
using Fixture = test::MeetingFixture;

namespace {

// Checks the demo data and the admin tool's export of a decision's document. Each body must have
// two templates that hold every placeholder exactly once, and a majority but not all of each
// body's decisions must hold a merged document. The export of one decision is run in each format,
// and its output file is read back as text. The tool must fail, writing no file, on a decision
// without a document and when the office engine cannot be found. run starts a program, waits up to
// 60 seconds, and returns its standard output, with the exit code if asked.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestDemoDocuments : public QObject {
    Q_OBJECT
private slots:
    void twoTemplatesPerBodyWithEveryPlaceholder()
    {
        test::TestSession t("2021", "14.001", true);
        for (const QString &type : QStringList{"E", "M"}) {
            // Exactly two templates of each type, among SNO 1 to 4.
            QCOMPARE(t.scalar("SELECT COUNT(*) FROM ORNEK WHERE TUR=:P1", {type}).toInt(), 2);
            for (int sno : {1, 2, 3, 4}) {
                // Only the templates of the type being checked are read in this pass.
                if (t.scalar("SELECT TUR FROM ORNEK WHERE SNO=:P1", {sno}).toString() != type)
                    continue;
                const QString text = Fixture::plainText(
                    t.scalar("SELECT ORNEK FROM ORNEK WHERE SNO=:P1", {sno}).toByteArray());
                for (const QString &p : PlaceholderMerge::placeholders())
                    QCOMPARE(text.count(p), 1);
            }
        }
    }

    void mostDecisionsHoldAMergedDocument_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("committee") << "EKAR";
        QTest::newRow("council") << "MKAR";
    }
    void mostDecisionsHoldAMergedDocument()
    {
        QFETCH(QString, table);
        test::TestSession t("2021", "14.001", true);
        const int all = t.scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        const int held =
            t.scalar(QString("SELECT COUNT(*) FROM %1 WHERE KARAR IS NOT NULL").arg(table)).toInt();
        // A majority of decisions hold a document, but at least one does not, which the export
        // test needs for its bare decision.
        QVERIFY(held > all / 2);
        QVERIFY(held < all);
        // The earliest meeting with a document, and its lowest-numbered decision that has one,
        // supplies both the summary and the merged text.
        const QVariant kayno =
            t.scalar(QString("SELECT MIN(KAYNO) FROM %1 WHERE KARAR IS NOT NULL").arg(table));
        const QString summary =
            t.scalar(QString("SELECT FIRST 1 OZET FROM %1 WHERE KAYNO=:P1 AND KARAR IS NOT NULL "
                             "ORDER BY KARNO")
                         .arg(table),
                     {kayno})
                .toString();
        const QString text = Fixture::plainText(
            t.scalar(QString("SELECT FIRST 1 KARAR FROM %1 WHERE KAYNO=:P1 AND KARAR IS NOT "
                             "NULL ORDER BY KARNO")
                         .arg(table),
                     {kayno})
                .toByteArray());
        QVERIFY(text.contains(summary));
        // A '[' left over would mean a placeholder was not replaced by the merge.
        QVERIFY(!text.contains('['));
        QVERIFY(text.contains(" - Belediye Başkanı"));
    }

    void exportOfOneDecision_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("odt") << "odt";
        QTest::newRow("docx") << "docx";
        QTest::newRow("html") << "html";
    }
    void exportOfOneDecision()
    {
        QFETCH(QString, format);
        // Only odt and docx need the office engine; pdf and html run without it.
        if ((format == "odt" || format == "docx") && !DocumentExport::officeAvailable())
            QSKIP("LibreOffice Writer (libreoffice-writer-nogui) is not installed");
        test::TestSession t("2021", "14.001", true);
        const QVariant kayno = t.scalar("SELECT MIN(KAYNO) FROM EKAR WHERE KARAR IS NOT NULL");
        const QVariant karno =
            t.scalar("SELECT MIN(KARNO) FROM EKAR WHERE KAYNO=:P1 AND KARAR IS NOT NULL", {kayno});
        const QString summary =
            t.scalar("SELECT OZET FROM EKAR WHERE KAYNO=:P1 AND KARNO=:P2", {kayno, karno})
                .toString();
        // A decision without a document, and its meeting, for the failing case further down.
        const QVariant bare = t.scalar("SELECT MIN(KARNO) FROM EKAR WHERE KARAR IS NULL");
        const QVariant bareMeeting = t.scalar("SELECT KAYNO FROM EKAR WHERE KARNO=:P1", {bare});
        const QString path = t.copy().path();
        // The embedded file is the tool's while it runs.
        t.session().database().disconnect();
        QTemporaryDir dir;
        const QString out = dir.filePath("karar." + format);
        int code = -1;
        // Exports the committee's decision to out; the format flag is "--" followed by the format
        // name.
        run(MIZRO_ADMIN,
            {"document", path, "--body", "E", "--kayno", kayno.toString(), "--karno",
             karno.toString(), "--" + format, out},
            &code);
        QCOMPARE(code, 0);
        QString text;
        // pdf text comes through pdftotext writing to stdout, given "-" as the output.
        if (format == "pdf")
            text = run("pdftotext", {out, "-"});
        else if (format == "odt")
            text = run("/usr/bin/python3",
                       {"-c",
                        "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                        "assert z.read('mimetype')==b'application/vnd.oasis.opendocument.text'\n"
                        "sys.stdout.write(z.read('content.xml').decode('utf-8'))",
                        out});
        else if (format == "docx")
            text = run("/usr/bin/python3",
                       {"-c",
                        "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                        "sys.stdout.write(z.read('word/document.xml').decode('utf-8'))",
                        out});
        else {
            // html is read as UTF-8 text as written.
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
        }
        // Only the summary's first 30 characters are looked for; on failure the first 400
        // characters of the output are shown.
        QVERIFY2(text.contains(summary.left(30)), qPrintable(text.left(400)));
        QVERIFY(text.contains("KARAAĞAÇLI BELEDİYESİ"));

        // A decision without a document says so.
        run(MIZRO_ADMIN,
            {"document", path, "--body", "E", "--kayno", bareMeeting.toString(), "--karno",
             bare.toString(), "--" + format, dir.filePath("bos")},
            &code);
        // Exit code 1 with no file at the given path.
        QCOMPARE(code, 1);
        QVERIFY(!QFile::exists(dir.filePath("bos")));
    }

    void officeFormatsWithoutTheEngineSaySo()
    {
        test::TestSession t("2021", "14.001", true);
        const QVariant kayno = t.scalar("SELECT MIN(KAYNO) FROM EKAR WHERE KARAR IS NOT NULL");
        const QVariant karno =
            t.scalar("SELECT MIN(KARNO) FROM EKAR WHERE KAYNO=:P1 AND KARAR IS NOT NULL", {kayno});
        const QString path = t.copy().path();
        t.session().database().disconnect();
        QTemporaryDir dir;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the tool at an office program that does not exist, so docx cannot be produced.
        env.insert("MIZRO_SOFFICE", "/nonexistent/soffice");
        p.setProcessEnvironment(env);
        p.start(MIZRO_ADMIN, {"document", path, "--body", "E", "--kayno", kayno.toString(),
                              "--karno", karno.toString(), "--docx", dir.filePath("k.docx")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        // The error on stderr must name the package to install, and no output file may be left
        // behind.
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("libreoffice-writer-nogui"));
        QVERIFY(!QFile::exists(dir.filePath("k.docx")));
    }
};

MIZRO_TEST_MAIN(TestDemoDocuments)
#include "tst_demodocuments.moc"
