// mizro-screenshots OUT: renders the main window and every screen, each with
// demo data on it, to PNG files named after the screen's form name. Needs no
// display.

#include "app/filecheckdialog.h"
#include "app/locationdialog.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/noticeexchange.h"
#include "app/noticeview.h"
#include "app/program.h"
#include "app/statuspanel.h"
#include "app/turkish.h"
#include "app/userstore.h"
#include "app/versioninfodialog.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/schema.h"
#include "demodata.h"
#include "documents/decisioneditor.h"
#include "documents/documentcontainer.h"
#include "documents/formattoolbar.h"
#include "documents/spellchecker.h"
#include "documents/spellhighlighter.h"
#include "documents/tabledialog.h"
#include "documents/templateeditor.h"
#include "documents/templatelist.h"
#include "documents/templaterules.h"
#include "lists/searchscreen.h"
#include "noticepeer.h"
#include "register/attendancerules.h"
#include "register/classicdecisionlist.h"
#include "register/classiceditor.h"
#include "register/classicregister.h"
#include "register/decisioncard.h"
#include "register/decisionrules.h"
#include "register/entryrules.h"
#include "register/meetingrules.h"
#include "register/memberpicklist.h"
#include "register/singleregister.h"
#include "reports/ledgerrules.h"
#include "reports/reportrenderer.h"
#include "ui/body.h"
#include "ui/collapsiblegroup.h"
#include "ui/dialogrunner.h"
#include "ui/messages.h"
#include "ui/programicon.h"
#include "ui/scriptedmessages.h"
#include "ui/session.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>

using namespace mizro;

namespace {

// Flushes pending events, grabs the widget and writes it as <name>.png in dir. It prints "yazıldı"
// or "YAZILAMADI" with the path on stdout and returns whether the file was written. A failed write
// never stops the run; callers only fold the result into their own flag.
bool save(QWidget &w, const QString &dir, const QString &name)
{
    // Pending layout and paint events are handled first, so the grab shows the laid-out screen and
    // not a half-updated one.
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = w.grab().save(path);
    QTextStream(stdout) << (ok ? "yazıldı: " : "YAZILAMADI: ") << path << Qt::endl;
    return ok;
}

/// The screen at its own size, then at the size of a 1024x768 screen.
bool saveBothSizes(QWidget &w, const QString &dir)
{
    // The first file takes the widget's objectName as its name, so a screen named TFRMX gives
    // TFRMX.png and then TFRMX-1024x768.png.
    bool ok = save(w, dir, w.objectName());
    const QSize own = w.size();
    // The second shot is 1024 wide and 728 tall, which is 40 pixels less than the 768 in its file
    // name.
    w.resize(1024, 768 - 40);
    // The save comes before "&& ok", so the second shot is taken even when the first one failed.
    ok = save(w, dir, w.objectName() + QStringLiteral("-1024x768")) && ok;
    // Putting back the widget's own size keeps later shots of the same widget from inheriting the
    // 1024 width.
    w.resize(own);
    return ok;
}

/// The classic editor on a decision of the classic decision list.
bool classicEditorScreen(ui::Session &session, const ui::Body &body, int kayno,
                         const QVariant &karno, QWidget *parent, const QString &out)
{
    // A data set holding only the meeting with this KAYNO. It is the meeting source handed to the
    // editor below.
    db::DataSet meetings(session.database());
    meetings.setSelectSql(QStringLiteral("SELECT KAYNO, OTRNO, TARIH, SAAT FROM %1 WHERE KAYNO=:K")
                              .arg(body.meetingTable));
    meetings.setParam(QStringLiteral("K"), kayno);
    meetings.open();
    reg::DecisionRules decisions(session, body, reg::Variant::Classic);
    decisions.list(kayno);
    // Moves the current decision to the one with this KARNO, so the editor opens on it.
    decisions.decisions().locate(QStringLiteral("KARNO"), karno);
    reg::AttendanceRules attendance(session, body);
    // The attendance is listed for the year of the meeting's TARIH.
    attendance.list(kayno, meetings.value(QStringLiteral("TARIH")).toDate().year());
    // The editor gets pointers to three locals: decisions, meetings and the attendance of
    // attendance. All three are declared before the editor, so they are destroyed after it.
    reg::ClassicEditor editor(session, body, {&decisions, &meetings, &attendance.attendance()},
                              reg::ClassicEditor::Mode::Current, parent);
    editor.prepare();
    editor.show();
    const bool ok = saveBothSizes(editor, out);
    // The editor is cancelled before the decision rules that feed it.
    editor.cancel();
    decisions.cancel();
    return ok;
}

/// The spell check of an editor: a misspelt word underlined, and its
/// context menu with the suggestions drawn over the screen.
bool spellCheckShot(documents::DocumentDialog &editor, const QString &out)
{
    // Waits up to 60 seconds for the Turkish checker to become valid, handling events in 50 ms
    // slices. When turkishDictionary() is empty the wait is skipped, and the shot is taken either
    // way.
    documents::SpellChecker &checker = documents::SpellChecker::turkish();
    QElapsedTimer waited;
    waited.start();
    while (!checker.isValid() && waited.elapsed() < 60000 &&
           !documents::SpellChecker::turkishDictionary().isEmpty())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    documents::DocumentContainer *container = editor.container();
    QTextEdit *edit = container->editor();
    QTextCursor c(container->document());
    c.movePosition(QTextCursor::Start);
    // The cursor goes to the end of the first paragraph, so the misspelt sentence is appended to
    // the existing text there.
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral(" Dilekçee ve ekleri incelendi."));
    edit->setTextCursor(c);
    // Gives the highlighter a turn to mark the new word before the menu is asked for.
    QApplication::processEvents();
    const QString text = c.block().text();
    // The cursor lands 3 characters into "Dilekçee", inside the word. For example, if the word
    // starts at index 20 of the block, the position is the block's start plus 23.
    c.setPosition(c.block().position() + int(text.indexOf(QStringLiteral("Dilekçee"))) + 3);
    // cursorRect is in viewport coordinates, so the point is mapped to the editor's coordinates
    // further down.
    const QPoint at = edit->cursorRect(c).center();
    // The menu is owned here and deleted on return. It is never shown, only grabbed.
    std::unique_ptr<QMenu> menu(container->spellHighlighter()->contextMenu(at));
    menu->adjustSize();
    // The shot is composed by hand: the editor's image with the menu's image painted on top. That
    // is why it is written here and not through save().
    QPixmap shot = editor.grab();
    {
        // The painter is scoped so that it ends before the pixmap is saved.
        QPainter p(&shot);
        // The menu's top-left corner sits at the clicked point, mapped from the viewport to the
        // editor, which is where a right-click would open it.
        p.drawPixmap(edit->viewport()->mapTo(&editor, at), menu->grab());
    }
    const QString path =
        QDir(out).filePath(editor.objectName() + QStringLiteral("-spellcheck.png"));
    const bool ok = shot.save(path);
    QTextStream(stdout) << (ok ? "yazıldı: " : "YAZILAMADI: ") << path << Qt::endl;
    return ok;
}

