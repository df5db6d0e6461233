// mizro-admin: database files for installation, demonstration and tests; the
// file check and backups without the program.

#include "demodata.h"

#include "app/filecheck.h"
#include "app/userstore.h"
#include "db/blobcolumn.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/schema.h"
#include "db/services.h"
#include "documents/documentexport.h"
#include "documents/documentprinter.h"
#include "documents/storeddocument.h"
#include "reports/ledgerrules.h"
#include "reports/reportrenderer.h"
#include "ui/body.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <ibase.h>
#include <memory>
#include <termios.h>
#include <unistd.h>

using namespace mizro;

namespace {

// One stream on standard output, made on first use and reused by every command. err() does the
// same for standard error, which carries prompts, progress and every failure message.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

/// On a terminal the engine's own text goes with the message.
QString fullText(const db::DbError &e)
{
    // The engine's general words would not tell a clerk why nothing was written.
    const QString message =
        e.hasCode(isc_read_only_database)
            ? QStringLiteral("Veritabanı salt okunur olarak işaretli; yazılamaz.")
            : e.message();
    // The engine's details, when there are any, go on their own line after the message.
    return e.details().isEmpty() ? message : message + QLatin1Char('\n') + e.details();
}

// One command's usage text; usage() matches command against the first argument.
struct Usage {
    const char *command;
    const char *text;
};

// Each text already ends in a newline and is printed as it stands. The order here is the order of
// the full usage list.
const Usage Usages[] = {
    {"create", "  mizro-admin create PATH [--schema-version 14.001|12.002|12.001] [--demo] "
               "[--scale N]\n"},
    {"check", "  mizro-admin check PATH [--repair]\n"
              "      dosya kontrolü; çıkış kodu 0: sorun yok, 1: sorun bulundu,\n"
              "      3: dosya denetlenemedi\n"},
    {"backup", "  mizro-admin backup PATH OUT\n"
               "      yedek alır; var olan bir OUT dosyasının üzerine yazmaz\n"},
    {"user", "  mizro-admin user add|passwd PATH NAME   (şifre standart girişten)\n"
             "  mizro-admin user remove PATH NAME\n"
             "  mizro-admin user list PATH\n"
             "      giriş ekranının kullanıcıları\n"},
    {"ledger", "  mizro-admin ledger PATH --body E|M --year Y [--month M] --pdf OUT\n"
               "      karar defterini (E encümen, M meclis) PDF dosyasına yazar\n"},
    {"document", "  mizro-admin document PATH --body E|M --kayno K --karno N "
                 "(--pdf OUT | --odt OUT | --docx OUT | --html OUT)\n"
                 "      bir kararın metnini dışa aktarır (ODT ve DOCX için LibreOffice Writer\n"
                 "      gerekir: libreoffice-writer-nogui paketi)\n"},
};

/// The usage of one command, or of all when command is empty or unknown.
int usage(const QString &command = QString())
{
    // known is true only when command equals one of the table's names. An empty or unknown command
    // matches none, so every text is printed.
    bool known = false;
    for (const Usage &u : Usages)
        known = known || command == QLatin1String(u.command);
    err() << "Kullanım:\n";
    for (const Usage &u : Usages) {
        if (!known || command == QLatin1String(u.command))
            err() << u.text;
    }
    err().flush();
    // Always 2, the exit code for a bad command line that every caller passes on.
    return 2;
}

/// Names what is wrong on the command line before the usage of the command.
int badArgument(const QString &command, const QString &problem)
{
    err() << problem << "\n";
    return usage(command);
}

int unexpected(const QString &command, const QString &argument)
{
    return badArgument(command, QStringLiteral("Beklenmeyen argüman: ") + argument);
}

int missing(const QString &command, const QString &what)
{
    return badArgument(command, QStringLiteral("Eksik argüman: ") + what);
}

/// Why a local file cannot be written, or empty when it can (a server path
/// is the server's business).
QString notWritable(const QString &path, bool mustExist)
{
    // The local filesystem says nothing about a remote target, so it is not checked.
    if (db::Services::target(path).remote)
        return QString();
    const QFileInfo file(path);
    // An existing file (for user) must itself be writable. For a new file (for create), its folder
    // must exist and be writable; for example, PATH out/demo fails when out is missing.
    if (mustExist) {
        if (!file.isFile())
            return QStringLiteral("Dosya yok: ") + path;
        if (!file.isWritable())
            return QStringLiteral("Dosyaya yazılamıyor (yazma izni yok): ") + path;
        return QString();
    }
    const QFileInfo dir(file.absolutePath());
    if (!dir.isDir())
        return QStringLiteral("Klasör yok: ") + dir.filePath();
    if (!dir.isWritable())
        return QStringLiteral("Klasöre yazılamıyor (yazma izni yok): ") + dir.filePath();
    return QString();
}

int create(const QStringList &args)
{
    QString path;
    QString version = db::Schema::currentVersion();
    bool demo = false;
    int scale = 1;
    // The first argument not starting with -- becomes PATH. A second such argument, an unknown
    // option, or an option given last without its value (for example --scale alone) ends as
    // unexpected.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QStringLiteral("--schema-version") && i + 1 < args.size()) {
            version = args[++i];
        } else if (a == QStringLiteral("--demo")) {
            demo = true;
        } else if (a == QStringLiteral("--scale") && i + 1 < args.size()) {
            bool ok = false;
            scale = args[++i].toInt(&ok);
            // The scale is bounded to 1 through 100 before any file is made.
            if (!ok || scale < 1 || scale > 100) {
                err() << "--scale 1 ile 100 arasında bir tam sayı olmalı.\n";
                return 2;
            }
        } else if (!a.startsWith(QStringLiteral("--")) && path.isEmpty()) {
            path = a;
        } else {
            return unexpected(QStringLiteral("create"), a);
        }
    }
    if (path.isEmpty())
        return missing(QStringLiteral("create"), QStringLiteral("PATH (veritabanı dosyası)"));
    // This check runs before anything is written, so the remove in the catch below can only delete
    // a file this run created.
    if (QFileInfo::exists(path)) {
        err() << "Dosya zaten var, üzerine yazılmaz: " << path << "\n";
        return 1;
    }
    if (const QString why = notWritable(path, false); !why.isEmpty()) {
        err() << why << "\n";
        return 1;
    }
    // The version is checked after the path checks, so a bad path is reported even when the
    // version is bad too.
    if (!db::Schema::versions().contains(version)) {
        err() << "Bilinmeyen şema sürümü: " << version << " ("
              << db::Schema::versions().join(QStringLiteral(", ")) << ")\n";
        return 2;
    }
    try {
        // The demo data goes into the just-created file over a new connection. A DbError from
        // either step is handled the same way.
        db::Schema::createDatabase(path, version);
        if (demo) {
            db::Database database;
            database.setDatabaseName(path);
            database.connect();
            admin::DemoOptions options;
            options.version = version;
            options.scale = scale;
            const admin::DemoCounts c = admin::fillDemoData(database, options);
            database.disconnect();
            out() << "Örnek veri: " << c.committeeMeetings << " encümen oturumu, "
                  << c.councilMeetings << " meclis oturumu, " << c.decisions << " karar, "
                  << c.attendance << " katılım, " << c.templates << " şablon, " << c.documents
                  << " karar metni.\n";
        }
    } catch (const db::DbError &e) {
        // A half-made database is deleted rather than left behind.
        QFile::remove(path);
        err() << "Veritabanı oluşturulamadı: " << fullText(e) << "\n";
        return 1;
    }
    out() << "Oluşturuldu: " << path << " (sürüm " << version << ")\n";
    return 0;
}

