// The member lists: the year's rows, numbering, state, and the two buttons.

#include "db/dataset.h"
#include "lists/memberlist.h"
#include "lists/memberrules.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace mizro;
using lists::MemberList;

namespace {

const ui::Body &bodyOf(bool committee)
{
    return committee ? ui::Body::committee() : ui::Body::council();
}

// Inserts one row per code into the body's member table for the given year. Each row is named "Üye
// <code>" and has state 'A'. The named parameters P1 to P3 are bound in list order, so code 2
// becomes the row (year, 2, "Üye 2").
void members(test::TestSession &t, const ui::Body &b, int year, QList<int> codes)
{
    for (int c : codes)
        t.exec(QString("INSERT INTO %1 (YIL,UKOD,ADSOY,DUR) VALUES (:P1,:P2,:P3,'A')")
                   .arg(b.memberTable),
               {year, c, QString("Üye %1").arg(c)});
}

// Collects the display text of one column from every row of the grid's model, top to bottom.
// Column 0 is the name column, as the header check in stateTextsAndPopup shows.
QStringList shown(MemberList &list, int column)
{
    QStringList out;
    QAbstractItemModel *m = list.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, column)).toString();
    return out;
}

// QVERIFY inside a void helper only leaves the helper on failure; the failure itself is still
// recorded for the running test.
void typeNewMember(MemberList &list, const QString &name)
{
    QVERIFY(test::typeIntoNewRow(list.grid(), name));
}

} // namespace

