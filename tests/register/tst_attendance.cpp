// Attendance of a meeting and the member pick list.

#include "db/dataset.h"
#include "register/attendancerules.h"
#include "register/memberpicklist.h"
#include "registertests.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace mizro;
using reg::AttendanceRules;
using reg::MemberPickList;
using test::bodyOf;

namespace {

// Reads one field from every row of a data set as strings, in the data set's row order.
QStringList column(const db::DataSet &ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds.count(); ++r)
        out << ds.rowValue(r, field).toString();
    return out;
}

// Members of 2021: 1 Ayşe (A), 2 Mehmet (P), 3 Şükrü (A), 4 Gülşen (no state),
// 5 İsmail (A); of 2020: 6 Ömer (A). Meeting 10 already has Şükrü.
void fixture(test::TestSession &t, const ui::Body &b)
{
    // Each list binds P1 to P4 in order. QVariant() binds a null state, which is how Gülşen ends
    // up with no state.
    const QList<QVariantList> rows = {
        {2021, 1, "Ayşe YILMAZ", "A"}, {2021, 2, "Mehmet KAYA", "P"},
        {2021, 3, "Şükrü DEMİR", "A"}, {2021, 4, "Gülşen ÇELİK", QVariant()},
        {2021, 5, "İsmail ÖZ", "A"},   {2020, 6, "Ömer ŞAHİN", "A"}};
    for (const QVariantList &r : rows)
        t.exec(QString("INSERT INTO %1 (YIL,UKOD,ADSOY,UNVANI,DUR) VALUES (:P1,:P2,:P3,'Üye',:P4)")
                   .arg(b.memberTable),
               r);
    // Meeting 10 gets member 3 (Şükrü) as already present.
    t.exec(QString("INSERT INTO %1 (KAYNO,UKOD) VALUES (10,3)").arg(b.attendanceTable));
}

} // namespace

// Attendance tests drive AttendanceRules directly. Pick-list tests drive the MemberPickList dialog
// and check the database afterwards.
class TestAttendance : public QObject {
    Q_OBJECT
private slots:
    // Filled by test::bodyRows. The tests below fetch a bool "committee" column from it, so each
    // such test runs once for each body.
    void body_data() { test::bodyRows(); }

    // Never offered: a passive member, one without state, one of another
    // year, one already present.
    void pickListOffersOnlyWhoMayAttend_data() { body_data(); }
    void pickListOffersOnlyWhoMayAttend()
    {
        QFETCH(bool, committee);
        const ui::Body &b = committee ? ui::Body::committee() : ui::Body::council();
        test::TestSession t("2021");
        fixture(t, b);
        AttendanceRules rules(t.session(), b);
        // Of codes 1–6, code 2 is passive, code 4 has no state, code 6 belongs to 2020 and code 3
        // is already present. That leaves exactly 1 (Ayşe) and 5 (İsmail), in that order.
        rules.listCandidates(10, 2021);
        QCOMPARE(column(rules.candidates(), "ADSOY"), (QStringList{"Ayşe YILMAZ", "İsmail ÖZ"}));
        // The attendance list for meeting 10 holds only Şükrü, and its first two headers are the
        // name and the title.
        rules.list(10, 2021);
        QCOMPARE(column(rules.attendance(), "ADSOY"), QStringList{"Şükrü DEMİR"});
        QCOMPARE(rules.attendance().headerData(0, Qt::Horizontal).toString(), "Adı Soyadı");
        QCOMPARE(rules.attendance().headerData(1, Qt::Horizontal).toString(), "Ünvanı");
    }

    // Attendance joins on the member code and the working year: a member
    // taken off the year's list disappears from the meeting, the row stays.
    void attendanceFollowsTheYearsList()
    {
        test::TestSession t("2021");
        const ui::Body &b = ui::Body::committee();
        fixture(t, b);
        // Only the member's 2021 row is deleted; the attendance row for meeting 10 is left in
        // place.
        t.exec("DELETE FROM EUYE WHERE YIL=2021 AND UKOD=3");
        AttendanceRules rules(t.session(), b);
        rules.list(10, 2021);
        // The list shows nothing, because the join finds no 2021 member with code 3, yet the
        // single attendance row is still stored.
        QCOMPARE(rules.attendance().count(), 0);
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM EKAT").toInt(), 1);
    }

    void removalAsksFirst()
    {
        test::TestSession t("2021");
        const ui::Body &b = ui::Body::council();
        fixture(t, b);
        AttendanceRules rules(t.session(), b);
        // The scripted answer "no" makes remove return false after asking the confirmation text,
        // and the row stays.
        t.messages().answer(false);
        QVERIFY(!rules.remove(nullptr, 10, 3));
        QCOMPARE(t.messages().last(), "BU KAYIT SİLİNECEKTİR ONAYLIYORMUSUNUZ");
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM MKAT").toInt(), 1);
        // With "yes", the same call deletes the attendance row.
        t.messages().answer(true);
        QVERIFY(rules.remove(nullptr, 10, 3));
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM MKAT").toInt(), 0);
    }