int check(const QStringList &args)
{
    QStringList rest = args;
    // removeAll strips every --repair wherever it stands, so the flag may come before or after
    // PATH and may repeat.
    const bool repair = rest.removeAll(QStringLiteral("--repair")) > 0;
    if (rest.isEmpty())
        return missing(QStringLiteral("check"), QStringLiteral("PATH (veritabanı dosyası)"));
    // Once --repair is removed, exactly one argument must remain and it must not be an option;
    // otherwise the last one is named.
    if (rest.size() != 1 || rest[0].startsWith(QStringLiteral("--")))
        return unexpected(QStringLiteral("check"), rest.last());
    const QString path = rest[0];
    // Exit code 3 means the file could not be checked, as distinct from 1 for a check that found
    // problems.
    if (!db::Services::target(path).remote && !QFileInfo(path).isFile()) {
        err() << "Dosya yok: " << path << "\n";
        return 3;
    }
    db::Database database;
    database.setDatabaseName(path);
    app::FileCheck::Report report;
    try {
        database.connect();
        report = app::FileCheck(database).run();
    } catch (const db::DbError &e) {
        err() << "Dosya denetlenemedi: " << fullText(e) << "\n";
        return 3;
    }
    const db::Services::Validation &v = report.validation;
    // Validation lines come first, then notes, findings and the summary.
    if (v.clean()) {
        out() << "Doğrulama: hata bulunmadı (" << v.output.size() << " satır çıktı).\n";
    } else {
        out() << "Doğrulama: " << v.errors.size() << " hata satırı:\n";
        for (const QString &line : v.errors)
            out() << "  " << line << "\n";
    }
    for (const QString &note : report.notes())
        out() << note << "\n";
    for (const app::FileCheck::Finding &f : report.findings())
        out() << "- " << f.text << "\n";
    out() << report.summary() << "\n";
    // Without --repair, or with nothing unfinished to remove, the exit code follows the problems
    // found: 0 for none, 1 otherwise.
    if (!repair || report.unfinishedEntries.isEmpty()) {
        database.disconnect();
        return report.problemCount() == 0 ? 0 : 1;
    }
    out() << "Tamamlanmamış oturum kayıtları siliniyor:\n";
    try {
        app::FileCheck(database).removeUnfinished(
            report, [](bool removed, const QString &entry, const QString &why) {
                // This is called once per entry, and the flush makes each line appear as that
                // entry is handled.
                if (removed)
                    out() << "- silindi: " << entry << "\n";
                else
                    out() << "- silinmedi: " << entry << " (" << why << ")\n";
                out().flush();
            });
        // A new report of what is left decides the exit code after the repair.
        const app::FileCheck::Report after = app::FileCheck(database).leftovers();
        out() << "Onarımdan sonra: " << after.summary() << "\n";
        database.disconnect();
        return after.problemCount() == 0 ? 0 : 1;
    } catch (const db::DbError &e) {
        err() << "Onarım yapılamadı: " << fullText(e) << "\n";
        return 3;
    }
}

