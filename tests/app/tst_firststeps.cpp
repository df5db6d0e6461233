// The lists a new clerk meets first: every "Ekle" in sight with its key, and
// the keys the captions name working.

#include "app/application.h"
#include "documents/templatelist.h"
#include "documents/templaterules.h"
#include "lists/departmentlist.h"
#include "lists/departmentrules.h"
#include "lists/memberlist.h"
#include "lists/memberrules.h"
#include "reports/ledgerscreen.h"
#include "testsupport.h"
#include "ui/body.h"
#include "ui/datagrid.h"
#include "ui/dialogrunner.h"
#include "ui/programicon.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include "db/dataset.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPushButton>

using namespace mizro;

// Each slot builds its own TestSession for "2025", so no test sees rows another one added. Key
// clicks are sent only after qWaitForWindowActive confirms the window is active, since a window
// without focus would not get them.
class TestFirstSteps : public QObject {
    Q_OBJECT
private slots:
    // Templates: the button and Insert both add one, numbered after the last.
    void templateAddedByButtonAndKey()
    {
        test::TestSession t("2025");
        ui::ScriptedDialogRunner dialogs;
        documents::TemplateList list(t.session(), dialogs);
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // The list starts empty, so the counts below measure only the two additions made here.
        QVERIFY(list.panels().isEmpty());
        auto *add = list.findChild<QPushButton *>("SablonEkle");
        QVERIFY(add && add->isVisible() && add->text().contains("Ekle"));
        add->click();
        QCOMPARE(list.rules().templates().count(), 1);
        // The first template's ACIK caption ends in ":1", its number.
        QCOMPARE(list.rules().templates().value("ACIK").toString(), "Encümen Örnek Şablon :1");
        QTest::keyClick(&list, Qt::Key_Insert);
        QCOMPARE(list.rules().templates().count(), 2);
        // "Numbered after the last": the button made SNO 1, so Insert gives 2.
        QCOMPARE(list.rules().templates().value("SNO").toInt(), 2);
        list.exitButton()->click();
        // The ORNEK count is read after the exit button, so by then both additions must have
        // reached the database.
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM ORNEK").toInt(), 2);
    }

    // Members and departments: a button beside the grid adds a row there.
    void membersAndDepartmentsHaveAnAddButton()
    {
        test::TestSession t("2025");
        lists::MemberList members(t.session(), ui::Body::committee());
        members.show();
        members.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&members));
        auto *addMember = members.findChild<QPushButton *>("UyeEkle");
        QVERIFY(addMember && addMember->isVisible());
        addMember->click();
        QCOMPARE(members.rules().members().state(), db::DataSet::State::Insert);
        QVERIFY(members.grid()->hasFocus());
        // F2 edits the grid's current cell, so the current index is moved to the row being
        // inserted, column 0.
        members.grid()->setCurrentIndex(
            members.grid()->model()->index(members.rules().members().currentRow(), 0));
        QTest::keyClick(members.grid(), Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        // After F2 the focus is on a cell editor, not on the grid itself.
        QVERIFY(editor && editor != members.grid());
        test::typeText(editor, "Yeni Üye");
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets the committed edit settle before F5 saves.
        QApplication::processEvents();
        // F5, as its caption says, saves and closes.
        QTest::keyClick(&members, Qt::Key_F5);
        QVERIFY(!members.isVisible());
        QCOMPARE(t.scalar("SELECT ADSOY FROM EUYE").toString(), "Yeni Üye");

        lists::DepartmentList departments(t.session());
        departments.show();
        departments.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&departments));
        auto *addDepartment = departments.findChild<QPushButton *>("BirimEkle");
        QVERIFY(addDepartment && addDepartment->isVisible());
        addDepartment->click();
        QCOMPARE(departments.rules().departments().state(), db::DataSet::State::Insert);
        // Ctrl+Tab leaves the grid at once, wherever the cursor stands.
        QVERIFY(departments.grid()->hasFocus());
        QTest::keyClick(departments.grid(), Qt::Key_Tab, Qt::ControlModifier);
        // The department grid passes the focus on at once, even while a new row is being inserted.
        QVERIFY(!departments.grid()->hasFocus());
        departments.reject();
    }

    // The ledger: F7 prints (the print dialog opens), Esc closes.
    void ledgerKeysDoWhatTheCaptionsSay()
    {
        test::TestSession t("2025");
        ui::ScriptedDialogRunner dialogs;
        QStringList shown;
        // The script records each dialog's class and rejects it, so nothing blocks and the print
        // is cancelled.
        dialogs.setScript([&](QDialog &d) {
            shown << d.metaObject()->className();
            return int(QDialog::Rejected);
        });
        reports::LedgerScreen screen(t.session(), ui::Body::committee(), dialogs);
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTest::keyClick(&screen, Qt::Key_F7);
        // Exactly one dialog ran, the print dialog; cancelling it leaves the ledger open.
        QCOMPARE(shown, QStringList{"QPrintDialog"});
        QVERIFY(screen.isVisible());
        QTest::keyClick(&screen, Qt::Key_Escape);
        QVERIFY(!screen.isVisible());
    }

    // The program's own icon, never the toolkit's.
    void programIconEverywhere()
    {
        const QIcon icon = ui::programIcon();
        QVERIFY(!icon.isNull());
        // The icon carries six sizes.
        QCOMPARE(icon.availableSizes().size(), 6);
        QApplication::setWindowIcon(icon);
        QWidget w;
        // Equal cache keys mean the new widget's icon is the application icon set just above.
        QCOMPARE(w.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }
};

MIZRO_TEST_MAIN(TestFirstSteps)
#include "tst_firststeps.moc"