/// The editor's page view and its table dialog, on a merged decision.
bool documentTools(documents::DocumentDialog &editor, const QString &out)
{
    documents::DocumentContainer *container = editor.container();
    // The first trigger switches to the page view for one shot. The second trigger switches back,
    // so later shots see the normal view.
    container->pageViewAction()->trigger();
    bool ok = save(editor, out, editor.objectName() + QStringLiteral("-SayfaGorunumu"));
    container->pageViewAction()->trigger();
    // Every dialog the toolbar runs through this runner is sized to its contents, saved under its
    // objectName and answered Rejected. The table dialog is therefore shot and closed without
    // inserting a table.
    ui::ScriptedDialogRunner dialogs;
    dialogs.setScript([&](QDialog &d) {
        d.adjustSize();
        // ok is captured by reference, so the dialog's shot joins the result that this function
        // returns.
        ok = save(d, out, d.objectName()) && ok;
        return int(QDialog::Rejected);
    });
    // The runner is installed only around the one action and removed right after. The toolbar then
    // keeps no pointer to the local runner once it is destroyed.
    container->toolBar()->setDialogRunner(&dialogs);
    container->toolBar()->action(documents::FormatToolBar::Command::InsertTable)->trigger();
    container->toolBar()->setDialogRunner(nullptr);
    return ok;
}