int backup(const QStringList &args)
{
    // backup takes no options at all, so any argument starting with -- is rejected before the
    // arguments are counted.
    for (const QString &a : args) {
        if (a.startsWith(QStringLiteral("--")))
            return unexpected(QStringLiteral("backup"), a);
    }
    // Exactly PATH and OUT are needed. With none, both are named as missing; with one, OUT is
    // named; a third argument is unexpected.
    if (args.size() < 2)
        return missing(QStringLiteral("backup"), args.isEmpty()
                                                     ? QStringLiteral("PATH ve OUT")
                                                     : QStringLiteral("OUT (yedek dosyası)"));
    if (args.size() > 2)
        return unexpected(QStringLiteral("backup"), args[2]);
    const QString &path = args[0];
    const QString &target = args[1];
    // An existing OUT is refused here, before the services are called.
    if (QFileInfo::exists(target)) {
        err() << "Dosya zaten var, üzerine yazılmaz: " << target << "\n";
        return 1;
    }
    db::Services::Backup b;
    try {
        b = db::Services().backup(path, target);
    } catch (const db::DbError &e) {
        // The services name the file that could not be written.
        err() << fullText(e) << "\n";
        return 1;
    }
    out() << "Yedek alındı: " << target;
    // The size is printed only when it is non-negative.
    if (b.size >= 0)
        out() << " (" << b.size << " bayt)";
    out() << "\n";
    return 0;
}