// Each test builds its own TestSession for working year 2021 and a MemberList window on it, then
// drives the window as a clerk would and checks both the grid and the database.
class TestMemberList : public QObject {
    Q_OBJECT
private slots:
    // Three cases per body. An empty year starts at 1. With codes 1–5 and 5 deleted, the highest
    // left is 4, so the next is 5. With 3 deleted, the gap is not refilled: the highest is still
    // 5, so the next is 6.
    void numbering_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("expected");
        for (bool c : {true, false}) {
            const QString who = c ? "committee" : "council";
            QTest::newRow(qPrintable(who + " first")) << c << QList<int>{} << 0 << 1;
            QTest::newRow(qPrintable(who + " highest deleted"))
                << c << QList<int>{1, 2, 3, 4, 5} << 5 << 5;
            QTest::newRow(qPrintable(who + " middle deleted"))
                << c << QList<int>{1, 2, 3, 4, 5} << 3 << 6;
        }
    }

    void numbering()
    {
        QFETCH(bool, committee);
        QFETCH(QList<int>, existing);
        QFETCH(int, deleted);
        QFETCH(int, expected);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t("2021");
        members(t, b, 2021, existing);
        members(t, b, 2020, {1, 2, 3, 4, 5, 6, 7, 8}); // other years never count
        // A deleted value of 0 means no deletion, which is how the "first" row runs on an empty
        // year.
        if (deleted)
            t.exec(QString("DELETE FROM %1 WHERE YIL=2021 AND UKOD=:P1").arg(b.memberTable),
                   {deleted});
        MemberList list(t.session(), b);
        list.show();
        typeNewMember(list, "Yeni Üye");
        list.saveButton()->click();
        // If the 2020 rows counted, every expected number here would be at least 9, since 2020
        // holds codes up to 8.
        QCOMPARE(t.scalar(QString("SELECT UKOD FROM %1 WHERE ADSOY='Yeni Üye'").arg(b.memberTable))
                     .toInt(),
                 expected);
        QCOMPARE(t.scalar(QString("SELECT YIL FROM %1 WHERE ADSOY='Yeni Üye'").arg(b.memberTable))
                     .toInt(),
                 2021);
        // A newly typed member gets no state, unlike the fixture rows, which are all inserted with
        // 'A'.
        QVERIFY(t.scalar(QString("SELECT DUR FROM %1 WHERE ADSOY='Yeni Üye'").arg(b.memberTable))
                    .isNull());
    }

    // Another year in the field: filed under it, numbered after the
    // definitions year's highest; a number taken there is refused clearly
    // and the row kept.
    void otherYearIsNumberedFromDefinitionsYear()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t("2021");
        members(t, b, 2021, {1, 2, 3});
        members(t, b, 2022, {1, 2});
        MemberList list(t.session(), b);
        list.show();
        // The year field starts at the session's year, and only that year's three rows are listed.
        QCOMPARE(list.yearField()->text(), "2021");
        QCOMPARE(shown(list, 0).size(), 3);
        list.yearField()->setFocus();
        list.yearField()->selectAll();
        // Replacing the text and pressing Return reloads the grid for the typed year; afterwards
        // only 2022's rows "Üye 1" and "Üye 2" show.
        QTest::keyClicks(list.yearField(), "2022");
        QTest::keyClick(list.yearField(), Qt::Key_Return);
        QCOMPARE(shown(list, 0), (QStringList{"Üye 1", "Üye 2"}));
        typeNewMember(list, "Dördüncü");
        list.saveButton()->click();
        // Numbering comes from the definitions year 2021, whose highest code is 3, so the result
        // is 4. Numbering from 2022's own highest, 2, would give 3.
        QCOMPARE(t.scalar("SELECT UKOD FROM EUYE WHERE YIL=2022 AND ADSOY='Dördüncü'").toInt(), 4);
        QVERIFY(!list.isVisible());

        // The new member of 2022 does not raise 2021's highest, so the next number is still 4.
        // Code 4 is made taken in 2023 so that the next save collides.
        t.exec("INSERT INTO EUYE (YIL,UKOD,ADSOY) VALUES (2023,4,'Var olan')");
        list.show();
        list.yearField()->selectAll();
        list.yearField()->setFocus();
        QTest::keyClicks(list.yearField(), "2023");
        QTest::keyClick(list.yearField(), Qt::Key_Return);
        typeNewMember(list, "Çakışan");
        // Earlier messages are cleared, so the count below sees only this save.
        t.messages().clear();
        list.saveButton()->click();
        // The refused save keeps the window open, reports exactly one message, and leaves the row
        // pending in Insert state with the typed name.
        QVERIFY(list.isVisible());
        QCOMPARE(t.messages().entries().size(), 1);
        QVERIFY(t.messages().last().contains("aynı numaralı bir üye"));
        QCOMPARE(list.rules().members().state(), db::DataSet::State::Insert);
        QCOMPARE(list.rules().members().value("ADSOY").toString(), "Çakışan");
    }

    void stateTextsAndPopup()
    {
        const ui::Body &b = ui::Body::council();
        test::TestSession t("2021");
        // ISTEL is '0312 1' and EVTEL is '0312 2'. The column checks below show the grid puts the
        // home phone before the work phone.
        t.exec("INSERT INTO MUYE (YIL,UKOD,ADSOY,UNVANI,ISTEL,EVTEL,DUR) VALUES "
               "(2021,1,'Ayşe','Başkan','0312 1','0312 2','A')");
        t.exec("INSERT INTO MUYE (YIL,UKOD,ADSOY,DUR) VALUES (2021,2,'Mehmet','P')");
        t.exec("INSERT INTO MUYE (YIL,UKOD,ADSOY,DUR) VALUES (2021,3,'Şükrü','X')");
        MemberList list(t.session(), b);
        list.show();
        QAbstractItemModel *m = list.grid()->model();
        QStringList headers;
        for (int c = 0; c < m->columnCount(); ++c)
            headers << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 (QStringList{"Adı ve Soyadı", "Ünvanı", "Ev Telefonu", "İş Telefonu", "Durumu"}));
        // 'A' shows as "Aktif" and 'P' as "Pasif"; the unknown state 'X' shows as an empty string.
        QCOMPARE(shown(list, 4), (QStringList{"Aktif", "Pasif", ""}));
        // Names are edited in place, while the state column is read-only, so the state can only be
        // changed through the menu.
        QVERIFY(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
        QVERIFY(!(m->flags(m->index(0, 4)) & Qt::ItemIsEditable));
        QCOMPARE(shown(list, 2).first(), "0312 2");
        QCOMPARE(shown(list, 3).first(), "0312 1");
        const QList<QAction *> commands = list.stateMenu()->actions();
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands[0]->text(), "Aktif");
        QCOMPARE(commands[1]->text(), "Pasif");
        // Row 2 is Şükrü ('X'). Choosing "Pasif" puts the data set into Edit state before anything
        // is saved.
        list.grid()->goToRow(2);
        commands[1]->trigger();
        QCOMPARE(list.rules().members().state(), db::DataSet::State::Edit);
        list.grid()->goToRow(1);
        commands[0]->trigger();
        // One save stores both changes: Şükrü becomes 'P' and Mehmet, in row 1, becomes 'A'.
        list.saveButton()->click();
        QCOMPARE(t.scalar("SELECT DUR FROM MUYE WHERE UKOD=3").toString(), "P");
        QCOMPARE(t.scalar("SELECT DUR FROM MUYE WHERE UKOD=2").toString(), "A");
    }

    // "ESC-İptal" (the button or Esc) stores a pending name in the committee,
    // drops it in the council; the window's own close is refused.
    void cancelButtonDiffersByBody_data()
    {
        QTest::addColumn<bool>("committee");
        QTest::newRow("committee stores") << true;
        QTest::newRow("council drops") << false;
    }

    void cancelButtonDiffersByBody()
    {
        QFETCH(bool, committee);
        const ui::Body &b = bodyOf(committee);
        test::TestSession t("2021");
        MemberList list(t.session(), b);
        // The object name and the title come from the body, so each body's window has its own
        // identity.
        QCOMPARE(list.objectName(), b.memberListForm);
        QCOMPARE(list.windowTitle(), b.memberListCaption);
        list.show();
        typeNewMember(list, "Yazılıyor");
        // close() returns false when the close is refused, and the window stays up with the typed
        // row still pending.
        QVERIFY(!list.close());
        QVERIFY(list.isVisible());
        // Esc goes through the cancel path. That path hides the window and, depending on the body,
        // stores or drops the pending name.
        QTest::keyClick(&list, Qt::Key_Escape);
        QVERIFY(!list.isVisible());
        // For the committee, 1 means the pending row was stored; for the council, 0 means it was
        // dropped.
        QCOMPARE(t.scalar(QString("SELECT COUNT(*) FROM %1").arg(b.memberTable)).toInt(),
                 committee ? 1 : 0);
    }

    // Typing stops at the column's length; text beyond it from elsewhere is
    // refused with a message; Turkish letters, quotes and SQL-looking text
    // are stored exactly.
    void namesStoredExactlyOrRefused()
    {
        const ui::Body &b = ui::Body::committee();
        test::TestSession t("2021");
        MemberList list(t.session(), b);
        list.show();
        // Thirty-one letters are typed, but only 30 reach the data set, because typing stops at
        // the column's length.
        typeNewMember(list, QString(31, QChar(u'Ş')));
        QCOMPARE(list.rules().members().value("ADSOY").toString(), QString(30, QChar(u'Ş')));
        // Setting the value directly goes past the editor's limit, so the length check made on
        // save is the one that refuses it.
        list.rules().members().setValue("ADSOY", QString(31, QChar(u'Ş')));
        list.saveButton()->click();
        QVERIFY(list.isVisible());
        QVERIFY(t.messages().last().startsWith("ADSOY alanına en çok 30 karakter"));
        // Quotes, Turkish letters and SQL-like text must come back from the table unchanged,
        // character for character.
        list.rules().members().setValue("ADSOY", "O'Neil \"İğdır\"; DROP TABLE X");
        list.saveButton()->click();
        QVERIFY(!list.isVisible());
        QCOMPARE(t.scalar("SELECT ADSOY FROM EUYE").toString(), "O'Neil \"İğdır\"; DROP TABLE X");
    }

    void emptyYearShowsNothingAndCannotStore()
    {
        const ui::Body &b = ui::Body::council();
        test::TestSession t("2021");
        members(t, b, 2021, {1});
        MemberList list(t.session(), b);
        list.show();
        // Clearing the field and calling showTypedYear directly reloads the grid for an empty
        // year, without pressing Return.
        list.yearField()->clear();
        list.showTypedYear();
        // No rows show, even though 2021 holds one member.
        QCOMPARE(shown(list, 0).size(), 0);
        typeNewMember(list, "Yılsız");
        // The save is refused with a message naming the year ("Yılı"), and the table still holds
        // only the fixture's single row.
        list.saveButton()->click();
        QVERIFY(list.isVisible());
        QVERIFY(t.messages().last().contains("Yılı"));
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM MUYE").toInt(), 1);
    }
};

MIZRO_TEST_MAIN(TestMemberList)
#include "tst_memberlist.moc"
