// The decision ledger: the report built from the period's meetings, their
// attendance and decisions, and the screen that lists and prints it.

#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "pdfwords.h"
#include "reports/ledgerrules.h"
#include "reports/ledgerscreen.h"
#include "reports/reportpreview.h"
#include "reports/reportrenderer.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

using namespace mizro;
using namespace mizro::reports;
using Kind = PlacedBand::Kind;

using Members = QVector<QPair<QString, QString>>;

namespace {

// Maps the boolean column of the data-driven tests onto one of the two bodies, so each row runs
// the same steps against the committee or the council tables.
const ui::Body &bodyOf(bool committee)
{
    return committee ? ui::Body::committee() : ui::Body::council();
}

// Inserts one meeting into the body's meeting table. KAYNO is the key that decisions and
// attendance rows point at, and OTRNO is the number printed in the meeting band. SAAT and TUR are
// always '10:30' and '1', which is why the expected bands below carry "10:30" and "1".
void meeting(test::TestSession &t, const ui::Body &b, int kayno, int otrno, const QDate &date,
             const QString &description = "OTURUM")
{
    t.exec(QString("INSERT INTO %1 (KAYNO,OTRNO,TARIH,SAAT,TUR,ACIK) "
                   "VALUES (:P1,:P2,:P3,'10:30','1',:P4)")
               .arg(b.meetingTable),
           {kayno, otrno, date, description});
}

// Committee decisions go to EKAR with EVSAY set to 9000 + KARNO, so decision 7 carries incoming
// paper 9007 and decision 1 carries 9001. Council decisions go to MKAR, which has no EVSAY column.
// The date is left null unless the caller gives one.
void decision(test::TestSession &t, const ui::Body &b, int kayno, int karno, int sno,
              const QString &summary, const QVariant &date = QVariant())
{
    if (b.isCommittee())
        t.exec("INSERT INTO EKAR (KAYNO,KARNO,SNO,OZET,EVSAY,TARIH) "
               "VALUES (:P1,:P2,:P3,:P4,:P5,:P6)",
               {kayno, karno, sno, summary, 9000 + karno, date});
    else
        t.exec("INSERT INTO MKAR (KAYNO,KARNO,SNO,OZET,TARIH) VALUES (:P1,:P2,:P3,:P4,:P5)",
               {kayno, karno, sno, summary, date});
}

// Member rows are keyed by year and member code, so the same code can name different people in
// different years; DUR is always 'A'.
void member(test::TestSession &t, const ui::Body &b, int year, int code, const QString &name,
            const QString &title)
{
    t.exec(QString("INSERT INTO %1 (YIL,UKOD,ADSOY,UNVANI,DUR) VALUES (:P1,:P2,:P3,:P4,'A')")
               .arg(b.memberTable),
           {year, code, name, title});
}

// Links a meeting's KAYNO to a member code. Nothing requires the code to have a member row;
// threeAttendanceRowsPrintReversed relies on that.
void attends(test::TestSession &t, const ui::Body &b, int kayno, int code)
{
    t.exec(QString("INSERT INTO %1 (KAYNO,UKOD) VALUES (:P1,:P2)").arg(b.attendanceTable),
           {kayno, code});
}

/// The texts of every band of a kind, in print order.
QVector<QStringList> texts(const ReportDocument &doc, Kind kind)
{
    // Walks every page, so a meeting band repeated at the top of a later page is collected once
    // for each page it appears on.
    QVector<QStringList> out;
    for (const ReportPage &p : doc.pages)
        for (const PlacedBand &band : p.bands)
            if (band.kind == kind)
                out << band.texts;
    return out;
}

// Meeting band texts: OTRNO, TARIH, SAAT, TUR, ACIK, member box.
constexpr int MemberBox = 5;

QStringList gridColumn(LedgerScreen &screen, int column)
{
    QStringList out;
    QAbstractItemModel *m = screen.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, column)).toString();
    // Sorted so that comparisons do not depend on the grid's row order; gridRows keeps the order
    // for the tests that check it.
    out.sort();
    return out;
}

/// The grid's rows as shown, each "meeting/decision".
QStringList gridRows(LedgerScreen &screen)
{
    QStringList out;
    QAbstractItemModel *m = screen.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 0)).toString() + "/" + m->data(m->index(r, 2)).toString();
    return out;
}

/// The book's rows in print order: "M<meeting number>" for a meeting band
/// ("+" when repeated), the decision number for a decision band.
QStringList bookRows(const ReportDocument &doc)
{
    // Title and other band kinds are skipped. For a meeting band texts[0] is OTRNO, so a repeated
    // band of meeting 2 gives "M2+"; for a decision band it is the decision number.
    QStringList out;
    for (const ReportPage &p : doc.pages)
        for (const PlacedBand &band : p.bands) {
            if (band.kind == Kind::Detail)
                out << "M" + band.texts[0] + (band.continued ? "+" : "");
            else if (band.kind == Kind::SubDetail)
                out << band.texts[0];
        }
    return out;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    // Waits at most 60 seconds and returns only what the tool wrote to standard output, decoded as
    // UTF-8; standard error is dropped.
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A page of a PDF as a PNG beside it, to look at (MIZRO_KEEP_PAGES=DIR).
void keepPage(const QString &pdf, int page, const QString &name)
{
    const QString dir = qEnvironmentVariable("MIZRO_KEEP_PAGES");
    // Without the variable nothing is written, so ordinary runs leave no files behind.
    if (dir.isEmpty())
        return;
    // The same number passed to -f and -l renders just that page at 80 dpi; -singlefile drops
    // pdftoppm's page suffix, so the image is named DIR/name.png.
    QProcess::execute("pdftoppm", {"-png", "-r", "80", "-singlefile", "-f", QString::number(page),
                                   "-l", QString::number(page), pdf, dir + "/" + name});
}

// A fixed moment handed to LedgerRules::setClock, so the closing page's "Basım tarihi" can be
// compared as an exact string.
const QDateTime PrintedAt(QDate(2026, 1, 5), QTime(14, 7));

} // namespace