// Reads a password: from the terminal without echo (asked twice), or the
// first line of standard input when it is not a terminal.
QString readPassword(bool &ok)
{
    ok = false;
    // tty decides both whether echo is turned off and whether the password is asked twice.
    const bool tty = ::isatty(STDIN_FILENO);
    // Prompts go to standard error, leaving standard output untouched. The terminal settings are
    // saved before ECHO is cleared and put back after the line is read.
    auto readLine = [tty](const char *prompt) {
        termios old{};
        if (tty) {
            err() << prompt;
            err().flush();
            ::tcgetattr(STDIN_FILENO, &old);
            termios quiet = old;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        QTextStream in(stdin);
        const QString line = in.readLine();
        if (tty) {
            ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
            err() << "\n";
        }
        return line;
    };
    const QString first = readLine("Şifre: ");
    // From a pipe only one line is read, so no confirmation is asked.
    if (tty && readLine("Şifre (tekrar): ") != first) {
        err() << "Şifreler aynı değil.\n";
        return QString();
    }
    // The length check runs on the entry once the two entries agree. On any failure ok stays false
    // and an empty string is returned.
    if (first.size() < app::UserStore::MinimumPasswordLength) {
        err() << "Şifre en az " << app::UserStore::MinimumPasswordLength << " karakter olmalı.\n";
        return QString();
    }
    ok = true;
    return first;
}

int user(const QStringList &args)
{
    const QString action = args.value(0);
    // list takes only PATH, while add, passwd and remove also take NAME. So 2 or 3 arguments are
    // expected, counting the action; for example, user add file has 2 and reports NAME missing.
    const bool needsName = action != QStringLiteral("list");
    if (action.isEmpty())
        return missing(QStringLiteral("user"), QStringLiteral("add, passwd, remove ya da list"));
    if (!QStringList{QStringLiteral("add"), QStringLiteral("passwd"), QStringLiteral("remove"),
                     QStringLiteral("list")}
             .contains(action))
        return badArgument(QStringLiteral("user"), QStringLiteral("Bilinmeyen işlem: ") + action);
    if (args.size() < (needsName ? 3 : 2))
        return missing(QStringLiteral("user"), args.size() < 2
                                                   ? QStringLiteral("PATH (veritabanı dosyası)")
                                                   : QStringLiteral("NAME (kullanıcı adı)"));
    if (args.size() > (needsName ? 3 : 2))
        return unexpected(QStringLiteral("user"), args.last());
    const QString path = args[1];
    // NAME is trimmed before use; for list it is empty.
    const QString name = args.value(2).trimmed();
    // Only the changing actions need an existing, writable local file; list only reads.
    if (needsName) {
        if (const QString why = notWritable(path, true); !why.isEmpty()) {
            err() << why << "\n";
            return 1;
        }
    }
    try {
        db::Database database;
        database.setDatabaseName(path);
        database.connect();
        app::UserStore users(database);
        // list and remove return before the name-length check and the password prompt.
        if (action == QStringLiteral("list")) {
            for (const QString &u : users.users())
                out() << u << "\n";
            return 0;
        }
        if (action == QStringLiteral("remove")) {
            if (!users.removeUser(name)) {
                err() << "Böyle bir kullanıcı yok: " << name << "\n";
                return 1;
            }
            out() << "Silindi: " << name << "\n";
            return 0;
        }
        // The trimmed name must have 1 to 30 characters. This is checked only for add and passwd,
        // before any password is asked.
        if (name.isEmpty() || name.size() > 30) {
            err() << "Kullanıcı adı 1 ile 30 karakter arasında olmalı.\n";
            return 2;
        }
        bool ok = false;
        // The password is read after connecting, so a file that cannot be opened fails before
        // anything is typed.
        const QString password = readPassword(ok);
        if (!ok)
            return 1;
        if (action == QStringLiteral("add")) {
            users.addUser(name, password);
            out() << "Eklendi: " << name << "\n";
        } else if (!users.setPassword(name, password)) {
            err() << "Böyle bir kullanıcı yok: " << name << "\n";
            return 1;
        } else {
            out() << "Şifre değiştirildi: " << name << "\n";
        }
    } catch (const db::DbError &e) {
        // A Duplicate error is reported as a user that already exists. Every other DbError gets
        // the full engine text.
        err() << (e.kind() == db::DbError::Kind::Duplicate
                      ? QStringLiteral("Bu kullanıcı zaten var: ") + name
                      : QStringLiteral("Kullanıcı işlemi yapılamadı: ") + fullText(e))
              << "\n";
        return 1;
    }
    return 0;
}

int ledger(const QStringList &args)
{
    QString path;
    QString bodyCode;
    QString year;
    QString target;
    int month = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QStringLiteral("--body") && hasValue) {
            // The body letter is upper-cased, so e and m are accepted too.
            bodyCode = args[++i].toUpper();
        } else if (a == QStringLiteral("--year") && hasValue) {
            year = args[++i];
        } else if (a == QStringLiteral("--month") && hasValue) {
            bool ok = false;
            month = args[++i].toInt(&ok);
            if (!ok || month < 1 || month > 12) {
                err() << "--month 1 ile 12 arasında bir ay olmalı.\n";
                return 2;
            }
        } else if (a == QStringLiteral("--pdf") && hasValue) {
            target = args[++i];
        } else if (!a.startsWith(QStringLiteral("--")) && path.isEmpty()) {
            path = a;
        } else {
            return unexpected(QStringLiteral("ledger"), a);
        }
    }
    if (path.isEmpty())
        return missing(QStringLiteral("ledger"), QStringLiteral("PATH (veritabanı dosyası)"));
    if (target.isEmpty())
        return missing(QStringLiteral("ledger"), QStringLiteral("--pdf OUT"));
    if (bodyCode != QStringLiteral("E") && bodyCode != QStringLiteral("M"))
        return badArgument(QStringLiteral("ledger"),
                           QStringLiteral("--body E (encümen) ya da M (meclis) olmalı."));
    // The year stays a string for build. It must parse as an integer and be exactly four
    // characters long.
    bool yearOk = false;
    year.toInt(&yearOk);
    if (!yearOk || year.size() != 4) {
        err() << "--year dört haneli bir yıl olmalı.\n";
        return 2;
    }
    const ui::Body &body =
        bodyCode == QStringLiteral("E") ? ui::Body::committee() : ui::Body::council();
    // Pages so far, on one line of the terminal, a few times a second.
    const bool terminal = ::isatty(STDERR_FILENO);
    QElapsedTimer shown;
    shown.start();
    // Makes one callback per phase: work is the label and total the expected page count. A total
    // of 0, while the count is still unknown, drops the slash part.
    auto progress = [&](const char *work, int total) {
        return [&, work, total](int pages) {
            // Output is refreshed at most every 200 ms, except that reaching a known total is
            // always shown. On a terminal \r rewrites one line; elsewhere each update gets its own
            // line.
            if (shown.elapsed() >= 200 || pages == total) {
                shown.restart();
                err() << (terminal ? "\r" : "") << work << ": " << pages;
                if (total > 0)
                    err() << " / " << total;
                err() << " sayfa" << (terminal ? "" : "\n");
                err().flush();
            }
            return true;
        };
    };
    reports::ReportDocument doc;
    try {
        db::Database database;
        database.setDatabaseName(path);
        database.connect();
        // The Database exists only inside this block; building the report is the only step that
        // reads from it.
        doc = reports::LedgerRules(database, body).build(year, month, progress("Hazırlanan", 0));
    } catch (const db::DbError &e) {
        err() << (terminal ? "\n" : "") << "Karar defteri okunamadı: " << fullText(e) << "\n";
        return 1;
    }
    // On a terminal the \r overwrites the last progress line with the final page count of the
    // build.
    err() << (terminal ? "\rHazırlanan: " : "Hazırlanan: ") << doc.pageCount() << " sayfa\n";
    QString error;
    const bool written = reports::ReportRenderer::writePdf(doc, target, &error,
                                                           progress("Yazılan", doc.pageCount()));
    // Ends the terminal line that the writing progress left open.
    if (terminal)
        err() << "\n";
    if (!written) {
        err() << "Dosya yazılamadı: " << target << "\n" << error << "\n";
        return 1;
    }
    out() << "Yazıldı: " << target << " (" << doc.pageCount() << " sayfa, "
          << QFileInfo(target).size() << " bayt)\n";
    return 0;
}