/// The templates list, a template's document, and each body's single-screen
/// editor on a decision of the latest meeting that holds a merged document.
bool documentScreens(app::MainWindow &window, ui::Session &session, const QString &out)
{
    using Command = app::MainWindow::Command;
    // The static cast to TemplateList relies on the Templates command returning that dialog.
    QDialog *templates = window.dialog(Command::Templates);
    templates->show();
    bool ok = saveBothSizes(*templates, out);
    auto *list = static_cast<documents::TemplateList *>(templates);
    documents::TemplateEditor templateEditor(session, list->rules(), &window);
    templateEditor.prepare(1);
    templateEditor.show();
    ok = saveBothSizes(templateEditor, out) && ok;
    templateEditor.hide();
    // The template list is left only after the template editor's shots.
    list->leave();
    for (const ui::Body *b : {&ui::Body::committee(), &ui::Body::council()}) {
        // Picks the decision with a document (KARAR not null) in the latest meeting. Within that
        // date, the lowest SNO comes first.
        db::Query last(session.database(),
                       QStringLiteral("SELECT FIRST 1 K.KAYNO, K.KARNO, E.OTRNO, E.TARIH FROM %1 K "
                                      "JOIN %2 E ON(E.KAYNO=K.KAYNO) WHERE K.KARAR IS NOT NULL "
                                      "ORDER BY E.TARIH DESC, K.SNO")
                           .arg(b->decisionTable, b->meetingTable));
        last.exec();
        // If a body has no such decision, the whole function returns false at once. It skips that
        // body's shots and those of any body after it.
        if (!last.next())
            return false;
        const int kayno = last.value(0).toInt();
        reg::DecisionRules decisions(session, *b, reg::Variant::SingleScreen);
        // The meeting is set on the rules before its decisions are listed.
        decisions.setMeeting(kayno, last.value(3).toDate());
        decisions.list(kayno);
        decisions.decisions().locate(QStringLiteral("KARNO"), last.value(1));
        reg::AttendanceRules attendance(session, *b);
        attendance.list(kayno, last.value(3).toDate().year());
        documents::DecisionEditor editor(
            session, *b, {&decisions.decisions(), last.value(2), &attendance.attendance()},
            &window);
        editor.prepare();
        editor.show();
        ok = saveBothSizes(editor, out) && ok;
        // The spell check adds a sentence to the document and does not remove it. The page view
        // and table shots that follow therefore show that sentence too.
        if (b == &ui::Body::committee())
            ok = spellCheckShot(editor, out) && ok;
        // Both conditions are checked separately: one by identity with committee(), the other
        // through isCommittee().
        if (b->isCommittee())
            ok = documentTools(editor, out) && ok;
        // The single-screen editor is cancelled before the classic editor is opened on the same
        // decision.
        editor.cancel();
        decisions.cancel();
        ok = classicEditorScreen(session, *b, kayno, last.value(1), &window, out) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless the caller chose one. It has to be set before
    // QApplication is built, which picks the platform when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and the database live under this directory, which is removed when work goes out of
    // scope at the end of main.
    QTemporaryDir work;
    // Private settings: the user's own stay untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    QApplication app(argc, argv);
    app::useTurkish(app);
    QApplication::setWindowIcon(ui::programIcon());
    const QStringList args = QApplication::arguments();
    // Exactly one argument, the output directory, is accepted. Anything else ends with exit code
    // 2.
    if (args.size() != 2) {
        QTextStream(stderr) << "Kullanım: mizro-screenshots ÇIKTI_DİZİNİ\n";
        return 2;
    }
    const QString out = args[1];
    // A failure to create the directory is not checked here; each later save would then report
    // YAZILAMADI.
    QDir().mkpath(out);

    const QString dataDir = work.filePath("DATA");
    QDir().mkpath(dataDir);
    try {
        // Creates a fresh database at the current schema version, connects to it and fills it. Any
        // exception while doing so ends the run with exit code 1. This connection closes at the
        // end of the block.
        db::Schema::createDatabase(dataDir + "/MIZRO.GDB", db::Schema::currentVersion(),
                                   db::Database::CreateOptions{false});
        db::Database db;
        db.setDatabaseName(dataDir + "/MIZRO.GDB");
        db.connect();
        admin::fillDemoData(db, {});
    } catch (const std::exception &e) {
        QTextStream(stderr) << "Örnek veritabanı oluşturulamadı: " << e.what() << "\n";
        return 1;
    }

    // Scripted messages and a scripted dialog runner stand in for user answers, so no prompt waits
    // for input.
    ui::ScriptedMessages messages;
    ui::ScriptedDialogRunner dialogs;
    ui::Session session(messages);
    app::MainWindow window(session, dialogs);
    window.ibaseAc(QDate::currentDate(), work.path());
    window.tanimOku();
    app::attachScreens(window, session, dialogs);
    // A laptop's screen, whatever the offscreen one measures.
    window.placeOnScreen();
    window.setWindowState(Qt::WindowNoState);
    window.resize(1366, 768);
    bool activated = false;
    // The flag is set when activation finishes. The loop below waits for it up to 3 seconds, and
    // the shots go ahead even if it never comes.
    QObject::connect(&window, &app::MainWindow::activationFinished, [&] { activated = true; });
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!activated && waited.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // The panel as a clerk first sees it, with the register groups open.
    window.groups()[0]->setExpanded(true);
    window.groups()[1]->setExpanded(true);
    // ok collects every shot's result; any failure makes the exit code 1.
    bool ok = save(window, out, QStringLiteral("TFRMMENU"));

    // The vendor's server played by the test peer: a notice in the status
    // panel, and the version dialog with the server's lines.
    tools::NoticePeer peer;
    // The peer serves an HTML notice page. Its notice answer carries that page's URL, and its
    // version answer carries the release lines ending with "@".
    peer.listen();
    const QString page = QStringLiteral("/duyuru.html");
    peer.serve(page,
               QStringLiteral("<body bgcolor=\"#fff3c4\"><b>Duyuru:</b> MIZRO 21.002 yayımlandı. "
                              "<a href=\"http://%1/\">Ayrıntılar</a></body>")
                   .arg(peer.httpAddress())
                   .toUtf8(),
               "text/html; charset=utf-8");
    peer.setNoticeAnswer(tools::NoticePeer::encoded(
        {QStringLiteral("0"), QStringLiteral("http://") + peer.httpAddress() + page,
         QStringLiteral("0")}));
    peer.setVersionAnswer(tools::NoticePeer::encoded(
        {QStringLiteral("MIZRO 21.002 sürümü yayımlandı."), QString(),
         QStringLiteral("- Karar defterinde sayfa numaraları düzeltildi."),
         QStringLiteral("- Üye listesinde pasif üyeler ayrı gösteriliyor."),
         QStringLiteral("- Şablonlara \"İlçe\" alanı eklendi."), QStringLiteral("@")}));
    // The peer's address is stored under GSRV in the private settings set up at the start.
    QSettings(QStringLiteral("RUFA"), QStringLiteral("MIZRO"))
        .setValue(QStringLiteral("GSRV"), peer.address());
    app::NoticeView *noticeView = window.statusPanel()->noticeView();
    bool pageShown = false;
    QObject::connect(noticeView, &app::NoticeView::pageLoaded, [&] { pageShown = true; });
    // Starts the exchange with an empty callback. The loop below waits up to 5 seconds for the
    // notice view to report that the page loaded.
    window.findChild<app::NoticeExchange *>()->start(
        window.kurum(), window.statusPanel()->version()->text(), [] {});
    waited.restart();
    while (!pageShown && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ok = save(window, out, QStringLiteral("TFRMMENU-notice")) && ok;
    auto *versionInfo = window.findChild<app::VersionInfoDialog *>(QStringLiteral("TFRMVERBILGI"));
    versionInfo->setVersion(window.statusPanel()->version()->text());
    versionInfo->show();
    waited.restart();
    // Waits while the dialog is still fetching, for up to 5 seconds, then shoots it whatever the
    // state.
    while (versionInfo->isFetching() && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ok = save(*versionInfo, out, versionInfo->objectName()) && ok;
    versionInfo->hide();

    // Each modal screen as it opens from its command.
    using Command = app::MainWindow::Command;
    // Each dialog is shown, shot and hidden. FileCheck is shot here unchecked and again further
    // down after check().
    for (Command c : {Command::GeneralDefinitions, Command::Departments, Command::EncMembers,
                      Command::MecMembers, Command::FileCheck, Command::DatabaseLocation}) {
        QDialog *d = window.dialog(c);
        d->show();
        ok = save(*d, out, d->objectName()) && ok;
        d->hide();
    }
    // The ledgers with the year's decisions, the search with its results,
    // and the committee ledger's first page as printed.
    for (Command c : {Command::EncLedger, Command::MecLedger}) {
        QDialog *d = window.dialog(c);
        // The printed flag is cleared before each of the two ledgers, not once for both.
        session.setLedgerPrinted(false);
        d->show();
        ok = save(*d, out, d->objectName()) && ok;
        d->hide();
    }
    for (Command c : {Command::EncSearch, Command::MecSearch}) {
        auto *search = static_cast<lists::SearchScreen *>(window.dialog(c));
        search->show();
        // Each body's search gets its own term, and the click runs the search before the shot.
        search->textField()->setText(c == Command::EncSearch ? QStringLiteral("kira")
                                                             : QStringLiteral("imar"));
        search->startButton()->click();
        ok = save(*search, out, search->objectName()) && ok;
        search->hide();
    }
    try {
        // Builds the committee ledger for the definitions year and renders its first page, index
        // 0. A failure here only clears ok; the run goes on.
        const reports::ReportDocument ledger =
            reports::LedgerRules(session.database(), ui::Body::committee())
                .build(session.definitionsYear(), 0);
        const QString first = QDir(out).filePath(QStringLiteral("TQRENCDEF-page1.png"));
        const bool written = reports::ReportRenderer::pageImage(ledger, 0, 120).save(first);
        QTextStream(stdout) << (written ? "yazıldı: " : "YAZILAMADI: ") << first << Qt::endl;
        ok = written && ok;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "Karar defteri: " << e.what() << "\n";
        ok = false;
    }
    auto *fileCheck = static_cast<app::FileCheckDialog *>(window.dialog(Command::FileCheck));
    fileCheck->show();
    fileCheck->check();
    ok = save(*fileCheck, out, QStringLiteral("TFRMDOSYA-checked")) && ok;
    fileCheck->hide();

    // The pick lists over the latest meeting of each body.
    for (const ui::Body *b : {&ui::Body::committee(), &ui::Body::council()}) {
        // scalar() takes the KAYNO of the body's most recent meeting.
        db::Query last(session.database(),
                       QStringLiteral("SELECT FIRST 1 KAYNO FROM %1 ORDER BY TARIH DESC")
                           .arg(b->meetingTable));
        const int kayno = last.scalar().toInt();
        // Leave a few members out so that the list has someone to offer.
        db::Query(session.database(), QStringLiteral("DELETE FROM %1 WHERE KAYNO=%2 AND UKOD>3")
                                          .arg(b->attendanceTable)
                                          .arg(kayno))
            .exec();
        reg::MemberPickList pick(session, *b, &window);
        pick.handOver(kayno, session.workingYearNumber(), nullptr);
        pick.show();
        ok = save(pick, out, pick.objectName()) && ok;
    }
    // Each body's register in the frame, browsing, then entering a meeting
    // with a decision being added, at both screen sizes.
    for (const QSize size : {QSize(1366, 768), QSize(1280, 800), QSize(1024, 768)}) {
        window.resize(size);
        const QString suffix = size.width() == 1366
                                   ? QString()
                                   : QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        for (Command c : {Command::EncRegister, Command::MecRegister}) {
            // Opens the register, shoots it while browsing, then adds a decision and types a
            // summary into its card when there is one.
            window.run(c);
            auto *screen = static_cast<reg::SingleRegister *>(
                window.registerScreen(window.registerSlotFor(c)));
            ok = save(window, out, screen->objectName() + suffix) && ok;
            screen->firstButton();
            screen->addDecision();
            if (reg::DecisionCard *card = screen->currentCard())
                card->summary()->insertPlainText(
                    QStringLiteral("Şehir içi yolların asfaltlanması işi için ihale "
                                   "yapılmasına, İmar ve Şehircilik Müdürlüğünün teklifi "
                                   "uyarınca oybirliğiyle karar verildi."));
            ok = save(window, out, screen->objectName() + QStringLiteral("-entry") + suffix) && ok;
            // After the entry shot the register is closed. Posted deletions are then delivered, so
            // its widgets are gone before the next command opens a register.
            screen->secondButton();
            screen->exitWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The classic registers, and each one's decision list on its last meeting.
    session.setMensek(QStringLiteral("0"));
    for (const QSize size : {QSize(1366, 768), QSize(1280, 800), QSize(1024, 768)}) {
        window.resize(size);
        const QString suffix = size.width() == 1366
                                   ? QString()
                                   : QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        for (Command c : {Command::EncRegister, Command::MecRegister}) {
            window.run(c);
            auto *screen = static_cast<reg::ClassicRegister *>(
                window.registerScreen(window.registerSlotFor(c)));
            ok = save(window, out, screen->objectName() + suffix) && ok;
            // The latest meeting whose first decisions hold documents.
            db::Query withText(session.database(),
                               QStringLiteral("SELECT FIRST 1 E.KAYNO FROM %1 E WHERE EXISTS "
                                              "(SELECT 1 FROM %2 K WHERE K.KAYNO=E.KAYNO AND "
                                              "K.SNO=1 AND K.KARAR IS NOT NULL) ORDER BY E.TARIH "
                                              "DESC")
                                   .arg(screen->body().meetingTable, screen->body().decisionTable));
            // Moves to the latest meeting whose decision with SNO 1 holds a document. The decision
            // list below is built over that meeting.
            screen->meetings().meetings().locate(QStringLiteral("KAYNO"), withText.scalar());
            reg::ClassicDecisionList list(session, screen->body(), screen->dialogs(),
                                          screen->meetings().meetings(), screen->attendance(),
                                          &window);
            // The list is 80 pixels smaller each way than the frame; at 1280x800 it is 1200x720.
            list.resize(size.width() - 80, size.height() - 80);
            list.show();
            ok = save(list, out, list.objectName() + suffix) && ok;
            // The list is rejected before its register is closed and deleted.
            list.reject();
            screen->exitWindow();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    session.setMensek(QStringLiteral("1"));
    // The remaining screens are shot with the frame at 1280x800.
    window.resize(1280, 800);

    ok = documentScreens(window, session, out) && ok;
    // The login is shot twice: first with no users, then after a user is added, with prepare()
    // called again so it sees that user.
    app::LoginDialog login(session, &window);
    login.prepare();
    login.show();
    ok = save(login, out, QStringLiteral("TFRMGIRIS-first-user")) && ok;
    // The user is added to the temporary database only.
    app::UserStore(session.database())
        .addUser(QStringLiteral("yazı işleri"), QStringLiteral("örnek-şifre"));
    login.prepare();
    login.nameField()->setText(QStringLiteral("yazı işleri"));
    ok = save(login, out, QStringLiteral("TFRMGIRIS")) && ok;
    login.hide();

    // The location dialog's "Default Değerler" question, with Qt's Turkish
    // buttons.
    auto question = ui::BoxMessages::questionBox(
        &window, QStringLiteral("DİKKAT! Mevcut Verilerin Değiştirilmesi Programın Çalışmasını "
                                "Engelleyebilir. Onaylıyormusunuz.?"));
    // show() keeps the box non-modal, so it is shot without blocking.
    question->show();
    ok = save(*question, out, QStringLiteral("TFRMSYSTEM-question")) && ok;
    question->hide();

    // A register finds an entry that a crash left behind.
    reg::EntryRules::LeftEntry left;
    left.recordNumber = 1204;
    left.date = QDate(2026, 3, 12);
    left.decisions = {{517, QStringLiteral("Kent meydanı düzenleme ihalesinin onaylanması")},
                      {518, QStringLiteral("Şehir içi toplu taşıma ücret tarifesi")}};
    left.attendance = 5;
    auto offer = ui::BoxMessages::choiceBox(&window, left.offer(), left.offerButtons());
    offer->show();
    ok = save(*offer, out, QStringLiteral("TFRMENC1-left-entry")) && ok;
    offer->hide();

    // A MIZRO.GDB that is a text file: the save says why on its status line.
    const QString working = session.database().databaseName();
    const QString bad = work.filePath("BOZUK");
    QDir().mkpath(bad);
    // A text file named MIZRO.GDB in its own folder. If it cannot be opened, nothing is written
    // and the run goes on.
    QFile text(bad + "/MIZRO.GDB");
    if (text.open(QIODevice::WriteOnly))
        text.write("Bu dosya bir veritabanı değil.\n");
    text.close();
    auto *location = static_cast<app::LocationDialog *>(window.dialog(Command::DatabaseLocation));
    location->show();
    location->directoryField()->setText(QDir::toNativeSeparators(bad));
    // The save is pointed at that file, and the shot then shows the dialog's status line.
    location->save();
    ok = save(*location, out, QStringLiteral("TFRMSYSTEM-bad-file")) && ok;
    location->cancel();
    // The working database name is restored before the window's closing routine runs.
    session.database().setDatabaseName(working);
    window.closeRoutine();
    // Exit code 0 only when every shot was written.
    return ok ? 0 : 1;
}