// Each slot opens its own TestSession for a working year, fills the tables through the helpers
// above, and checks either the ReportDocument from LedgerRules::build, the LedgerScreen driven
// through a ScriptedDialogRunner, or a PDF written by ReportRenderer and read back with the
// poppler tools.
class TestLedger : public QObject {
    Q_OBJECT
private slots:
    void periodWithoutMeetings()
    {
        test::TestSession t("2025");
        const ReportDocument doc = LedgerRules(t.db(), ui::Body::committee()).build("2025", 0);
        QCOMPARE(doc.pageCount(), 2); // and the closing page
        // Three bands: the title, one meeting band and one decision band. An empty period still
        // prints a blank row of each.
        QCOMPARE(doc.pages[0].bands.size(), 3);
        QCOMPARE(doc.band(Kind::Title).elements.first().text, "ENCÜMEN KARAR DEFTERİ");
        // QStringList(6) is six empty strings, one for each meeting band text, including the
        // member box.
        QCOMPARE(texts(doc, Kind::Detail), QVector<QStringList>{QStringList(6)});
        // Likewise three empty texts for the blank decision band.
        QCOMPARE(texts(doc, Kind::SubDetail), QVector<QStringList>{QStringList(3)});
    }

    // One meeting with members and no decision, one with a decision and
    // nobody present.
    void meetingWithoutDecisionsOrAttendance()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        meeting(t, b, 1, 1, QDate(2025, 2, 4), "İLK");
        meeting(t, b, 2, 2, QDate(2025, 2, 11), "İKİNCİ");
        member(t, b, 2025, 1, "Ayşe KAYA", "Başkan");
        attends(t, b, 1, 1);
        decision(t, b, 2, 1, 1, "Yol yapımı");
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0);
        const QVector<QStringList> meetings = texts(doc, Kind::Detail);
        QCOMPARE(meetings.size(), 2);
        // The member box joins each present member as name, space, title and ", ". With one member
        // that gives "Ayşe KAYA Başkan, ".
        QCOMPARE(meetings[0],
                 (QStringList{"1", "04/02/2025", "10:30", "1", "İLK", "Ayşe KAYA Başkan, "}));
        // Meeting 2 has no attendance rows, so its box is empty rather than missing.
        QCOMPARE(meetings[1][MemberBox], "");
        // Meeting 1 has no decisions yet still gets a blank decision band. Meeting 2's decision
        // shows number 1, EVSAY 9001 and the summary.
        QCOMPARE(texts(doc, Kind::SubDetail),
                 (QVector<QStringList>{QStringList(3), {"1", "9001", "Yol yapımı"}}));
        // Bands in print order: meeting, its (empty) decision, meeting, decision.
        QStringList order;
        for (const PlacedBand &band : doc.pages[0].bands)
            order << QString::number(int(band.kind));
        QCOMPARE(order.join(""), "01212");
    }

    // Rows read A, B, C: the box names C first; a row without its member
    // adds a blank and ", ".
    void memberTextInReverseOrder_data()
    {
        // Each pair is a name and a title, in the order the rows are read.
        QTest::addColumn<Members>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << Members{} << "";
        // "C c" has an empty title, so it still gets its separating space before ", ", giving "C c
        // , ".
        QTest::newRow("three") << Members{{"A a", "Üye"}, {"B b", "Başkan"}, {"C c", ""}}
                               << "C c , B b Başkan, A a Üye, ";
        // The empty second pair stands for an attendance row with no member; it becomes " , " and,
        // being read last, is printed first.
        QTest::newRow("member row missing") << Members{{"A", "T"}, {"", ""}} << " , A T, ";
    }

    void memberTextInReverseOrder()
    {
        QFETCH(Members, rows);
        QFETCH(QString, expected);
        // memberText is static and takes only the pairs, so the reversal and separators can be
        // checked without a database.
        QCOMPARE(LedgerRules::memberText(rows), expected);
    }

    void threeAttendanceRowsPrintReversed()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::council();
        meeting(t, b, 5, 1, QDate(2025, 6, 4));
        member(t, b, 2025, 1, "Ali VELİ", "Başkan");
        member(t, b, 2025, 2, "Şükrü ÇELİK", "Üye");
        member(t, b, 2025, 3, "Gülşen ÖZ", "Üye");
        for (int code : {1, 2, 3})
            attends(t, b, 5, code);
        // This attendance row joins no member, so it prints as the leading blank " , " in the
        // expected box. The three named members follow in reverse of their insertion order.
        attends(t, b, 5, 9); // nobody has number 9
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0);
        QCOMPARE(texts(doc, Kind::Detail)[0][MemberBox],
                 " , Gülşen ÖZ Üye, Şükrü ÇELİK Üye, Ali VELİ Başkan, ");
    }

    // The member box printed every year's holder of a member number.
    void memberBoxNamesOnlyTheMeetingsYear_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::newRow("committee") << true;
        QTest::newRow("council") << false;
    }

    void memberBoxNamesOnlyTheMeetingsYear()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t("2024");
        // Members with code 1 exist in three years. Only the 2024 holder matches the meeting's
        // year, so the two others must not appear in the box.
        member(t, b, 2023, 1, "Eski KİŞİ", "Üye");
        member(t, b, 2024, 1, "Ayşe KAYA", "Başkan");
        member(t, b, 2025, 1, "Yeni KİŞİ", "Üye");
        meeting(t, b, 1, 1, QDate(2024, 3, 5));
        attends(t, b, 1, 1);
        const ReportDocument doc = LedgerRules(t.db(), b).build("2024", 0);
        QCOMPARE(texts(doc, Kind::Detail)[0][MemberBox], "Ayşe KAYA Başkan, ");
    }

    void councilFourthColumnIsTheOrderNumber_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<QString>("fourth");
        QTest::addColumn<QString>("title");
        // Decision 7 with SNO 3: the committee's fourth column shows EVSAY 9007 from the decision
        // helper, the council's shows SNO 3.
        QTest::newRow("committee: incoming paper") << true << "9007"
                                                   << "ENCÜMEN KARAR DEFTERİ";
        QTest::newRow("council: order number") << false << "3"
                                               << "MECLİS KARAR DEFTERİ";
    }

    void councilFourthColumnIsTheOrderNumber()
    {
        QFETCH(bool, committee);
        QFETCH(QString, fourth);
        QFETCH(QString, title);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t("2025");
        meeting(t, b, 1, 1, QDate(2025, 1, 7));
        decision(t, b, 1, 7, 3, "Özet");
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0);
        // The two bodies use different layouts, and the title band's first element carries each
        // body's caption.
        QCOMPARE(doc.layout.name, committee ? "TQRENCDEF" : "TQRMECDEF");
        QCOMPARE(doc.band(Kind::Title).elements.first().text, title);
        QCOMPARE(texts(doc, Kind::SubDetail)[0], (QStringList{"7", fourth, "Özet"}));
        // The fourth column stands under "Evrak No" in both.
        const QVector<ReportElement> &elements = doc.band(Kind::SubDetail).elements;
        int label = 0;
        // Finds the "Evrak No" label among the decision band's elements. The element right after
        // it must exist and name the field printed there.
        while (label < elements.size() && elements[label].text != "Evrak No")
            ++label;
        QVERIFY(label + 1 < elements.size());
        QCOMPARE(elements[label + 1].text, committee ? "EVSAY" : "SNO");
    }

    // While the ledger is built another clerk adds a decision to a later
    // meeting: the ledger shows the moment it began.
    void readsOneMoment()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        meeting(t, b, 1, 1, QDate(2025, 1, 7));
        meeting(t, b, 2, 2, QDate(2025, 1, 14));
        decision(t, b, 2, 1, 1, "Önce");
        // A second connection to the session's database file, used to write while the ledger is
        // being built.
        db::Database other;
        other.setDatabaseName(t.copy().path());
        other.connect();
        int calls = 0;
        // The callback passed to build is called as the build makes progress. On its first call
        // only, the second connection adds decision 2 "Sonra" to meeting 2; returning true lets
        // the build go on.
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0, [&](int) {
            if (calls++ == 0)
                db::Query(other, "INSERT INTO EKAR (KAYNO,KARNO,SNO,OZET) VALUES (2,2,2,'Sonra')")
                    .exec();
            return true;
        });
        // The insert did reach the table, so the ledger's omission of it below comes from reading
        // one moment, not from a failed write.
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM EKAR").toInt(), 2);
        QStringList summaries;
        for (const QStringList &d : texts(doc, Kind::SubDetail))
            summaries << d[2];
        // The first entry is meeting 1's blank decision band; "Sonra" is absent.
        QCOMPARE(summaries, (QStringList{"", "Önce"}));
    }

    void monthFilter()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        meeting(t, b, 1, 1, QDate(2025, 3, 4));
        meeting(t, b, 2, 2, QDate(2025, 4, 1));
        // A March meeting of 2024: it must be left out by the year even when the month filter is
        // March.
        meeting(t, b, 3, 1, QDate(2024, 3, 5));
        decision(t, b, 1, 1, 1, "Mart");
        decision(t, b, 2, 2, 1, "Nisan");
        decision(t, b, 3, 1, 1, "Geçen yıl");
        QStringList months;
        // Month 0 means the whole year. Month 5 has no meetings and yields no decision bands, so
        // its joined text is empty.
        for (int month : {0, 3, 4, 5}) {
            const ReportDocument doc = LedgerRules(t.db(), b).build("2025", month);
            QStringList s;
            for (const QStringList &d : texts(doc, Kind::SubDetail))
                s << d[2];
            months << s.join('+');
        }
        QCOMPARE(months, (QStringList{"Mart+Nisan", "Mart", "Nisan", ""}));

        ui::ScriptedDialogRunner dialogs;
        LedgerScreen screen(t.session(), b, dialogs);
        screen.show();
        // Thirteen entries: "TÜMÜ" at index 0, then the twelve months, so an index equals its
        // month number.
        QCOMPARE(screen.monthSelector()->count(), 13);
        QCOMPARE(screen.monthSelector()->currentText(), "TÜMÜ");
        // Column 3 holds the decision summaries.
        QCOMPARE(gridColumn(screen, 3), (QStringList{"Mart", "Nisan"}));
        screen.monthSelector()->setFocus();
        // Each Down press moves the selection one entry; three presses land on index 3, which the
        // screen keeps as keptMonth.
        QTest::keyClick(screen.monthSelector(), Qt::Key_Down); // OCAK
        QTest::keyClick(screen.monthSelector(), Qt::Key_Down); // ŞUBAT
        QTest::keyClick(screen.monthSelector(), Qt::Key_Down); // MART
        QCOMPARE(screen.keptMonth(), 3);
        QCOMPARE(gridColumn(screen, 3), QStringList{"Mart"});
    }

    // The grid reads the year of the meeting's date, not the decision's own.
    void gridUsesTheMeetingsDate()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::council();
        meeting(t, b, 1, 4, QDate(2025, 5, 7));
        // One decision has no date and the other an old one. Both still belong to 2025 through
        // their meeting's date.
        decision(t, b, 1, 1, 1, "Tarihsiz");
        decision(t, b, 1, 2, 2, "Eski tarihli", QDate(2019, 1, 1));
        ui::ScriptedDialogRunner dialogs;
        LedgerScreen screen(t.session(), b, dialogs);
        screen.show();
        // No message may be shown while the grid loads; on failure the last message is printed.
        QVERIFY2(t.messages().entries().isEmpty(), qPrintable(t.messages().last()));
        QCOMPARE(gridColumn(screen, 3), (QStringList{"Eski tarihli", "Tarihsiz"}));
        // Both rows show OTRNO 4, not the meeting's KAYNO 1.
        QCOMPARE(gridColumn(screen, 0), (QStringList{"4", "4"}));
        QCOMPARE(screen.grid()->model()->headerData(2, Qt::Horizontal).toString(), "K.No");
    }

    void cancelledPrintDialogLeavesTheFlagClear()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        meeting(t, b, 1, 1, QDate(2025, 3, 4));
        decision(t, b, 1, 1, 1, "Mart");
        ui::ScriptedDialogRunner dialogs;
        QStringList shown;
        int previewPages = -1;
        bool fitsPage = false;
        bool accept = false;
        // The script stands in for every modal dialog: it records each dialog's class and, for the
        // preview, its page count and zoom mode, then accepts or rejects depending on accept.
        dialogs.setScript([&](QDialog &d) {
            shown << d.metaObject()->className();
            if (auto *preview = qobject_cast<ReportPreview *>(&d)) {
                previewPages = preview->previewWidget()->pageCount();
                fitsPage = preview->previewWidget()->zoomMode() == QPrintPreviewWidget::FitInView;
            }
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        LedgerScreen screen(t.session(), b, dialogs);
        // Clears the session flag first, so any true value below comes from this screen's
        // printing.
        t.session().setLedgerPrinted(false);
        screen.show();
        screen.printButton()->click();
        // Rejecting the print dialog stops there: no preview is shown and neither flag is set.
        QCOMPARE(shown, QStringList{"QPrintDialog"});
        QVERIFY(!t.session().ledgerPrinted());
        QVERIFY(!screen.printedOnce());

        // Second attempt with the print dialog accepted, which leads on to the preview.
        accept = true;
        screen.printButton()->click();
        QCOMPARE(shown,
                 (QStringList{"QPrintDialog", "QPrintDialog", "mizro::reports::ReportPreview"}));
        QCOMPARE(previewPages, 2); // the ledger's page and the closing page
        QVERIFY(fitsPage);
        QVERIFY(t.session().ledgerPrinted());
        QVERIFY(screen.printedOnce());
        QVERIFY(t.messages().entries().isEmpty());
    }

    // İptal in the progress of a long ledger: no preview, nothing left open.
    void cancellingTheBuildingShowsNoPreview()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        meeting(t, b, 1, 1, QDate(2025, 3, 4));
        meeting(t, b, 2, 2, QDate(2025, 3, 11));
        ui::ScriptedDialogRunner dialogs;
        QStringList shown;
        dialogs.setScript([&](QDialog &d) {
            shown << d.metaObject()->className();
            return int(QDialog::Accepted);
        });
        LedgerScreen screen(t.session(), b, dialogs);
        // A zero delay lets the progress dialog appear at once, even for this two-meeting ledger.
        screen.setProgressDelay(0);
        screen.show();
        bool progressShown = false;
        // click() runs the build synchronously; this zero-time timer fires from the event
        // processing during the build, finds the progress dialog by object name and cancels it.
        QTimer::singleShot(0, &screen, [&] {
            if (auto *p = screen.findChild<QProgressDialog *>("ReportProgress")) {
                progressShown = p->isVisible();
                p->cancel();
            }
        });
        screen.printButton()->click();
        QVERIFY(progressShown);
        QCOMPARE(shown, QStringList{"QPrintDialog"});
        // After the cancel the progress dialog no longer exists as a child of the screen.
        QVERIFY(!screen.findChild<QProgressDialog *>("ReportProgress"));
        QVERIFY(t.messages().entries().isEmpty());
    }

    // After a printing the grid follows the kept month, even where the
    // committee's opening had put the selector back on "TÜMÜ".
    void selectorAfterPrinting()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        meeting(t, b, 1, 1, QDate(2025, 3, 4));
        meeting(t, b, 2, 2, QDate(2025, 4, 1));
        decision(t, b, 1, 1, 1, "Mart");
        decision(t, b, 2, 2, 1, "Nisan");
        ui::ScriptedDialogRunner dialogs;
        dialogs.setScript([](QDialog &) { return int(QDialog::Accepted); });
        LedgerScreen screen(t.session(), b, dialogs);
        screen.show();
        screen.monthSelector()->setFocus();
        // Four Down presses select NİSAN, index 4, which the screen keeps as its month.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(screen.monthSelector(), Qt::Key_Down);
        QCOMPARE(screen.keptMonth(), 4);
        screen.hide();
        // With the flag cleared, showing the screen again puts the committee's selector back on
        // index 0 and lists both months.
        t.session().setLedgerPrinted(false); // the main window opens it anew
        screen.show();
        QCOMPARE(screen.monthSelector()->currentIndex(), 0);
        QCOMPARE(gridColumn(screen, 3), (QStringList{"Mart", "Nisan"}));
        // Printing brings the selector back to the kept month and filters the grid to April.
        screen.printButton()->click();
        QCOMPARE(screen.monthSelector()->currentIndex(), 4);
        QCOMPARE(gridColumn(screen, 3), QStringList{"Nisan"});
        // Printed: coming back to the screen changes nothing.
        screen.formActivate();
        QCOMPARE(gridColumn(screen, 3), QStringList{"Nisan"});
    }

    // mizro-admin ledger writes what the preview shows, page for page.
    void adminWritesTheSameLedger()
    {
        // The page comparison reads text through pdftotext, so the tool must be installed.
        QVERIFY(!QStandardPaths::findExecutable("pdftotext").isEmpty());
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::council();
        member(t, b, 2025, 1, "Ayşe KAYA", "Başkan");
        for (int m = 1; m <= 3; ++m) {
            meeting(t, b, m, m, QDate(2025, 2, m), QString("OTURUM %1").arg(m));
            attends(t, b, m, 1);
            // Nine decisions for each of three February meetings, numbered m*10+d, e.g. 11 to 19
            // for meeting 1; enough to need two pages.
            for (int d = 1; d <= 9; ++d)
                decision(t, b, m, m * 10 + d, d, QString("Karar özeti %1-%2").arg(m).arg(d));
        }
        // A March meeting that the February filter must keep out of both files.
        meeting(t, b, 9, 1, QDate(2025, 3, 5), "MART");
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 2);
        QTemporaryDir dir;
        const QString ours = dir.filePath("preview.pdf");
        QVERIFY(ReportRenderer::writePdf(doc, ours, nullptr));
        // The admin program opens the same file, so this process lets go of it first.
        t.db().disconnect(); // an embedded file opens in one process at a time
        const QString theirs = dir.filePath("admin.pdf");
        QProcess admin;
        // The admin tool is given the database path, body "M", the year, month 2 and an output
        // path.
        admin.start(MIZRO_ADMIN, {"ledger", t.copy().path(), "--body", "M", "--year", "2025",
                                  "--month", "2", "--pdf", theirs});
        QVERIFY(admin.waitForFinished(60000));
        QCOMPARE(admin.exitCode(), 0);
        QCOMPARE(doc.pageCount(), 3); // two pages of meetings and the closing page
        QVERIFY(admin.readAllStandardOutput().contains("(3 sayfa,"));
        // The same pages; the closing page's time printed is each one's own.
        static const QRegularExpression printedAt("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d");
        for (int page = 1; page <= 3; ++page)
            QCOMPARE(pdfPageText(theirs, page).replace(printedAt, "*"),
                     pdfPageText(ours, page).replace(printedAt, "*"));
        QVERIFY(!pdfPageText(theirs, 1).contains("MART"));
        // The closing page names the month filtered on.
        QVERIFY(pdfPageText(theirs, 3).contains("Ayı : ŞUBAT"));

        // An unknown body code "X" must make the tool exit with code 2.
        admin.start(MIZRO_ADMIN,
                    {"ledger", t.copy().path(), "--body", "X", "--year", "2025", "--pdf", theirs});
        QVERIFY(admin.waitForFinished(60000));
        QCOMPARE(admin.exitCode(), 2);
    }

    // A council of 25 present: the member box names all 25, drawn a little
    // smaller and its band grown, nothing cut; the decisions follow below.
    // A council has up to 60 members.
    void councilNamesEveryonePresent_data()
    {
        QTest::addColumn<int>("present");
        QTest::newRow("25") << 25;
        QTest::newRow("60") << 60;
    }

    void councilNamesEveryonePresent()
    {
        QFETCH(int, present);
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::council();
        meeting(t, b, 1, 4, QDate(2025, 3, 4), "OLAĞAN MECLİS TOPLANTISI");
        for (int code = 1; code <= present; ++code) {
            member(t, b, 2025, code, QString("Gülşen ÖZTÜRKOĞLU%1").arg(code),
                   code == 1 ? "Belediye Başkanı" : "Meclis Üyesi");
            attends(t, b, 1, code);
        }
        for (int d = 1; d <= 3; ++d)
            decision(t, b, 1, d, d, QString("Karar özeti %1").arg(d));
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0);
        // bands[0] is the title, so the first meeting band is at index 1; a positive extra shows
        // that the band grew to hold the long list.
        const PlacedBand &band = doc.pages[0].bands[1];
        QCOMPARE(band.kind, Kind::Detail);
        QVERIFY(band.extra > 0);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("council.pdf");
        QVERIFY(ReportRenderer::writePdf(doc, pdf, nullptr));
        keepPage(pdf, 1, QString("council-%1").arg(present));
        const QVector<PdfWord> words = pdfWords(pdf);
        double membersBottom = 0, decisionTop = 1e9, memberSize = 0;
        QStringList named;
        for (const PdfWord &w : words) {
            if (w.page != 1)
                continue;
            // Each surname is "ÖZTÜRKOĞLU" plus the member code; mid(10) drops those ten letters
            // and keeps the code with any trailing comma.
            if (w.text.startsWith("ÖZTÜRKOĞLU")) {
                named << w.text.mid(10);
                // Inside the member column, however long the list.
                QVERIFY2(w.xMin >= 167.0 - 0.3 && w.xMax <= 282.1 + 0.3, qPrintable(w.text));
                membersBottom = qMax(membersBottom, w.yMax);
                // The height of a surname word, used below as a lower bound on the font size.
                memberSize = w.yMax - w.yMin;
            }
            // Words "Karar" near the left edge start the decision summaries "Karar özeti N"; the
            // highest one marks the top of the decisions.
            if (w.text == "Karar" && w.xMin < 20)
                decisionTop = qMin(decisionTop, w.yMin);
        }
        // Codes are compared as sorted strings on both sides, so "10" sorting before "2" does not
        // matter.
        named.sort();
        QStringList expected;
        for (int code = 1; code <= present; ++code)
            expected << QString::number(code);
        expected.sort();
        // Each name whole: "ÖZTÜRKOĞLU25" and its comma.
        for (QString &n : named)
            n.remove(',');
        QCOMPARE(named, expected);
        QVERIFY(pdfPageText(pdf, 1).contains("Gülşen ÖZTÜRKOĞLU1 Belediye Başkanı,"));
        // The member list must end above the first decision: the grown band pushed the decisions
        // down instead of overlapping them.
        QVERIFY2(membersBottom < decisionTop, qPrintable(QString::number(membersBottom)));
        QVERIFY(memberSize > 2.2); // no smaller than 7 pt
    }

    // Rows written in any order: the grid and the book by meeting date,
    // meeting number and decision number.
    void scrambledRowsComeOutInLedgerOrder_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::newRow("committee") << true;
        QTest::newRow("council") << false;
    }

    void scrambledRowsComeOutInLedgerOrder()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t("2025");
        // Meetings are written out of date order. KAYNO 9 and KAYNO 1 share a date and differ only
        // in OTRNO, 1 and 2.
        meeting(t, b, 3, 3, QDate(2025, 5, 6));
        meeting(t, b, 1, 2, QDate(2025, 3, 4));
        meeting(t, b, 9, 1, QDate(2025, 3, 4));
        for (const auto &[kayno, karno] :
             QVector<QPair<int, int>>{{3, 7}, {1, 5}, {9, 2}, {3, 6}, {1, 3}, {9, 1}, {1, 4}})
            decision(t, b, kayno, karno, karno, QString("Karar %1").arg(karno));
        // Out of the engine's order of storage too: removed and written again.
        t.exec(QString("DELETE FROM %1 WHERE KARNO=1").arg(b.decisionTable));
        decision(t, b, 9, 1, 1, "Karar 1");
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0);
        // Sorted by date, then meeting number, then decision number: OTRNO 1 (KAYNO 9) with
        // decisions 1 and 2, OTRNO 2 (KAYNO 1) with 3 to 5, then the May meeting with 6 and 7.
        QCOMPARE(bookRows(doc), (QStringList{"M1", "1", "2", "M2", "3", "4", "5", "M3", "6", "7"}));

        ui::ScriptedDialogRunner dialogs;
        LedgerScreen screen(t.session(), b, dialogs);
        screen.show();
        const QStringList grid{"1/1", "1/2", "2/3", "2/4", "2/5", "3/6", "3/7"};
        QCOMPARE(gridRows(screen), grid);
        screen.monthSelector()->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(screen.monthSelector(), Qt::Key_Down); // MART
        // MART keeps only the two March meetings, the first five rows.
        QCOMPARE(gridRows(screen), grid.mid(0, 5));
    }

    // A meeting of 60 decisions runs over two pages: each page it reaches
    // starts with its meeting band, marked "(devam)".
    void continuedMeetingRepeatsItsBand()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        member(t, b, 2025, 1, "Ayşe KAYA", "Başkan");
        meeting(t, b, 1, 1, QDate(2025, 1, 7), "İLK OTURUM");
        meeting(t, b, 2, 2, QDate(2025, 1, 14), "UZUN OTURUM");
        attends(t, b, 2, 1);
        decision(t, b, 1, 1, 1, "Karar 1");
        // Sixty decisions, numbered 2 to 61 with SNO one lower, all under meeting 2.
        for (int d = 2; d <= 61; ++d)
            decision(t, b, 2, d, d - 1, QString("Karar %1").arg(d));
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0);
        QCOMPARE(doc.pageCount(), 5); // four pages of decisions, the closing page
        // Pages at index 1 to 3 are printed pages 2 to 4. Each starts with a repeated, continued
        // band of meeting 2, followed by a decision band.
        for (int page = 1; page < 4; ++page) {
            const PlacedBand &first = doc.pages[page].bands.first();
            QCOMPARE(first.kind, Kind::Detail);
            QVERIFY(first.continued);
            // Index 1 of all meeting bands is meeting 2's first, unrepeated band; each repeat must
            // carry the same texts.
            QCOMPARE(first.texts, texts(doc, Kind::Detail)[1]);
            QCOMPARE(doc.pages[page].bands[1].kind, Kind::SubDetail);
        }
        // Every decision once, in order.
        QStringList expected{"M1", "1", "M2"};
        for (int d = 2; d <= 61; ++d)
            expected << QString::number(d);
        QStringList rows = bookRows(doc);
        // Dropping the repeated bands leaves each decision exactly once, in order.
        rows.removeAll("M2+");
        QCOMPARE(rows, expected);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("continued.pdf");
        QVERIFY(ReportRenderer::writePdf(doc, pdf, nullptr));
        keepPage(pdf, 2, "continued");
        // The mark stands under "Açıklama", inside each repeated band.
        QVector<int> marked;
        for (const PdfWord &w : pdfWords(pdf))
            if (w.text == "(devam)") {
                marked << w.page;
                // The mark sits at a fixed x, under the "Açıklama" column, and within a fixed
                // vertical range near the top of the page.
                QVERIFY(qAbs(w.xMin - 81.0) < 0.5);
                QVERIFY(w.yMin > 10 + 13.0 && w.yMax < 10 + 18.7);
            }
        QCOMPARE(marked, (QVector<int>{2, 3, 4}));
        const QString second = pdfPageText(pdf, 2);
        // The repeated band on page 2 carries the meeting's description, date with time, and
        // member box, not only the mark.
        for (const char *text : {"UZUN OTURUM", "14/01/2025 10:30", "Ayşe KAYA Başkan,"})
            QVERIFY2(second.contains(text), qPrintable(second));
    }

    // The closing page: what the book holds, the year's missing numbers
    // named, its pages, when it was printed and the places to sign.
    void closingPageNamesTheMissingNumbers_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole year")
            << 0
            << "Karar organı : Belediye Encümeni Yılı : 2025 Ayı : TÜMÜ Oturum sayısı : 3 "
               "Karar sayısı : 6 İlk karar numarası : 1 Son karar numarası : 9 "
               "Yılın eksik karar numaraları : 3, 7-8 Sayfa sayısı : 2 "
               "Basım tarihi : 05/01/2026 14:07";
        // March has only meeting 3 with decisions 6 and 9, so two decisions, first 6, last 9. The
        // missing numbers stay those of the whole year.
        QTest::newRow("one month")
            << 3
            << "Karar organı : Belediye Encümeni Yılı : 2025 Ayı : MART Oturum sayısı : 1 "
               "Karar sayısı : 2 İlk karar numarası : 6 Son karar numarası : 9 "
               "Yılın eksik karar numaraları : 3, 7-8 Sayfa sayısı : 2 "
               "Basım tarihi : 05/01/2026 14:07";
    }

    void closingPageNamesTheMissingNumbers()
    {
        QFETCH(int, month);
        QFETCH(QString, expected);
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        meeting(t, b, 1, 1, QDate(2025, 1, 7));
        meeting(t, b, 2, 2, QDate(2025, 2, 4));
        meeting(t, b, 3, 3, QDate(2025, 3, 4));
        // A 2024 meeting whose decision 40 must not count in the 2025 figures or stretch the
        // missing range up to 40.
        meeting(t, b, 4, 1, QDate(2024, 12, 3)); // another year's numbers
        for (const auto &[kayno, karno] :
             QVector<QPair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 9}})
            decision(t, b, kayno, karno, karno, QString("Karar %1").arg(karno));
        decision(t, b, 4, 40, 1, "Geçen yıl");
        // Deleting 3 leaves 1, 2, 4, 5, 6 and 9: six decisions, first 1, last 9, missing "3, 7-8".
        t.exec("DELETE FROM EKAR WHERE KARNO=3");
        LedgerRules rules(t.db(), b);
        // The fixed clock makes the "Basım tarihi" line exact.
        rules.setClock([] { return PrintedAt; });
        const ReportDocument doc = rules.build("2025", month);
        // The document title gets the month's name appended only when a month is chosen.
        QCOMPARE(doc.title,
                 month ? "ENCÜMEN KARAR DEFTERİ 2025 MART" : "ENCÜMEN KARAR DEFTERİ 2025");
        QCOMPARE(doc.pageCount(), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("closing.pdf");
        QVERIFY(ReportRenderer::writePdf(doc, pdf, nullptr));
        keepPage(pdf, 2, QString("closing-%1").arg(month));
        const QString page = pdfPageText(pdf, 2);
        // The closing page's text begins with its heading and the figures, in order.
        QVERIFY2(page.startsWith("ENCÜMEN KARAR DEFTERİ KAPANIŞ TUTANAĞI " + expected),
                 qPrintable(page));
        // It ends with the two signature blocks and the footer "Sayfa 2 / 2".
        QVERIFY2(page.endsWith("Belediye Başkanı Yazı İşleri Müdürü Adı Soyadı Adı Soyadı "
                               "İmza İmza Sayfa 2 / 2"),
                 qPrintable(page));
    }

    void missingNumbers_data()
    {
        QTest::addColumn<QVector<int>>("numbers");
        QTest::addColumn<QString>("missing");
        QTest::newRow("none") << QVector<int>{} << "";
        QTest::newRow("whole") << QVector<int>{1, 2, 3} << "";
        // Unordered input: the gaps between 1 and the largest number, 9, are 1, 3 and 6 to 8. A
        // run of two or more missing numbers is written as a range, a single one on its own.
        QTest::newRow("gaps") << QVector<int>{9, 2, 4, 5} << "1, 3, 6-8";
    }

    void missingNumbers()
    {
        QFETCH(QVector<int>, numbers);
        QFETCH(QString, missing);
        // missingNumbers is static and works on the numbers alone.
        QCOMPARE(LedgerRules::missingNumbers(numbers), missing);
    }

    // An archival PDF: PDF/A-1b with the book's title in its metadata.
    void archivalPdf()
    {
        // The check reads the document information and XMP metadata through pdfinfo.
        QVERIFY(!QStandardPaths::findExecutable("pdfinfo").isEmpty());
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::council();
        meeting(t, b, 1, 1, QDate(2025, 4, 1));
        decision(t, b, 1, 1, 1, "Özet");
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 4);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("archival.pdf");
        QVERIFY(ReportRenderer::writePdf(doc, pdf, nullptr));
        const QString info = run("pdfinfo", {pdf});
        // The Title entry is the document title with year and month.
        QVERIFY2(info.contains(QRegularExpression("Title: +MECLİS KARAR DEFTERİ 2025 NİSAN\n")),
                 qPrintable(info));
        QVERIFY(info.contains(QRegularExpression("Creator: +MIZRO\n")));
        const QString xmp = run("pdfinfo", {"-meta", pdf});
        // XMP may write the PDF/A identification either as elements or as attributes, so both
        // forms are accepted.
        QVERIFY2(xmp.contains("<pdfaid:part>1</pdfaid:part>") || xmp.contains("pdfaid:part=\"1\""),
                 qPrintable(xmp));
        QVERIFY(xmp.contains("<pdfaid:conformance>B</pdfaid:conformance>") ||
                xmp.contains("pdfaid:conformance=\"B\""));
        QVERIFY(xmp.contains("MECLİS KARAR DEFTERİ 2025 NİSAN"));
        // Every font embedded.
        const QString fonts = run("pdffonts", {pdf});
        // mid(2) skips pdffonts' header and rule lines. On every font line the emb column must
        // read "yes", followed by the sub and uni columns.
        for (const QString &line : fonts.split('\n').mid(2, -1))
            if (!line.trimmed().isEmpty())
                QVERIFY2(line.contains(QRegularExpression(" yes +(yes|no) +(yes|no) ")),
                         qPrintable(line));
    }

    // One printer choice for one printout: the preview prints on the
    // printer chosen before it, and is titled with the ledger's caption.
    void previewPrintsOnTheChosenPrinter()
    {
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::council();
        meeting(t, b, 1, 1, QDate(2025, 3, 4));
        decision(t, b, 1, 1, 1, "Mart");
        QTemporaryDir dir;
        ui::ScriptedDialogRunner dialogs;
        QStringList shown;
        QString title;
        // For the preview, the script triggers its print action from inside the dialog and returns
        // the preview's own result.
        dialogs.setScript([&](QDialog &d) {
            shown << d.metaObject()->className();
            if (auto *preview = qobject_cast<ReportPreview *>(&d)) {
                title = preview->windowTitle();
                preview->printAction()->trigger();
                return preview->result();
            }
            return int(QDialog::Accepted);
        });
        LedgerScreen screen(t.session(), b, dialogs);
        // The printer chosen in the print dialog writes to this file, so what the preview printed
        // can be read back.
        screen.printer().setOutputFileName(dir.filePath("printed.pdf"));
        screen.show();
        screen.printButton()->click();
        QCOMPARE(shown, (QStringList{"QPrintDialog", "mizro::reports::ReportPreview"}));
        // The preview's window title is the ledger's caption, without year or month.
        QCOMPARE(title, "MECLİS KARAR DEFTERİ");
        // Printing from the preview must not leave a second print dialog open.
        QVERIFY(!qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()));
        QVERIFY(pdfPageText(dir.filePath("printed.pdf"), 1).contains("Mart"));
        QVERIFY(pdfPageText(dir.filePath("printed.pdf"), 2).contains("KAPANIŞ TUTANAĞI"));
    }

    // "Sayfa N / M" centred in the bottom margin of every page.
    void pageNumbersOnAThreePageLedger()
    {
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
                 "pdftotext (poppler-utils) is needed");
        test::TestSession t("2025");
        const ui::Body &b = ui::Body::committee();
        // 10.6 + 3 x (19.1 + 14 x 8.9) = 441.7 mm, with the meeting bands
        // repeated where a meeting runs over: three pages of 190, and the
        // closing page.
        for (int m = 1; m <= 3; ++m) {
            meeting(t, b, m, m, QDate(2025, 1, m));
            for (int d = 1; d <= 14; ++d)
                decision(t, b, m, m * 100 + d, d, QString("Karar %1-%2").arg(m).arg(d));
        }
        const ReportDocument doc = LedgerRules(t.db(), b).build("2025", 0);
        QCOMPARE(doc.pageCount(), 4);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("ledger.pdf");
        QVERIFY(ReportRenderer::writePdf(doc, pdf, nullptr));
        const QVector<PdfWord> words = pdfWords(pdf);
        for (int page = 1; page <= 4; ++page) {
            QVERIFY(pdfPageText(pdf, page).endsWith(QString("Sayfa %1 / 4").arg(page)));
            double left = 1e9, right = 0, top = 0, bottom = 0;
            for (const PdfWord &w : words) {
                // Only words lower than y = 200 are taken, which leaves just the page-number
                // footer.
                if (w.page != page || w.yMin < 200)
                    continue;
                left = qMin(left, w.xMin);
                right = qMax(right, w.xMax);
                // top and bottom take the last footer word's values; all footer words lie on one
                // line.
                top = w.yMin;
                bottom = w.yMax;
            }
            // The footer's horizontal middle and its vertical centre must match fixed positions
            // within small tolerances.
            QVERIFY(qAbs((left + right) / 2 - 148.5) < 0.5);
            QVERIFY(top > 200 && bottom < 210);
            QVERIFY(qAbs((top + bottom) / 2 - 205) < 0.8);
        }
    }
};

MIZRO_TEST_MAIN(TestLedger)
#include "tst_ledger.moc"