int document(const QStringList &args)
{
    QString path, body, format, target;
    // -1 marks a number not given. The parser accepts only values of 0 or more, so a given number
    // never looks missing.
    int kayno = -1, karno = -1;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QStringLiteral("--body") && hasValue) {
            body = args[++i];
        } else if ((a == QStringLiteral("--kayno") || a == QStringLiteral("--karno")) && hasValue) {
            bool ok = false;
            const int n = args[++i].toInt(&ok);
            if (!ok || n < 0)
                return badArgument(QStringLiteral("document"),
                                   a + QStringLiteral(" bir sayı olmalı: ") + args[i]);
            (a == QStringLiteral("--kayno") ? kayno : karno) = n;
        } else if ((a == QStringLiteral("--pdf") || a == QStringLiteral("--odt") ||
                    a == QStringLiteral("--docx") || a == QStringLiteral("--html")) &&
                   hasValue && format.isEmpty()) {
            // Strips the two dashes, so --docx gives docx. Only the first format option is taken;
            // a second one falls through to unexpected.
            format = a.mid(2);
            target = args[++i];
        } else if (!a.startsWith(QStringLiteral("--")) && path.isEmpty()) {
            path = a;
        } else {
            return unexpected(QStringLiteral("document"), a);
        }
    }
    const QString command = QStringLiteral("document");
    if (path.isEmpty())
        return missing(command, QStringLiteral("PATH (veritabanı dosyası)"));
    if (body != QLatin1String("E") && body != QLatin1String("M"))
        return badArgument(command, QStringLiteral("--body E (encümen) ya da M (meclis) olmalı."));
    if (kayno < 0)
        return missing(command, QStringLiteral("--kayno K (oturumun kayıt numarası)"));
    if (karno < 0)
        return missing(command, QStringLiteral("--karno N (karar numarası)"));
    if (format.isEmpty())
        return missing(command, QStringLiteral("--pdf OUT, --odt OUT ya da --html OUT"));
    QByteArray value;
    try {
        db::Database database;
        database.setDatabaseName(path);
        database.connect();
        // Reads the KARAR value of EKAR or MKAR for the row identified by the pair KAYNO and
        // KARNO.
        value = db::BlobColumn(
                    database,
                    body == QLatin1String("E") ? QStringLiteral("EKAR") : QStringLiteral("MKAR"),
                    QStringLiteral("KARAR"), {QStringLiteral("KAYNO"), QStringLiteral("KARNO")})
                    .read({kayno, karno});
        database.disconnect();
    } catch (const db::DbError &e) {
        // No such row, or a number no row can hold: either way not there.
        if (e.kind() == db::DbError::Kind::RowChanged ||
            e.kind() == db::DbError::Kind::OutOfRange) {
            err() << "Karar bulunamadı: " << (body == QLatin1String("E") ? "encümen" : "meclis")
                  << ", kayıt no " << kayno << ", karar no " << karno << "\n";
        } else {
            err() << "Karar okunamadı: " << fullText(e) << "\n";
        }
        return 1;
    }
    // A row with an empty KARAR has no text to export.
    if (value.isEmpty()) {
        err() << "Bu kararın metni yok.\n";
        return 1;
    }
    documents::StoredDocument::Loaded loaded;
    try {
        loaded = documents::StoredDocument::load(value);
    } catch (const documents::StoredDocument::LoadError &e) {
        err() << e.text() << "\n";
        return 1;
    }
    // HTML is written straight from the loaded document. The other formats go through
    // DocumentExport with the stored page setup.
    if (format == QLatin1String("html")) {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(loaded.document->toHtml().toUtf8()) < 0) {
            err() << "Dosya yazılamadı: " << target << "\n";
            return 1;
        }
    } else {
        using Export = documents::DocumentExport;
        // Parsing allowed only pdf, odt, docx and html, so anything other than pdf or odt here is
        // docx.
        const Export::Format f = format == QLatin1String("pdf")   ? Export::Format::Pdf
                                 : format == QLatin1String("odt") ? Export::Format::Odt
                                                                  : Export::Format::Docx;
        try {
            Export::write(*loaded.document, loaded.page, f, target);
        } catch (const Export::Error &e) {
            err() << e.text() << "\n";
            if (!e.details().isEmpty())
                err() << e.details() << "\n";
            return 1;
        }
    }
    out() << "Yazıldı: " << target << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The ledger, the documents and the demo's templates lay out text: they
    // need fonts, never a display.
    bool drawing =
        argc > 1 && (qstrcmp(argv[1], "ledger") == 0 || qstrcmp(argv[1], "document") == 0);
    // For create, --demo anywhere after the command also means text will be laid out.
    for (int i = 2; argc > 1 && qstrcmp(argv[1], "create") == 0 && i < argc; ++i)
        drawing = drawing || qstrcmp(argv[i], "--demo") == 0;
    // A platform the user already set is left alone; otherwise offscreen lets text be laid out
    // without a display.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only commands that lay out text get a QGuiApplication; the others use QCoreApplication.
    const std::unique_ptr<QCoreApplication> app =
        drawing ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    // The arguments are taken from the application after it is built, dropping the program name.
    const QStringList args = QCoreApplication::arguments().mid(1);
    // With no command at all, usage() gets an empty command and prints every text.
    if (args.isEmpty())
        return missing(QString(), QStringLiteral("komut"));
    const QString command = args.first();
    if (command == QStringLiteral("create"))
        return create(args.mid(1));
    if (command == QStringLiteral("check"))
        return check(args.mid(1));
    if (command == QStringLiteral("user"))
        return user(args.mid(1));
    if (command == QStringLiteral("backup"))
        return backup(args.mid(1));
    if (command == QStringLiteral("ledger"))
        return ledger(args.mid(1));
    if (command == QStringLiteral("document"))
        return document(args.mid(1));
    // An unknown command matches no usage entry, so the usage of every command is listed.
    return badArgument(QString(), QStringLiteral("Bilinmeyen komut: ") + command);
}