    // The dialog: a double click adds at once and the list stays open; the
    // opener's attendance list follows.
    void doubleClickAddsOneAndStays_data() { body_data(); }
    void doubleClickAddsOneAndStays()
    {
        QFETCH(bool, committee);
        const ui::Body &b = committee ? ui::Body::committee() : ui::Body::council();
        test::TestSession t("2021");
        fixture(t, b);
        // The opener lists meeting 10 first, so the later check on its attendance can show the
        // pick list refreshing it after an addition.
        AttendanceRules opener(t.session(), b);
        opener.list(10, 2021);
        MemberPickList pick(t.session(), b);
        QCOMPARE(pick.objectName(), b.pickListForm);
        QCOMPARE(pick.windowTitle(), b.pickListCaption);
        QVERIFY(pick.findChild<QLabel *>()->text() == "Çift Tıklayark tek tek aktarabilirsiniz.");
        // Meeting, year and opener are handed over before showing, so the grid opens on this
        // meeting's candidates.
        pick.handOver(10, 2021, &opener);
        pick.show();
        // Waiting for exposure makes visualRect and the mouse coordinates refer to a laid-out
        // grid.
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        ui::DataGrid *grid = pick.grid();
        // The two candidates are Ayşe and İsmail; row 1 is İsmail.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->toolTip(), "Seçmek için Çift Tıklayınız");
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        // A single click first makes the row current; the double click then adds that row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(pick.isVisible());
        // İsmail leaves the candidates and joins the opener's attendance, giving Şükrü plus
        // İsmail, two rows, while the dialog stays open.
        QCOMPARE(column(pick.rules().candidates(), "ADSOY"), QStringList{"Ayşe YILMAZ"});
        QCOMPARE(column(opener.attendance(), "ADSOY").size(), 2);
        QVERIFY(column(opener.attendance(), "ADSOY").contains("İsmail ÖZ"));
        pick.exitButton()->click();
        QVERIFY(!pick.isVisible());
    }

    void addAllAddsInOrderAndCloses()
    {
        test::TestSession t("2021");
        const ui::Body &b = ui::Body::committee();
        fixture(t, b);
        MemberPickList pick(t.session(), b);
        // There is no opener here, so additions are checked in the table only.
        pick.handOver(10, 2021, nullptr);
        pick.show();
        pick.addAllButton()->click();
        QVERIFY(!pick.isVisible());
        // The 3 rows are the fixture's Şükrü plus Ayşe and İsmail.
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM EKAT WHERE KAYNO=10").toInt(), 3);
        // Again, on an empty list: it closes and adds nothing.
        pick.show();
        // Everyone who may attend is already present, so the reopened list is empty.
        QCOMPARE(pick.grid()->model()->rowCount(), 0);
        // Adding the current row and adding all, both on an empty list, store nothing and raise no
        // message; adding all still closes the dialog.
        pick.addCurrent();
        pick.addAllButton()->click();
        QVERIFY(!pick.isVisible());
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM EKAT WHERE KAYNO=10").toInt(), 3);
        QVERIFY(t.messages().entries().isEmpty());
    }

    // "Tümünü Aktar" is one command: a refused row leaves none of them.
    void addAllIsAllOrNothing()
    {
        test::TestSession t("2021");
        const ui::Body &b = ui::Body::council();
        fixture(t, b);
        // The Firebird-style exception and trigger refuse any insert of member 5 (İsmail) into the
        // council's attendance.
        t.exec("CREATE EXCEPTION E_NO 'refused'");
        t.exec("CREATE TRIGGER NO5 FOR MKAT BEFORE INSERT AS BEGIN IF (NEW.UKOD = 5) THEN "
               "EXCEPTION E_NO; END");
        MemberPickList pick(t.session(), b);
        pick.handOver(10, 2021, nullptr);
        pick.show();
        // Ayşe comes before İsmail, so her insert precedes the refusal. The count of 1 shows her
        // row was undone too, and both candidates are still offered while the dialog stays open.
        pick.addAllButton()->click();
        QCOMPARE(t.messages().entries().size(), 1);
        QVERIFY(pick.isVisible());
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM MKAT").toInt(), 1);
        QCOMPARE(pick.grid()->model()->rowCount(), 2);
    }
};

MIZRO_TEST_MAIN(TestAttendance)
#include "tst_attendance.moc"
